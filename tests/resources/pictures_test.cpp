// The pictures: the bitmaps' sizes and depth as stored and as loaded and what the console and
// the splash rely on in their pixels; each icon and cursor group's images as stored and what
// the window system makes of them at the sizes the console asks for; and the two button strips
// that the console reads from beside its executable, as files and as GDI+ decodes them.
#include <windows.h>

#include <gdiplus.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include "resource_test_support.h"

namespace cluma::test {
namespace {

// A 24-bit picture resource, read pixel by pixel.
class Dib24 {
public:
    explicit Dib24(int id) {
        auto bytes = ResourceBytes(kBitmap, id);
        if (!bytes || !ReadAt(*bytes, 0, header_) || header_.biSize < sizeof header_ ||
            header_.biBitCount != 24 || header_.biCompression != BI_RGB || header_.biWidth <= 0 ||
            header_.biHeight == 0) {
            return;
        }
        stride_ = (static_cast<std::size_t>(header_.biWidth) * 3 + 3) & ~std::size_t{3};
        std::size_t rows = static_cast<std::size_t>(std::abs(header_.biHeight));
        if (bytes->size - header_.biSize < stride_ * rows) {
            return;
        }
        pixels_ = bytes->data + header_.biSize;
    }
    bool valid() const { return pixels_ != nullptr; }
    int width() const { return header_.biWidth; }
    int height() const { return std::abs(header_.biHeight); }
    COLORREF at(int x, int y) const {
        int row = header_.biHeight > 0 ? height() - 1 - y : y;
        const std::uint8_t* p = pixels_ + static_cast<std::size_t>(row) * stride_ + x * 3;
        return RGB(p[2], p[1], p[0]);
    }

private:
    BITMAPINFOHEADER header_{};
    const std::uint8_t* pixels_ = nullptr; // in the module's resources, loaded while it runs
    std::size_t stride_ = 0;
};

TEST(Bitmaps, HaveTheirSizesAndDepth) {
    struct Case {
        int id;
        LONG width, height;
    };
    for (const Case& c :
         {Case{IDB_SPLASH, 500, 400}, Case{IDB_CAPTURE_PICTURE, 80, 63},
          Case{IDB_DECK_PICTURE, 70, 55}, Case{IDB_CONSOLE_BACKGROUND, 1280, 800}}) {
        SCOPED_TRACE("bitmap " + std::to_string(c.id));
        auto bytes = ResourceBytes(kBitmap, c.id);
        ASSERT_TRUE(bytes.has_value());
        BITMAPINFOHEADER header{};
        ASSERT_TRUE(ReadAt(*bytes, 0, header));
        EXPECT_EQ(header.biBitCount, 24);
        EXPECT_EQ(header.biWidth, c.width);
        EXPECT_EQ(header.biHeight, c.height);

        HBITMAP loaded = LoadBitmapW(Module(), MAKEINTRESOURCEW(c.id));
        ASSERT_NE(loaded, nullptr);
        BITMAP info{};
        ASSERT_NE(GetObjectW(loaded, sizeof info, &info), 0);
        EXPECT_EQ(info.bmWidth, c.width);
        EXPECT_EQ(info.bmHeight, c.height);
        DeleteObject(loaded);
    }
}

int Brightness(COLORREF c) {
    return (GetRValue(c) + GetGValue(c) + GetBValue(c)) / 3;
}

TEST(Bitmaps, ConsoleBackgroundHasTheBarAtColumns153To157) {
    Dib24 picture(IDB_CONSOLE_BACKGROUND);
    ASSERT_TRUE(picture.valid());
    const COLORREF bar = RGB(0, 102, 255);
    int wrong = 0;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 150; x <= 160; ++x) {
            bool in_bar = x >= 153 && x <= 157;
            if ((picture.at(x, y) == bar) != in_bar) {
                ++wrong;
            }
        }
    }
    EXPECT_EQ(wrong, 0);
}

TEST(Bitmaps, ConsoleBackgroundIsDarkBlueWithLightStreaks) {
    Dib24 picture(IDB_CONSOLE_BACKGROUND);
    ASSERT_TRUE(picture.valid());
    long long total = 0;
    int pixels = 0, not_blue = 0;
    std::vector<int> brightness;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            if (x >= 153 && x <= 157) {
                continue;
            }
            COLORREF c = picture.at(x, y);
            if (GetBValue(c) < GetRValue(c) || GetBValue(c) < GetGValue(c)) {
                ++not_blue;
            }
            total += Brightness(c);
            ++pixels;
            if (x > 160) {
                brightness.push_back(Brightness(c));
            }
        }
    }
    EXPECT_EQ(not_blue, 0);
    EXPECT_LT(total / pixels, 60) << "too light for white names to stay readable";
    // Streaks: a share of the picture clearly lighter than its typical pixel.
    std::sort(brightness.begin(), brightness.end());
    int median = brightness[brightness.size() / 2];
    int lit = static_cast<int>(brightness.end() -
                               std::upper_bound(brightness.begin(), brightness.end(), median + 20));
    EXPECT_GT(lit, static_cast<int>(brightness.size() / 100)) << "median " << median;
}

