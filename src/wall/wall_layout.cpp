#include "wall/wall_layout.h"

#include <algorithm>

namespace {

// The picture's width for count tiles in columns columns; 0 when they do not fit.
int PictureWidthFor(const WallRect& area, int count, int columns) {
    const int rows = (count + columns - 1) / columns;
    const int byWidth = (area.width - (columns + 1) * kWallGap) / columns;
    const int byHeight = ((area.height - (rows + 1) * kWallGap) / rows - kWallNameHeight) * 16 / 10;
    return std::max(0, std::min({byWidth, byHeight, kWallLargestPicture}));
}

} // namespace

WallLayout LayOutWall(const WallRect& area, int count) {
    WallLayout layout;
    layout.area = area;
    layout.count = std::max(0, count);
    if (layout.count == 0 || area.width <= 0 || area.height <= 0) {
        return layout;
    }
    int best = 0;
    for (int columns = 1; columns <= layout.count; ++columns) {
        const int width = PictureWidthFor(area, layout.count, columns);
        if (width > best) { // the fewest columns that give the widest picture
            best = width;
            layout.columns = columns;
        }
    }
    if (best <= 0) {
        layout.columns = 0;
        return layout;
    }
    layout.pictureWidth = best;
    layout.pictureHeight = best * 10 / 16;
    return layout;
}

WallRect WallPicture(const WallLayout& layout, int index) {
    if (layout.columns <= 0 || index < 0 || index >= layout.count) {
        return {};
    }
    const int column = index % layout.columns;
    const int row = index / layout.columns;
    return {layout.area.x + kWallGap + column * (layout.pictureWidth + kWallGap),
            layout.area.y + kWallGap + row * (layout.pictureHeight + kWallNameHeight + kWallGap),
            layout.pictureWidth, layout.pictureHeight};
}

WallRect WallName(const WallLayout& layout, int index) {
    WallRect picture = WallPicture(layout, index);
    if (picture.width == 0) {
        return {};
    }
    return {picture.x, picture.y + picture.height, picture.width, kWallNameHeight};
}

int WallTileAt(const WallLayout& layout, int x, int y) {
    for (int index = 0; index < layout.count && layout.columns > 0; ++index) {
        const WallRect picture = WallPicture(layout, index);
        const WallRect tile{picture.x, picture.y, picture.width, picture.height + kWallNameHeight};
        if (tile.Contains(x, y)) {
            return index;
        }
    }
    return -1;
}
