#include "remote/frame_copy.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

void CopyFrameRegion(const std::uint8_t* from, std::uint8_t* to, int width, int height, int left,
                     int top, int right, int bottom) {
    left = std::clamp(left, 0, width);
    right = std::clamp(right, left, width);
    top = std::clamp(top, 0, height);
    bottom = std::clamp(bottom, top, height);
    const std::size_t rowBytes = static_cast<std::size_t>(width) * 4;
    const std::size_t bytes = static_cast<std::size_t>(right - left) * 4;
    for (int y = top; y < bottom && bytes > 0; ++y) {
        const std::size_t at = static_cast<std::size_t>(y) * rowBytes + std::size_t(left) * 4;
        std::memcpy(to + at, from + at, bytes);
    }
}
