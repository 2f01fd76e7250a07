/*
 * Turns a rectangle of a picture into a byte stream whose first byte names its coding, and turns
 * such a stream back into pixels. One colour becomes three bytes; up to 256 colours become a
 * colour table plus deflated one-byte indexes; anything else becomes deflated three-byte colours,
 * optionally with each channel's low three bits dropped. DecodeTile checks every length and index
 * against the width and height its caller passes, so it writes exactly width×height pixels and no
 * more.
 */
#include "show/tile_codec.h"

#include <zlib.h>

#include <array>
#include <cstring>

namespace show {
namespace {

// Each value is written as the stream's first byte; DecodeTile refuses any other first byte.
enum Coding : std::uint8_t { kSolid = 0, kPalette = 1, kColours = 2 };

// Level 1: the refresh resends streams it already has, so each tile is deflated once per change;
// the faster level keeps a 15 fps show well inside the console's CPU budget.
constexpr int kZlibLevel = 1;

// Writes the low three bytes, lowest first (blue, green, red in the Picture layout); the high byte
// is not kept.
void PutColour(std::vector<std::uint8_t>& out, std::uint32_t colour) {
    out.push_back(static_cast<std::uint8_t>(colour));
    out.push_back(static_cast<std::uint8_t>(colour >> 8));
    out.push_back(static_cast<std::uint8_t>(colour >> 16));
}

std::uint32_t GetColour(const std::uint8_t* in) {
    return std::uint32_t(in[0]) | (std::uint32_t(in[1]) << 8) | (std::uint32_t(in[2]) << 16);
}

// Appends after whatever out already holds (the coding byte, the table); on failure out keeps the
// oversized room, so the caller clears it.
bool Deflate(const std::vector<std::uint8_t>& raw, std::vector<std::uint8_t>& out) {
    std::size_t start = out.size();
    uLongf length = compressBound(static_cast<uLong>(raw.size()));
    out.resize(start + length);
    if (compress2(out.data() + start, &length, raw.data(), static_cast<uLong>(raw.size()),
                  kZlibLevel) != Z_OK)
        return false;
    out.resize(start + length);
    return true;
}

// Inflates exactly `expected` bytes: a stream that makes fewer, more, or has trailing bytes is
// refused. The output's size is the tile's, fixed before anything is read.
bool InflateExactly(const std::uint8_t* in, std::size_t size, std::uint8_t* out,
                    std::size_t expected) {
    // uncompress2 writes at most length bytes and updates length to the bytes it made and consumed
    // to the bytes it read. Both are compared, so short output or unread input fails.
    uLongf length = static_cast<uLongf>(expected);
    uLong consumed = static_cast<uLong>(size);
    if (uncompress2(out, &length, in, &consumed) != Z_OK)
        return false;
    return length == expected && consumed == size;
}

// The tile's colours if there are at most 256 of them, each pixel's index beside.
bool BuildPalette(const Picture& picture, int x, int y, int width, int height,
                  std::vector<std::uint32_t>& colours, std::vector<std::uint8_t>& indexes) {
    // At most 256 colours are stored in 1024 slots, so a probe always reaches an empty slot.
    constexpr std::size_t kSlots = 1024; // open addressing, never more than a quarter full
    std::array<std::uint32_t, kSlots> keys;
    std::array<std::int16_t, kSlots> values;
    values.fill(-1);
    indexes.resize(std::size_t(width) * height);
    // Runs of one colour reuse the index found last and skip the table.
    std::uint32_t last = 0xffffffffu;
    std::uint8_t lastIndex = 0;
    std::size_t at = 0;
    for (int row = 0; row < height; ++row) {
        const std::uint32_t* line =
            picture.pixels.data() + std::size_t(y + row) * picture.width + x;
        for (int column = 0; column < width; ++column) {
            std::uint32_t colour = line[column] & kColourMask;
            if (colour != last) {
                // The 32-bit product's top ten bits give a slot from 0 to 1023; collisions step to
                // the next slot, wrapping.
                std::size_t slot = (colour * 2654435761u) >> 22;
                while (values[slot] >= 0 && keys[slot] != colour)
                    slot = (slot + 1) % kSlots;
                if (values[slot] < 0) {
                    // The 257th distinct colour fails the palette; EncodeTile then uses the full
                    // colours and ignores the partly filled vectors.
                    if (colours.size() == 256)
                        return false;
                    keys[slot] = colour;
                    values[slot] = static_cast<std::int16_t>(colours.size());
                    colours.push_back(colour);
                }
                last = colour;
                lastIndex = static_cast<std::uint8_t>(values[slot]);
            }
            indexes[at++] = lastIndex;
        }
    }
    return true;
}

} // namespace

std::size_t MaxTileStreamBytes(int side) {
    // One coding byte plus zlib's bound for three bytes a pixel; for side 64 that is the bound for
    // 12288 bytes.
    std::size_t colours = std::size_t(side) * side * 3;
    return 1 + compressBound(static_cast<uLong>(colours));
}

std::vector<std::uint8_t> EncodeTile(const Picture& picture, int x, int y, int width, int height,
                                     bool coarse, bool* wasCoarse) {
    if (wasCoarse != nullptr)
        *wasCoarse = false;
    std::vector<std::uint32_t> colours;
    std::vector<std::uint8_t> indexes;
    std::vector<std::uint8_t> out;
    if (BuildPalette(picture, x, y, width, height, colours, indexes)) {
        // A solid stream is exactly four bytes, the only size DecodeTile accepts for it.
        if (colours.size() == 1) {
            out.push_back(kSolid);
            PutColour(out, colours[0]);
            return out;
        }
        out.push_back(kPalette);
        // The count minus one, so 256 colours fit as 255; for two colours this writes 1 and the
        // table ends at byte 8.
        out.push_back(static_cast<std::uint8_t>(colours.size() - 1));
        for (std::uint32_t colour : colours)
            PutColour(out, colour);
        if (Deflate(indexes, out))
            return out;
        // If deflate fails, the tile falls back to the full colours below.
        out.clear();
    }
    // Five bits of each colour: the floor of what a photograph may lose (32 levels a colour,
    // as a high-colour screen shows it), never less.
    const std::uint32_t keep = coarse ? 0xf8f8f8u : kColourMask;
    if (wasCoarse != nullptr)
        *wasCoarse = coarse;
    std::vector<std::uint8_t> raw;
    raw.reserve(std::size_t(width) * height * 3);
    for (int row = 0; row < height; ++row) {
        const std::uint32_t* line =
            picture.pixels.data() + std::size_t(y + row) * picture.width + x;
        for (int column = 0; column < width; ++column) {
            // With 0xf8 a channel of 0x37 becomes 0x30.
            std::uint32_t colour = line[column] & keep;
            raw.push_back(static_cast<std::uint8_t>(colour));
            raw.push_back(static_cast<std::uint8_t>(colour >> 8));
            raw.push_back(static_cast<std::uint8_t>(colour >> 16));
        }
    }
    out.push_back(kColours);
    if (!Deflate(raw, out))
        out.clear(); // cannot happen with compressBound's room; an empty stream is never sent
    return out;
}

bool DecodeTile(const std::uint8_t* stream, std::size_t size, int width, int height,
                std::uint32_t* out) {
    // Nothing is read from the stream before this check.
    if (size < 1 || width <= 0 || height <= 0)
        return false;
    const std::size_t pixels = std::size_t(width) * height;
    switch (stream[0]) {
    case kSolid: {
        if (size != 4)
            return false;
        std::uint32_t colour = GetColour(stream + 1);
        for (std::size_t i = 0; i < pixels; ++i)
            out[i] = colour;
        return true;
    }
    case kPalette: {
        if (size < 2)
            return false;
        const std::size_t count = std::size_t(stream[1]) + 1;
        const std::size_t tableEnd = 2 + count * 3;
        // One colour is coded as kSolid, so a table of one is refused; size <= tableEnd would
        // leave no deflated bytes.
        if (count < 2 || size <= tableEnd)
            return false;
        std::vector<std::uint8_t> indexes(pixels);
        if (!InflateExactly(stream + tableEnd, size - tableEnd, indexes.data(), pixels))
            return false;
        for (std::size_t i = 0; i < pixels; ++i) {
            // A table of three colours still allows any byte as an index, so every index is
            // checked before its colour is read.
            if (indexes[i] >= count)
                return false;
            out[i] = GetColour(stream + 2 + std::size_t(indexes[i]) * 3);
        }
        return true;
    }
    case kColours: {
        // Every byte after the coding byte must inflate to exactly three bytes a pixel.
        std::vector<std::uint8_t> raw(pixels * 3);
        if (!InflateExactly(stream + 1, size - 1, raw.data(), raw.size()))
            return false;
        for (std::size_t i = 0; i < pixels; ++i)
            out[i] = GetColour(raw.data() + i * 3);
        return true;
    }
    default:
        return false;
    }
}

} // namespace show
