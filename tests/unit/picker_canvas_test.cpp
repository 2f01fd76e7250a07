// The canvas in memory: each drawing primitive, its clipping, and the odd arguments that must
// not write outside the canvas.
#include "colour/picker_images.h"
#include "colour/software_canvas.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace {

// The three colours differ from one another, so Picture can map every pixel to exactly one
// character.
constexpr PackedColour kPaper = MakePackedColour(1, 1, 1);
constexpr PackedColour kInk = MakePackedColour(200, 0, 0);
constexpr PackedColour kOther = MakePackedColour(0, 0, 200);

// The canvas as rows of characters: '.' paper, '#' ink, 'o' the other colour, '?' anything else.
std::vector<std::string> Picture(const SoftwareCanvas& canvas) {
    // One string per row, top row first, so an expected Rows literal reads as the canvas looks on
    // screen.
    std::vector<std::string> rows;
    for (int y = 0; y < canvas.Height(); ++y) {
        std::string row;
        for (int x = 0; x < canvas.Width(); ++x) {
            const PackedColour c = canvas.Pixel(x, y);
            // Any colour other than the three becomes '?', so a stray write shows up in a failed
            // comparison.
            row += c == kPaper ? '.' : c == kInk ? '#' : c == kOther ? 'o' : '?';
        }
        rows.push_back(row);
    }
    return rows;
}

using Rows = std::vector<std::string>;

