// One tile's pixels as a lossless stream and back. Private to show/.
//
// The stream's first byte says how the rest is coded:
//   0 solid:   one colour, 3 bytes (blue, green, red)
//   1 palette: the colour count less one (1 byte), the colours (3 bytes each), then zlib of
//              one index byte per pixel: text and lines have few colours, and their indexes
//              compress far better than the colours themselves
//   2 colours: zlib of 3 bytes per pixel (exact, or coarse: each colour's low 3 bits zero)
// The pixels' unused byte is not carried: a decoded pixel has it zero.
#pragma once

#include "show/show_stream.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace show {

inline constexpr std::uint32_t kColourMask = 0x00ffffffu;

// The stream of the tile at (x, y), width x height, of the picture. coarse: a tile of more
// than 256 colours (a photograph, a video) keeps only the top 5 bits of each colour, which
// deflates to about a third; a tile of fewer colours (text, lines) is always exact. *wasCoarse
// says whether the stream lost anything.
std::vector<std::uint8_t> EncodeTile(const Picture& picture, int x, int y, int width, int height,
                                     bool coarse = false, bool* wasCoarse = nullptr);

// The longest stream EncodeTile makes for a tile of at most side x side pixels.
std::size_t MaxTileStreamBytes(int side);

// Decodes a stream for a tile of width x height into out (width * height pixels, rows
// top-down). False, with out in an unspecified state, when the stream is malformed: an unknown
// coding, a wrong length, data that does not inflate to exactly the tile's size, an index
// outside the palette.
bool DecodeTile(const std::uint8_t* stream, std::size_t size, int width, int height,
                std::uint32_t* out);

} // namespace show
