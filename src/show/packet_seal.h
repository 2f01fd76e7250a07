// Sealing, signing and hashing one packet, and the checks that undo them. Private to show/.
#pragma once

#include "show/show_packet.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace show::wire {

using StreamKey = std::array<std::uint8_t, 32>;
using PublicKey = std::array<std::uint8_t, 32>;
using SecretKey = std::array<std::uint8_t, 64>;
using PacketHash = std::array<std::uint8_t, kHashBytes>;

// Writes a tile packet (header, sealed payload) into out, which holds at least
// kTileOverheadBytes + size bytes; returns its length.
std::size_t SealPacket(const Header& header, const std::uint8_t* payload, std::size_t size,
                       const StreamKey& streamKey, std::uint8_t* out);

// The same for a list or an end packet, signed with the show's key after the seal.
std::size_t SealSignedPacket(const Header& header, const std::uint8_t* payload, std::size_t size,
                             const StreamKey& streamKey, const SecretKey& signingKey,
                             std::uint8_t* out);

// Whether the packet's last 64 bytes sign the rest with the show's key.
bool SignedByShow(const std::uint8_t* packet, std::size_t size, const PublicKey& showKey);

// Opens the sealed payload of a packet of `kind` (its header already read) into out
// (size - OverheadOf(kind) bytes); false when the tag does not match.
bool OpenPayload(Kind kind, const std::uint8_t* packet, std::size_t size,
                 const StreamKey& streamKey, std::uint8_t* out);

// What a signed list holds of a packet: a hash of all of its bytes.
PacketHash HashOf(const std::uint8_t* packet, std::size_t size);

} // namespace show::wire
