// The two button strips that the console reads from beside its executable, as files and as
// GDI+ decodes them.
#include <windows.h>

#include <gdiplus.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <vector>

#include "resource_test_support.h"

namespace cluma::test {
namespace {

// Keeps the executable's path up to and including its last backslash or slash; with neither,
// find_last_of gives npos, which plus one is 0, so the bare name is returned.
std::wstring BesideExecutable(const wchar_t* name) {
    wchar_t path[MAX_PATH] = {};
    DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring dir(path, length);
    return dir.substr(0, dir.find_last_of(L"\\/") + 1) + name;
}

class ButtonStrips : public ::testing::TestWithParam<const wchar_t*> {
protected:
    // GDI+ is started once for the whole suite, and its token is shared by both strips until the
    // suite ends.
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
    // The first 26 bytes of a PNG: an 8-byte signature, the IHDR chunk's length and type (bytes 12
    // to 15), width, height, then bit depth at 24 and colour type at 25.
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
    // The strip holds four frames side by side, so its width must split evenly; a 320-pixel strip
    // gives 80-pixel frames.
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
        // Each frame's top-left pixel must be fully transparent and its centre more than half
        // opaque.
        strip.GetPixel(f * frame, 0, &corner);
        strip.GetPixel(f * frame + frame / 2, height / 2, &middle);
        EXPECT_EQ(corner.GetA(), 0) << "what lies beneath shows through";
        EXPECT_GT(middle.GetA(), 128);
        // Every fourth pixel in each direction is sampled, enough to tell the frames apart.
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
                             // The file name up to its first dot: "ipSet" and "help".
                             std::string name = Narrow(info.param);
                             return name.substr(0, name.find('.'));
                         });

} // namespace
} // namespace cluma::test
