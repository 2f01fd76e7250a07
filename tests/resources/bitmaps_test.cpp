// The bitmaps: their sizes and depth as stored and as loaded, and what the console and the
// splash rely on in their pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "resource_test_support.h"

namespace cluma::test {
namespace {

// A 24-bit picture resource, read pixel by pixel.
class Dib24 {
public:
    // Looks up the resource and accepts only a 24-bit uncompressed picture of positive width and
    // non-zero height; on any refusal pixels_ stays null, so valid() is false and the tests stop
    // at their ASSERT.
    explicit Dib24(int id) {
        auto bytes = ResourceBytes(kBitmap, id);
        if (!bytes || !ReadAt(*bytes, 0, header_) || header_.biSize < sizeof header_ ||
            header_.biBitCount != 24 || header_.biCompression != BI_RGB || header_.biWidth <= 0 ||
            header_.biHeight == 0) {
            return;
        }
        // Each stored row is padded up to a multiple of 4 bytes: a width of 70 gives 210 bytes,
        // rounded to 212, while a width of 80 gives 240 and needs no padding.
        stride_ = (static_cast<std::size_t>(header_.biWidth) * 3 + 3) & ~std::size_t{3};
        std::size_t rows = static_cast<std::size_t>(std::abs(header_.biHeight));
        // The pixels are taken to start right after the header, and the picture is refused when
        // the bytes that follow cannot hold every padded row.
        if (bytes->size - header_.biSize < stride_ * rows) {
            return;
        }
        pixels_ = bytes->data + header_.biSize;
    }
    bool valid() const { return pixels_ != nullptr; }
    int width() const { return header_.biWidth; }
    int height() const { return std::abs(header_.biHeight); }
    COLORREF at(int x, int y) const {
        // A positive biHeight stores rows bottom-up, so y = 0 reads the last stored row; a
        // negative one stores them top-down. Each pixel is stored blue, green, red, hence p[2] is
        // red.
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
    // Each case gives the width and height that the header must store and that LoadBitmapW must
    // report for the same resource.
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

// The plain mean of the three channels, from 0 to 255.
int Brightness(COLORREF c) {
    return (GetRValue(c) + GetGValue(c) + GetBValue(c)) / 3;
}

// Columns 150 to 160 are checked so that the three columns on each side of the bar must differ
// from its colour, and each pixel inside it must match exactly.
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
            // The bar is left out, as its bright blue would raise the mean and is tested on its
            // own.
            if (x >= 153 && x <= 157) {
                continue;
            }
            COLORREF c = picture.at(x, y);
            if (GetBValue(c) < GetRValue(c) || GetBValue(c) < GetGValue(c)) {
                ++not_blue;
            }
            total += Brightness(c);
            ++pixels;
            // Only the part right of column 160 is ranked for streaks.
            if (x > 160) {
                brightness.push_back(Brightness(c));
            }
        }
    }
    EXPECT_EQ(not_blue, 0);
    EXPECT_LT(total / pixels, 60) << "too light for white names to stay readable";
    // Streaks: a share of the picture clearly lighter than its typical pixel.
    std::sort(brightness.begin(), brightness.end());
    // lit counts the pixels more than 20 above the median: with a median of 30, those of 51 or
    // more, found by upper_bound on the sorted list. They must exceed one percent.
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
                // Near-white means every channel above 200; any such pixel in rows 376 to 399
                // fails the test.
                ++(y < 376 ? bright_shown : bright_hidden);
            }
        }
    }
    EXPECT_GT(bright_shown, 2000);
    EXPECT_EQ(bright_hidden, 0) << "the splash window never shows rows 376 to 399";
}

} // namespace
} // namespace cluma::test
