/*
 * Lays out and reads back the 42-byte clear header at fixed offsets, each number little-endian
 * through PutNumber and GetNumber. ReadHeader refuses bytes with the wrong magic, a nonzero byte
 * 5, or a kind outside tile to end. It copies every other field as it stands, so range checks are
 * left to the caller. PartCount and PartSize cut a tile stream into parts of kPartBytes, with only
 * the last one shorter.
 */
#include "show/show_packet.h"

#include <cstring>

namespace show::wire {

void PutNumber(std::uint8_t* out, std::uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

std::uint64_t GetNumber(const std::uint8_t* in, int bytes) {
    std::uint64_t value = 0;
    for (int i = 0; i < bytes; ++i)
        value |= std::uint64_t(in[i]) << (8 * i);
    return value;
}

void WriteHeader(const Header& header, std::uint8_t* out) {
    std::memcpy(out, kMagic, 4);
    out[4] = static_cast<std::uint8_t>(header.kind);
    out[5] = 0;
    // Width, height and the tile fields keep only their low 16 bits on the wire.
    PutNumber(out + 6, static_cast<std::uint64_t>(header.width), 2);
    PutNumber(out + 8, static_cast<std::uint64_t>(header.height), 2);
    PutNumber(out + 10, header.showId, 8);
    PutNumber(out + 18, header.packet, 8);
    PutNumber(out + 26, header.frame, 4);
    PutNumber(out + 30, static_cast<std::uint64_t>(header.tileX), 2);
    PutNumber(out + 32, static_cast<std::uint64_t>(header.tileY), 2);
    PutNumber(out + 34, static_cast<std::uint64_t>(header.part), 2);
    PutNumber(out + 36, static_cast<std::uint64_t>(header.parts), 2);
    PutNumber(out + 38, header.streamBytes, 4);
}

bool ReadHeader(const std::uint8_t* in, Header& header) {
    if (std::memcmp(in, kMagic, 4) != 0 || in[5] != 0)
        return false;
    // This range check relies on the kinds being the consecutive values 1 to 3.
    if (in[4] < static_cast<std::uint8_t>(Kind::tile) ||
        in[4] > static_cast<std::uint8_t>(Kind::end))
        return false;
    header.kind = static_cast<Kind>(in[4]);
    header.width = static_cast<int>(GetNumber(in + 6, 2));
    header.height = static_cast<int>(GetNumber(in + 8, 2));
    header.showId = GetNumber(in + 10, 8);
    header.packet = GetNumber(in + 18, 8);
    header.frame = static_cast<std::uint32_t>(GetNumber(in + 26, 4));
    header.tileX = static_cast<int>(GetNumber(in + 30, 2));
    header.tileY = static_cast<int>(GetNumber(in + 32, 2));
    header.part = static_cast<int>(GetNumber(in + 34, 2));
    header.parts = static_cast<int>(GetNumber(in + 36, 2));
    header.streamBytes = static_cast<std::uint32_t>(GetNumber(in + 38, 4));
    return true;
}

int PartCount(std::uint32_t streamBytes) {
    // Rounds up: a stream of 2 * kPartBytes + 1 bytes needs 3 parts, and an empty one needs 0.
    return static_cast<int>((streamBytes + kPartBytes - 1) / kPartBytes);
}

std::size_t PartSize(std::uint32_t streamBytes, int part) {
    std::size_t begin = std::size_t(part) * kPartBytes;
    // A part past the end is empty. Otherwise a part gets the smaller of kPartBytes and what
    // remains, so part 2 of the stream above gets 1 byte.
    if (begin >= streamBytes)
        return 0;
    std::size_t rest = streamBytes - begin;
    return rest < kPartBytes ? rest : kPartBytes;
}

} // namespace show::wire
