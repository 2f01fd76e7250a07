// The icons and cursors: each group's images as stored, and what the window system makes of
// them at the sizes the console asks for.
#include <gtest/gtest.h>

#include <vector>

#include "resource_test_support.h"

namespace cluma::test {
namespace {

#pragma pack(push, 2)
struct GroupHeader {
    WORD reserved, type, count;
};
struct GroupIconEntry {
    BYTE width, height, colours, reserved;
    WORD planes, bits;
    DWORD bytes;
    WORD id;
};
struct GroupCursorEntry {
    WORD width, height; // height counts the colour rows and the mask rows
    WORD planes, bits;
    DWORD bytes;
    WORD id;
};
#pragma pack(pop)

// One icon or cursor image: its header, and whether a pixel is opaque by mask and alpha.
class IconImage {
public:
    IconImage(const Bytes& bytes, std::size_t offset) {
        if (!ReadAt(bytes, offset, header_) || header_.biWidth <= 0 || header_.biHeight <= 0 ||
            (header_.biBitCount != 24 && header_.biBitCount != 32)) {
            return;
        }
        width_ = header_.biWidth;
        height_ = header_.biHeight / 2;
        colour_stride_ = ((width_ * header_.biBitCount + 31) / 32) * 4;
        mask_stride_ = ((width_ + 31) / 32) * 4;
        std::size_t need = offset + header_.biSize + (colour_stride_ + mask_stride_) * height_;
        if (need > bytes.size) {
            return;
        }
        colour_ = bytes.data + offset + header_.biSize;
        mask_ = colour_ + colour_stride_ * height_;
    }
    bool valid() const { return colour_ != nullptr; }
    int width() const { return width_; }
    int height() const { return height_; }
    int bits() const { return header_.biBitCount; }
    bool MaskOpaque(int x, int y) const {
        const std::uint8_t* row = mask_ + static_cast<std::size_t>(height_ - 1 - y) * mask_stride_;
        return (row[x / 8] & (0x80 >> (x % 8))) == 0;
    }
    int Alpha(int x, int y) const {
        if (bits() != 32) {
            return MaskOpaque(x, y) ? 255 : 0;
        }
        return colour_[static_cast<std::size_t>(height_ - 1 - y) * colour_stride_ + x * 4 + 3];
    }

private:
    BITMAPINFOHEADER header_{};
    int width_ = 0, height_ = 0;
    std::size_t colour_stride_ = 0, mask_stride_ = 0;
    const std::uint8_t* colour_ = nullptr;
    const std::uint8_t* mask_ = nullptr;
};

TEST(Icons, AreOne48PixelImageWithAlpha) {
    for (int id : {IDI_GLOBE, IDI_MONITOR}) {
        SCOPED_TRACE("icon " + std::to_string(id));
        auto group = ResourceBytes(kGroupIcon, id);
        ASSERT_TRUE(group.has_value());
        GroupHeader header{};
        GroupIconEntry entry{};
        ASSERT_TRUE(ReadAt(*group, 0, header));
        ASSERT_EQ(header.count, 1);
        ASSERT_TRUE(ReadAt(*group, sizeof header, entry));
        EXPECT_EQ(entry.width, 48);
        EXPECT_EQ(entry.height, 48);
        EXPECT_EQ(entry.bits, 32);

        auto image_bytes = ResourceBytes(kIcon, entry.id);
        ASSERT_TRUE(image_bytes.has_value());
        IconImage image(*image_bytes, 0);
        ASSERT_TRUE(image.valid());
        EXPECT_EQ(image.width(), 48);
        EXPECT_EQ(image.height(), 48);
        EXPECT_EQ(image.bits(), 32);
        EXPECT_EQ(image.Alpha(0, 0), 0) << "corners are transparent";
        EXPECT_EQ(image.Alpha(24, 20), 255) << "the middle is opaque";
    }
}

TEST(Icons, LoadAsTheConsoleLoadsThem) {
    HICON window_icon = LoadIconW(Module(), MAKEINTRESOURCEW(IDI_GLOBE));
    EXPECT_NE(window_icon, nullptr);
    auto node_icon = static_cast<HICON>(
        LoadImageW(Module(), MAKEINTRESOURCEW(IDI_MONITOR), IMAGE_ICON, 32, 32, 0));
    ASSERT_NE(node_icon, nullptr);
    ICONINFO info{};
    ASSERT_TRUE(GetIconInfo(node_icon, &info));
    BITMAP colour{};
    ASSERT_NE(info.hbmColor, nullptr);
    GetObjectW(info.hbmColor, sizeof colour, &colour);
    EXPECT_EQ(colour.bmWidth, 32);
    EXPECT_EQ(colour.bmHeight, 32);
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    DestroyIcon(node_icon);
}

struct ExpectedCursorImage {
    int size;
    int bits;
};

struct ExpectedCursor {
    int id;
    std::vector<ExpectedCursorImage> images; // in the group's order
    POINT hot_spot;
};

const ExpectedCursor kCursors[] = {
    {IDC_PEN_CURSOR, {{48, 24}, {32, 32}}, {1, 1}}, // the hot spot at the pen's tip
    {IDC_COLOUR_DRAG_CURSOR, {{32, 32}}, {1, 1}},
};

void ExpectCursor(const ExpectedCursor& want) {
    auto group = ResourceBytes(kGroupCursor, want.id);
    ASSERT_TRUE(group.has_value());
    GroupHeader header{};
    ASSERT_TRUE(ReadAt(*group, 0, header));
    EXPECT_EQ(header.type, 2);
    ASSERT_EQ(header.count, want.images.size());
    for (std::size_t i = 0; i < want.images.size(); ++i) {
        SCOPED_TRACE("image " + std::to_string(i));
        GroupCursorEntry entry{};
        ASSERT_TRUE(ReadAt(*group, sizeof header + i * sizeof entry, entry));
        // windres writes 1 for the entries' planes and bits (the hot spot takes their place in
        // a .cur file); the window system picks a cursor image by its size.
        EXPECT_EQ(entry.width, want.images[i].size);
        EXPECT_EQ(entry.height, want.images[i].size * 2);

        auto bytes = ResourceBytes(kCursor, entry.id);
        ASSERT_TRUE(bytes.has_value());
        WORD hot_x = 0, hot_y = 0;
        ASSERT_TRUE(ReadAt(*bytes, 0, hot_x));
        ASSERT_TRUE(ReadAt(*bytes, 2, hot_y));
        EXPECT_EQ(hot_x, want.hot_spot.x);
        EXPECT_EQ(hot_y, want.hot_spot.y);
        IconImage image(*bytes, 4); // after the hot spot
        ASSERT_TRUE(image.valid());
        EXPECT_EQ(image.width(), want.images[i].size);
        EXPECT_EQ(image.bits(), want.images[i].bits);
        EXPECT_TRUE(image.MaskOpaque(hot_x, hot_y)) << "the hot spot lies on the drawing";
        EXPECT_GE(image.Alpha(hot_x, hot_y), 128);

        // What the window system makes of it at that size.
        auto cursor =
            static_cast<HCURSOR>(LoadImageW(Module(), MAKEINTRESOURCEW(want.id), IMAGE_CURSOR,
                                            want.images[i].size, want.images[i].size, 0));
        ASSERT_NE(cursor, nullptr);
        ICONINFO info{};
        ASSERT_TRUE(GetIconInfo(cursor, &info));
        EXPECT_FALSE(info.fIcon);
        EXPECT_EQ(info.xHotspot, static_cast<DWORD>(want.hot_spot.x));
        EXPECT_EQ(info.yHotspot, static_cast<DWORD>(want.hot_spot.y));
        DeleteObject(info.hbmColor);
        DeleteObject(info.hbmMask);
        DestroyCursor(cursor);
    }
    EXPECT_NE(LoadCursorW(Module(), MAKEINTRESOURCEW(want.id)), nullptr);
}

TEST(Cursors, HaveTheirHotSpotOnTheDrawingInEveryImage) {
    for (const auto& cursor : kCursors) {
        SCOPED_TRACE("cursor " + std::to_string(cursor.id));
        ExpectCursor(cursor);
    }
}

TEST(Cursors, PenLiesDiagonallyFromTheTopLeft) {
    auto group = ResourceBytes(kGroupCursor, IDC_PEN_CURSOR);
    ASSERT_TRUE(group.has_value());
    for (std::size_t i = 0; i < 2; ++i) {
        GroupCursorEntry entry{};
        ASSERT_TRUE(ReadAt(*group, sizeof(GroupHeader) + i * sizeof entry, entry));
        auto bytes = ResourceBytes(kCursor, entry.id);
        ASSERT_TRUE(bytes.has_value());
        IconImage image(*bytes, 4); // after the hot spot
        ASSERT_TRUE(image.valid());
        int n = image.width();
        SCOPED_TRACE(std::to_string(n) + " pixels");
        EXPECT_TRUE(image.MaskOpaque(n / 2, n / 2)) << "the pen crosses the middle";
        EXPECT_FALSE(image.MaskOpaque(n - 2, 1)) << "top right stays clear";
        EXPECT_FALSE(image.MaskOpaque(1, n - 2)) << "bottom left stays clear";
    }
}

} // namespace
} // namespace cluma::test