// Rects are left, top, right, bottom, with right and bottom left out: {1, 1, 3, 2} inks x 1 and 2
// of row 1 only. Equal or swapped edges fill nothing. Rects reaching INT_MIN or INT_MAX must clip
// to the 5 x 3 canvas just as small ones do.
TEST(SoftwareCanvas, FillRectExcludesTheRightColumnAndBottomRowAndClips) {
    const struct {
        const char* what;
        ClientRect rect;
        Rows picture;
    } cases[] = {
        {"inside", {1, 1, 3, 2}, {".....", ".##..", "....."}},
        {"over every edge", {-5, -5, 50, 50}, {"#####", "#####", "#####"}},
        {"right and bottom edges", {3, 1, 9, 9}, {".....", "...##", "...##"}},
        {"empty", {2, 1, 2, 3}, {".....", ".....", "....."}},
        {"inverted", {4, 2, 1, 0}, {".....", ".....", "....."}},
        {"far away", {INT_MIN, INT_MIN, -1, -1}, {".....", ".....", "....."}},
        {"whole range", {INT_MIN, INT_MIN, INT_MAX, INT_MAX}, {"#####", "#####", "#####"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh canvas per case, so ink from one case cannot show in the next.
        SoftwareCanvas canvas(5, 3, kPaper);
        canvas.FillRect(c.rect, kInk);
        EXPECT_EQ(Picture(canvas), c.picture);
    }
}

// The from point is drawn and the to point is not, whichever way the line runs. {1, 1} to {4, 1}
// inks x 1 to 3, while {4, 1} to {1, 1} inks x 4 down to 2. The slanted case steps one pixel on
// each axis, giving (0, 0), (1, 1) and (2, 2).
TEST(SoftwareCanvas, LinesStopBeforeTheirEndPointInEveryDirection) {
    const struct {
        const char* what;
        ClientPoint from, to;
        Rows picture;
    } cases[] = {
        {"rightwards", {1, 1}, {4, 1}, {".....", ".###.", "....."}},
        {"leftwards", {4, 1}, {1, 1}, {".....", "..###", "....."}},
        {"downwards", {2, 0}, {2, 2}, {"..#..", "..#..", "....."}},
        {"upwards", {2, 2}, {2, 0}, {".....", "..#..", "..#.."}},
        {"no length", {2, 1}, {2, 1}, {".....", ".....", "....."}},
        {"one pixel", {2, 1}, {3, 1}, {".....", "..#..", "....."}},
        {"clipped on both ends", {-100, 2}, {100, 2}, {".....", ".....", "#####"}},
        {"outside", {0, 7}, {5, 7}, {".....", ".....", "....."}},
        {"extreme coordinates", {INT_MIN, 0}, {INT_MAX, 0}, {"#####", ".....", "....."}},
        {"extreme backwards", {INT_MAX, 1}, {INT_MIN, 1}, {".....", "#####", "....."}},
        {"extreme column", {INT_MAX, INT_MIN}, {INT_MAX, INT_MAX}, {".....", ".....", "....."}},
        {"slanted", {0, 0}, {3, 3}, {"#....", ".#...", "..#.."}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SoftwareCanvas canvas(5, 3, kPaper);
        canvas.DrawLine(c.from, c.to, kInk);
        EXPECT_EQ(Picture(canvas), c.picture);
    }
}

// The top row and left column, each but its last pixel, take the first colour. The right column
// and bottom row take the second and win at the corners they share. So a rect one pixel wide or
// high is all second colour. {-1, -1, 3, 2} loses its top row and left column off the canvas,
// leaving column 2 and row 1.
TEST(SoftwareCanvas, Draw3dRectPaintsTopLeftThenBottomRight) {
    const struct {
        const char* what;
        ClientRect rect;
        Rows picture;
    } cases[] = {
        {"four by three", {0, 0, 4, 3}, {"###o.", "#..o.", "oooo."}},
        {"two by two", {1, 0, 3, 2}, {".#o..", ".oo..", "....."}},
        {"one by one", {2, 1, 3, 2}, {".....", "..o..", "....."}},
        {"one pixel wide", {1, 0, 2, 3}, {".o...", ".o...", ".o..."}},
        {"one pixel high", {0, 1, 5, 2}, {".....", "ooooo", "....."}},
        {"partly outside", {-1, -1, 3, 2}, {"..o..", "ooo..", "....."}},
        {"empty", {2, 1, 2, 1}, {".....", ".....", "....."}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SoftwareCanvas canvas(5, 3, kPaper);
        canvas.Draw3dRect(c.rect, kInk, kOther);
        EXPECT_EQ(Picture(canvas), c.picture);
    }
}

// Each pixel holds its own column and row, with a fixed third byte of 7, so a copy that lands
// shifted or upside down gives wrong colours. Row j counts from the bottom, as the DIB stores it.
template <int W, int H> DibPixels<W, H> Numbered() {
    DibPixels<W, H> image;
    for (int j = 0; j < H; ++j) {
        for (int x = 0; x < W; ++x) {
            std::uint8_t* pixel = image.PixelFromBottom(x, j);
            pixel[0] = static_cast<std::uint8_t>(x);         // blue: the column
            pixel[1] = static_cast<std::uint8_t>(H - 1 - j); // green: the row from the top
            pixel[2] = 7;
        }
    }
    return image;
}

// The wanted colour is worked out for every canvas pixel from its offset to the image's position.
// With at {1, 1}, canvas (2, 1) is image (1, 0) and must be MakePackedColour(7, 0, 1). Outside the
// 3 x 2 image it stays paper.
TEST(SoftwareCanvas, CopyImagePutsTheTopRowOnTopAndClips) {
    const auto image = Numbered<3, 2>();
    const struct {
        const char* what;
        ClientPoint at;
    } cases[] = {{"inside", {1, 1}},
                 {"over the top-left corner", {-1, -1}},
                 {"over the bottom-right corner", {4, 2}},
                 {"far away", {INT_MAX - 1, 0}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SoftwareCanvas canvas(6, 4, kPaper);
        canvas.CopyImage(image, c.at);
        for (int y = 0; y < 4; ++y) {
            for (int x = 0; x < 6; ++x) {
                // Widened to long long, so subtracting an at.x of INT_MAX - 1 cannot overflow.
                const long long ix = static_cast<long long>(x) - c.at.x;
                const long long iy = static_cast<long long>(y) - c.at.y;
                const PackedColour wanted = ix >= 0 && ix < 3 && iy >= 0 && iy < 2
                                                ? MakePackedColour(7, static_cast<std::uint8_t>(iy),
                                                                   static_cast<std::uint8_t>(ix))
                                                : kPaper;
                EXPECT_EQ(canvas.Pixel(x, y), wanted) << x << "," << y;
            }
        }
    }
}

// The 1 x 3 column spread over {1, 0, 5, 3} fills columns 1 to 4 with each source row's colour and
// leaves columns 0 and 5 and row 3 as paper.
TEST(SoftwareCanvas, StretchImageRepeatsEachSourcePixel) {
    const auto column = Numbered<1, 3>();
    SoftwareCanvas wide(6, 4, kPaper);
    wide.StretchImage(column, {1, 0, 5, 3});
    for (int y = 0; y < 3; ++y) {
        for (int x = 1; x < 5; ++x) {
            EXPECT_EQ(wide.Pixel(x, y), MakePackedColour(7, static_cast<std::uint8_t>(y), 0));
        }
        EXPECT_EQ(wide.Pixel(0, y), kPaper);
        EXPECT_EQ(wide.Pixel(5, y), kPaper);
    }
    EXPECT_EQ(wide.Pixel(2, 3), kPaper);

    const auto square = Numbered<2, 2>();
    SoftwareCanvas doubled(4, 4, kPaper);
    // Doubling a 2 x 2 image: canvas (x, y) takes source (x / 2, y / 2), so (3, 2) shows source
    // (1, 1).
    doubled.StretchImage(square, {0, 0, 4, 4});
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            EXPECT_EQ(doubled.Pixel(x, y), MakePackedColour(7, static_cast<std::uint8_t>(y / 2),
                                                            static_cast<std::uint8_t>(x / 2)));
        }
    }

    SoftwareCanvas untouched(4, 4, kPaper);
    // A target of zero width and one with swapped edges must each draw nothing.
    untouched.StretchImage(square, {3, 3, 3, 5});
    untouched.StretchImage(square, {3, 3, 1, 1});
    EXPECT_EQ(Picture(untouched), (Rows{"....", "....", "....", "...."}));
}

// The only checks are that the area is zero and that each drawing call returns when asked to draw
// well past that area.
TEST(SoftwareCanvas, EmptyAndNegativeSizesHoldNothing) {
    SoftwareCanvas empty(0, 0, kPaper);
    SoftwareCanvas negative(-4, 7, kPaper);
    for (SoftwareCanvas* canvas : {&empty, &negative}) {
        EXPECT_EQ(canvas->Width() * canvas->Height(), 0);
        canvas->FillRect({0, 0, 10, 10}, kInk);
        canvas->DrawLine({0, 0}, {10, 0}, kInk);
        canvas->Draw3dRect({0, 0, 10, 10}, kInk, kOther);
        canvas->CopyImage(Numbered<2, 2>(), {0, 0});
        canvas->StretchImage(Numbered<2, 2>(), {0, 0, 5, 5});
    }
}

TEST(SoftwareCanvas, SystemColoursComeFromItsScheme) {
    const SystemColourScheme scheme{MakePackedColour(1, 2, 3), MakePackedColour(4, 5, 6),
                                    MakePackedColour(7, 8, 9)};
    // Three different colours, so a lookup that returns the wrong member fails.
    SoftwareCanvas canvas(1, 1, kPaper, scheme);
    EXPECT_EQ(canvas.SystemColourOf(SystemColour::ButtonFace), scheme.buttonFace);
    EXPECT_EQ(canvas.SystemColourOf(SystemColour::ButtonShadow), scheme.buttonShadow);
    EXPECT_EQ(canvas.SystemColourOf(SystemColour::ButtonHighlight), scheme.buttonHighlight);
}

} // namespace
