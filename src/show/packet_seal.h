// Sealing and signing one packet, and the checks that undo it. Private to show/.
#pragma once

#include "show/show_packet.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace show::wire {

using StreamKey = std::array<std::uint8_t, 32>;
using PublicKey = std::array<std::uint8_t, 32>;
using SecretKey = std::array<std::uint8_t, 64>;

// Writes the whole packet (header, sealed payload, signature) into out, which holds at least
// kOverheadBytes + size bytes; returns its length.
std::size_t SealPacket(const Header& header, const std::uint8_t* payload, std::size_t size,
                       const StreamKey& streamKey, const SecretKey& signingKey, std::uint8_t* out);

// Whether the packet's last 64 bytes sign the rest with the show's key.
bool SignedByShow(const std::uint8_t* packet, std::size_t size, const PublicKey& showKey);

// Opens the sealed payload of a packet (its header already read) into out (size - kOverheadBytes
// bytes); false when the tag does not match.
bool OpenPayload(const std::uint8_t* packet, std::size_t size, const StreamKey& streamKey,
                 std::uint8_t* out);

} // namespace show::wire
