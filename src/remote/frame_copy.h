// Copies what changed of a frame into the picture the window reads. Both are width x height
// frames of 4 bytes a pixel; the rectangle is clipped to them, so a rectangle a server got
// wrong copies nothing outside either frame.
#pragma once

#include <cstdint>

void CopyFrameRegion(const std::uint8_t* from, std::uint8_t* to, int width, int height, int left,
                     int top, int right, int bottom);
