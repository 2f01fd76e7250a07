// What the show's tests share: pictures with text-like content, and a show's packets caught.
#pragma once

#include "show/show_stream.h"

#include <cstdint>
#include <random>
#include <vector>

namespace show_test {

using Packets = std::vector<std::vector<std::uint8_t>>;

// A white page with dark "words" (short runs of a few colours), as a slide or an editor shows.
inline show::Picture TextPage(int width, int height, unsigned seed) {
    show::Picture picture{width, height,
                          std::vector<std::uint32_t>(std::size_t(width) * height, 0xffffff)};
    std::mt19937 random(seed);
    for (int line = 4; line + 10 < height; line += 16) {
        for (int x = 8; x + 40 < width; x += 48) {
            const std::uint32_t ink = random() % 4 == 0 ? 0x2040c0 : 0x101010;
            const int length = 8 + int(random() % 32);
            for (int row = 0; row < 10; ++row)
                for (int column = 0; column < length; ++column)
                    if ((column + row + int(random() % 3)) % 3 != 0)
                        picture.pixels[std::size_t(line + row) * width + x + column] = ink;
        }
    }
    return picture;
}

// The picture with a band of `share` of its height redrawn with new text (a moving edit).
inline void ChangeBand(show::Picture& picture, double share, unsigned seed) {
    show::Picture fresh = TextPage(picture.width, picture.height, seed);
    const int rows = std::max(1, int(picture.height * share));
    const int top = int(seed * 37u % unsigned(picture.height - rows + 1));
    for (int row = top; row < top + rows; ++row)
        for (int x = 0; x < picture.width; ++x)
            picture.pixels[std::size_t(row) * picture.width + x] =
                fresh.pixels[std::size_t(row) * picture.width + x];
}

inline show::ShowSender::Sink CatchInto(Packets& packets) {
    return [&packets](const std::uint8_t* data, std::size_t size) {
        packets.emplace_back(data, data + size);
    };
}

// The picture as a PC shows it: the pixels' unused byte is not carried.
inline show::Picture AsShown(show::Picture picture) {
    for (auto& pixel : picture.pixels)
        pixel &= 0x00ffffffu;
    return picture;
}

} // namespace show_test
