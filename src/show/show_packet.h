// The show's packets on the wire. Private to show/.
//
// A packet is a header in the clear (read and checked before any crypto) and its payload
// sealed with the stream key (XChaCha20-Poly1305, the header as associated data, the show id
// and the packet number as the nonce). Every PC holds the stream key, so the seal alone would
// let one PC forge for the others: each frame therefore begins with the frame's list, signed
// with the show's own Ed25519 key, of the hashes of every tile packet it sends. A PC shows a
// tile packet only when a signed list vouches for it. One signature per list, not per packet,
// keeps a PC's checks cheap (a signature check costs what forty tile packets do).
//
//   0  4  magic "CLS1"          26 4  frame number
//   4  1  kind                  30 2  tile column x (pixels, a multiple of kTileSide)
//   5  1  zero                  32 2  tile row y
//   6  2  picture width         34 2  part index
//   8  2  picture height        36 2  part count
//  10  8  show id               38 4  the tile stream's whole size (bytes)
//  18  8  packet number
//  42     the sealed payload and its 16-byte tag; a list or an end packet then its signature
//
// All numbers little-endian. A tile's stream (tile_codec.h) is cut into parts of kPartBytes
// (the last one shorter), each in a packet of its own. A list (kind picture, also the show's
// heartbeat: it carries the picture's size) holds the number of the first packet it vouches
// for (8 bytes), their count (2 bytes) and a 16-byte hash of each whole packet, in order. An end
// packet carries nothing. Both have zeros in the tile fields.
#pragma once

#include "show/show_stream.h"

#include <cstddef>
#include <cstdint>

namespace show::wire {

inline constexpr std::uint8_t kMagic[4] = {'C', 'L', 'S', '1'};
enum class Kind : std::uint8_t { tile = 1, picture = 2, end = 3 };

inline constexpr std::size_t kHeaderBytes = 42;
inline constexpr std::size_t kTagBytes = 16;       // crypto_aead_xchacha20poly1305_ietf_ABYTES
inline constexpr std::size_t kSignatureBytes = 64; // crypto_sign_BYTES
inline constexpr std::size_t kHashBytes = 16;
inline constexpr std::size_t kTileOverheadBytes = kHeaderBytes + kTagBytes;
inline constexpr std::size_t kSignedOverheadBytes = kTileOverheadBytes + kSignatureBytes;
inline constexpr std::size_t kPartBytes = kMaxShowPacketBytes - kTileOverheadBytes;
inline constexpr std::size_t kListHeadBytes = 10;
inline constexpr std::size_t kMaxListEntries =
    (kMaxShowPacketBytes - kSignedOverheadBytes - kListHeadBytes) / kHashBytes;

inline constexpr int kTileSide = 64;

struct Header {
    Kind kind = Kind::picture;
    int width = 0;
    int height = 0;
    std::uint64_t showId = 0;
    std::uint64_t packet = 0;
    std::uint32_t frame = 0;
    int tileX = 0;
    int tileY = 0;
    int part = 0;
    int parts = 0;
    std::uint32_t streamBytes = 0;
};

void WriteHeader(const Header& header, std::uint8_t* out);
// False when the bytes are no header of ours (magic, kind, the zero byte).
bool ReadHeader(const std::uint8_t* bytes, Header& header);

// The bytes of part `part` of a stream of streamBytes.
std::size_t PartSize(std::uint32_t streamBytes, int part);
int PartCount(std::uint32_t streamBytes);

// The overhead of a packet of this kind: a list and an end packet are signed.
inline std::size_t OverheadOf(Kind kind) {
    return kind == Kind::tile ? kTileOverheadBytes : kSignedOverheadBytes;
}

void PutNumber(std::uint8_t* out, std::uint64_t value, int bytes);
std::uint64_t GetNumber(const std::uint8_t* in, int bytes);

} // namespace show::wire