TEST(Bitmaps, SplashShowsItsNameInTheVisibleRows) {
    Dib24 picture(IDB_SPLASH);
    ASSERT_TRUE(picture.valid());
    int bright_shown = 0, bright_hidden = 0;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            COLORREF c = picture.at(x, y);
            if (GetRValue(c) > 200 && GetGValue(c) > 200 && GetBValue(c) > 200) {
                ++(y < 376 ? bright_shown : bright_hidden);
            }
        }
    }
    EXPECT_GT(bright_shown, 2000);
    EXPECT_EQ(bright_hidden, 0) << "the splash window never shows rows 376 to 399";
}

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
    bool diagonal; // drawn from the top left to the bottom right, the other two corners clear
};

const ExpectedCursor kCursors[] = {
    {IDC_PEN_CURSOR, {{48, 24}, {32, 32}}, {1, 1}, true}, // the hot spot at the pen's tip
    {IDC_COLOUR_DRAG_CURSOR, {{32, 32}}, {1, 1}, false},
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
        if (want.diagonal) {
            const int n = image.width();
            EXPECT_TRUE(image.MaskOpaque(n / 2, n / 2)) << "the pen crosses the middle";
            EXPECT_FALSE(image.MaskOpaque(n - 2, 1)) << "top right stays clear";
            EXPECT_FALSE(image.MaskOpaque(1, n - 2)) << "bottom left stays clear";
        }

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

TEST(Cursors, HaveTheirShapeAndHotSpotOnTheDrawingInEveryImage) {
    for (const auto& cursor : kCursors) {
        SCOPED_TRACE("cursor " + std::to_string(cursor.id));
        ExpectCursor(cursor);
    }
}

std::wstring BesideExecutable(const wchar_t* name) {
    wchar_t path[MAX_PATH] = {};
    DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring dir(path, length);
    return dir.substr(0, dir.find_last_of(L"\\/") + 1) + name;
}

class ButtonStrips : public ::testing::TestWithParam<const wchar_t*> {
protected:
    static void SetUpTestSuite() {
        Gdiplus::GdiplusStartupInput input;
        ASSERT_EQ(Gdiplus::GdiplusStartup(&token_, &input, nullptr), Gdiplus::Ok);
    }
    static void TearDownTestSuite() { Gdiplus::GdiplusShutdown(token_); }
    static ULONG_PTR token_;
};
ULONG_PTR ButtonStrips::token_ = 0;

TEST_P(ButtonStrips, AreRgbaPngFiles) {
    std::ifstream file(std::filesystem::path(BesideExecutable(GetParam())), std::ios::binary);
    ASSERT_TRUE(file.good()) << Narrow(GetParam()) << " is not beside the program";
    std::vector<unsigned char> head(26);
    file.read(reinterpret_cast<char*>(head.data()), static_cast<std::streamsize>(head.size()));
    ASSERT_EQ(file.gcount(), 26);
    const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    EXPECT_TRUE(std::equal(signature, signature + 8, head.begin()));
    EXPECT_EQ(std::string(head.begin() + 12, head.begin() + 16), "IHDR");
    EXPECT_EQ(head[24], 8) << "8 bits per channel";
    EXPECT_EQ(head[25], 6) << "colour with alpha";
}

TEST_P(ButtonStrips, HoldFourFramesWithTransparency) {
    Gdiplus::Bitmap strip(BesideExecutable(GetParam()).c_str());
    ASSERT_EQ(strip.GetLastStatus(), Gdiplus::Ok);
    const int width = static_cast<int>(strip.GetWidth());
    const int height = static_cast<int>(strip.GetHeight());
    ASSERT_EQ(width % 4, 0);
    const int frame = width / 4;
    // The console gives each button an 80 x 80 cell.
    EXPECT_LE(frame, 80);
    EXPECT_LE(height, 80);
    EXPECT_GE(frame, 32);

    std::vector<std::vector<Gdiplus::ARGB>> frames(4);
    for (int f = 0; f < 4; ++f) {
        SCOPED_TRACE("frame " + std::to_string(f));
        Gdiplus::Color corner, middle;
        strip.GetPixel(f * frame, 0, &corner);
        strip.GetPixel(f * frame + frame / 2, height / 2, &middle);
        EXPECT_EQ(corner.GetA(), 0) << "what lies beneath shows through";
        EXPECT_GT(middle.GetA(), 128);
        for (int y = 0; y < height; y += 4) {
            for (int x = 0; x < frame; x += 4) {
                Gdiplus::Color c;
                strip.GetPixel(f * frame + x, y, &c);
                frames[f].push_back(c.GetValue());
            }
        }
    }
    // Normal, hover, pressed and the spare look all differ.
    for (int a = 0; a < 4; ++a) {
        for (int b = a + 1; b < 4; ++b) {
            EXPECT_NE(frames[a], frames[b]) << "frames " << a << " and " << b;
        }
    }
}

// One row per strip; the test's name carries the strip's.
INSTANTIATE_TEST_SUITE_P(BesideTheProgram, ButtonStrips,
                         ::testing::Values(L"ipSet.PNG", L"help.png"), [](const auto& info) {
                             std::string name = Narrow(info.param);
                             return name.substr(0, name.find('.'));
                         });

} // namespace
} // namespace cluma::test
