// How much smaller a PC's screen server is asked to send its screen for a thumbnail: the
// server divides each side by a whole number (libvncserver's scaling takes one byte), so the
// thumbnail is the smallest division that fits the box. The screen is made small on the PC,
// before it crosses the room.
#pragma once

// The divisor (1 to 255) that fits a width x height screen into a box of at most boxWidth x
// boxHeight; 1 for a box or a screen without pixels.
constexpr int ThumbnailScale(int width, int height, int boxWidth, int boxHeight) {
    if (width <= 0 || height <= 0 || boxWidth <= 0 || boxHeight <= 0) {
        return 1;
    }
    const long long across = (static_cast<long long>(width) + boxWidth - 1) / boxWidth;
    const long long down = (static_cast<long long>(height) + boxHeight - 1) / boxHeight;
    const long long scale = across > down ? across : down;
    return scale < 1 ? 1 : scale > 255 ? 255 : static_cast<int>(scale);
}
