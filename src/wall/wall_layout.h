// Where the wall puts each PC's thumbnail: a grid over the console's free area, in the list's
// order, row by row, every tile the same size and as large as the area lets all of them be.
// A tile is the picture, in the proportions of a 16:10 screen, with the PC's name beneath.
#pragma once

struct WallRect {
    int x = 0, y = 0, width = 0, height = 0;
    bool Contains(int px, int py) const {
        return px >= x && py >= y && px < x + width && py < y + height;
    }
};

struct WallLayout {
    WallRect area;
    int count = 0;
    int columns = 0;
    int pictureWidth = 0, pictureHeight = 0; // 0 when nothing fits
};

inline constexpr int kWallGap = 12;             // between tiles and around them
inline constexpr int kWallNameHeight = 20;      // the name's line beneath the picture
inline constexpr int kWallLargestPicture = 400; // wider thumbnails show nothing more

// The grid for count tiles in the area.
WallLayout LayOutWall(const WallRect& area, int count);

// Tile index's picture, and its name's line beneath.
WallRect WallPicture(const WallLayout& layout, int index);
WallRect WallName(const WallLayout& layout, int index);

// The tile (picture or name) at a point of the area; -1 for none.
int WallTileAt(const WallLayout& layout, int x, int y);
