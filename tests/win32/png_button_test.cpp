// PngButton with real windows and real messages: the frame shown for each state, the size it
// takes from its strip, and a double click counted as two presses.
#include "controls/PngButton.h"

#include <gtest/gtest.h>

#include <gdiplus.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

namespace gp = Gdiplus::DllExports;

// The same id is the button's control id and the key of the parent's BN_CLICKED entry.
constexpr int kButtonId = 4242;
// One colour per frame: normal, hover, pressed, and the fourth that is never shown.
const Gdiplus::ARGB kFrameColours[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00};

// Starts GDI+ when constructed and shuts it down with the same token when destroyed.
class GdiplusSession {
public:
    GdiplusSession() {
        Gdiplus::GdiplusStartupInput input;
        Gdiplus::GdiplusStartup(&token_, &input, nullptr);
    }
    ~GdiplusSession() { Gdiplus::GdiplusShutdown(token_); }

private:
    ULONG_PTR token_ = 0;
};

// Writes a strip of four solid frames of frameWidth x height, plus `extra` columns of the
// fourth colour that do not make a whole frame.
std::wstring WriteStrip(const std::wstring& name, int frameWidth, int height, int extra) {
    Gdiplus::GpBitmap* bitmap = nullptr;
    // Stride 0 with no pixel buffer lets GDI+ allocate the bitmap itself; the width is four frames
    // plus the extra columns.
    gp::GdipCreateBitmapFromScan0(frameWidth * 4 + extra, height, 0, PixelFormat32bppARGB, nullptr,
                                  &bitmap);
    for (int x = 0; x < frameWidth * 4 + extra; ++x) {
        for (int y = 0; y < height; ++y) {
            // x / frameWidth picks the frame's colour, and the min clamps the extra columns to the
            // fourth colour: with frameWidth 20 and extra 3, columns 80..82 give 4, clamped to 3.
            gp::GdipBitmapSetPixel(bitmap, x, y, kFrameColours[std::min(x / frameWidth, 3)]);
        }
    }
    CLSID png{};
    CLSIDFromString(L"{557CF406-1A04-11D3-9A73-0000F81EF32E}", &png);
    wchar_t directory[MAX_PATH];
    ::GetTempPathW(MAX_PATH, directory);
    // The strip is written under the temp folder with the caller's file name, so each test reads
    // its own file.
    std::wstring path = std::wstring(directory) + name;
    gp::GdipSaveImageToFile(bitmap, path.c_str(), &png, nullptr);
    gp::GdipDisposeImage(bitmap);
    return path;
}

// A parent window that counts its button's clicks.
class ButtonParent : public CWnd {
public:
    // Counts BN_CLICKED notifications from the button with id kButtonId.
    int clicks = 0;

protected:
    afx_msg void OnClicked() { ++clicks; }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(ButtonParent, CWnd)
ON_BN_CLICKED(kButtonId, &ButtonParent::OnClicked)
END_MESSAGE_MAP()

class PngButtonTest : public ::testing::Test {
protected:
    void SetUp() override {
        LPCSTR windowClass = AfxRegisterWndClass(0, ::LoadCursor(nullptr, IDC_ARROW),
                                                 reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1));
        // The parent is visible so the child button has a real window to size and paint.
        ASSERT_TRUE(parent_.CreateEx(0, windowClass, "PngButton test", WS_POPUP | WS_VISIBLE, 0, 0,
                                     300, 200, nullptr, nullptr));
        // A plain owner-drawn button starting at 30,40 and 80x80, so the tests can see
        // LoadPngImage change its size.
        HWND button =
            ::CreateWindowExA(0, "BUTTON", "", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, 30, 40, 80, 80,
                              parent_.m_hWnd, reinterpret_cast<HMENU>(kButtonId), nullptr, nullptr);
        // Subclassing routes the button's messages through the PngButton object.
        ASSERT_TRUE(button_.SubclassWindow(button));
    }
    void TearDown() override {
        // The child is destroyed before its parent.
        button_.DestroyWindow();
        parent_.DestroyWindow();
    }

    // Converts the window rectangle into parent client coordinates, so it can be compared with the
    // 30,40 corner it was created at.
    CRect ButtonRect() {
        CRect rect;
        button_.GetWindowRect(&rect);
        parent_.ScreenToClient(&rect);
        return rect;
    }

    // Paints the button into a memory bitmap of kBackground with the given item state and
    // reads one pixel.
    static constexpr COLORREF kBackground = RGB(12, 34, 56);
    // Calls DrawItem directly on a 100x100 memory bitmap filled with kBackground; any pixel the
    // button does not draw keeps that colour, and itemState carries ODS_SELECTED for the pressed
    // case.
    COLORREF PaintedPixel(UINT itemState, int x, int y) {
        CClientDC screen(nullptr);
        CBitmap canvas; // deleted after the memory context has deselected it
        canvas.CreateCompatibleBitmap(&screen, 100, 100);
        CCompatibleDC memory(&screen);
        memory.SelectObject(&canvas);
        const RECT all{0, 0, 100, 100};
        CBrush background(kBackground);
        memory.FillRect(&all, &background);
        DRAWITEMSTRUCT item{};
        item.CtlType = ODT_BUTTON;
        item.CtlID = kButtonId;
        item.itemAction = ODA_DRAWENTIRE;
        item.itemState = itemState;
        item.hwndItem = button_.m_hWnd;
        item.hDC = memory;
        button_.DrawItem(&item);
        return memory.GetPixel(x, y);
    }

    // Declared before the windows, so GDI+ starts before them and is shut down only after they are
    // destroyed.
    GdiplusSession gdiplus_;
    ButtonParent parent_;
    PngButton button_;
};

// The even strip is 80 columns wide and the odd one 83; both give frames 20 wide, and the button
// keeps its top-left corner.
TEST_F(PngButtonTest, TakesTheSizeOfOneFrameKeepingItsCorner) {
    struct SizeCase {
        const wchar_t* name;
        int frameWidth, height, extra;
    };
    const SizeCase cases[] = {{L"strip-even.png", 20, 30, 0}, {L"strip-odd.png", 20, 30, 3}};
    for (const SizeCase& c : cases) {
        SCOPED_TRACE(c.extra);
        button_.LoadPngImage(WriteStrip(c.name, c.frameWidth, c.height, c.extra).c_str());
        EXPECT_EQ(ButtonRect(), CRect(30, 40, 30 + c.frameWidth, 40 + c.height));
        EXPECT_EQ(button_.FrameWidth(), c.frameWidth);
    }
}

// While hovered, ODS_SELECTED still shows the pressed frame, so pressed wins over hover.
TEST_F(PngButtonTest, ShowsTheFrameOfItsStatePressedWinningOverHover) {
    button_.LoadPngImage(WriteStrip(L"strip-states.png", 20, 30, 3).c_str());
    EXPECT_EQ(PaintedPixel(0, 10, 15), RGB(255, 0, 0)) << "normal: frame 0";
    button_.SendMessage(WM_MOUSEHOVER, 0, 0);
    ASSERT_TRUE(button_.Hovered());
    EXPECT_EQ(PaintedPixel(0, 10, 15), RGB(0, 255, 0)) << "hover: frame 1";
    EXPECT_EQ(PaintedPixel(ODS_SELECTED, 10, 15), RGB(0, 0, 255)) << "pressed: frame 2";
    button_.SendMessage(WM_MOUSELEAVE, 0, 0);
    EXPECT_FALSE(button_.Hovered());
    EXPECT_EQ(PaintedPixel(0, 10, 15), RGB(255, 0, 0)) << "after leaving: frame 0";
    // The frames of an odd strip start at 0, 20 and 40: the last frame's extra columns
    // never show.
    EXPECT_EQ(PaintedPixel(ODS_SELECTED, 19, 15), RGB(0, 0, 255));
}

// A load that fails shrinks the button to zero size at the same corner and drops the earlier
// strip, so nothing is painted in either state.
TEST_F(PngButtonTest, AMissingFileGivesAButtonOfNoSizeThatPaintsNothing) {
    button_.LoadPngImage(WriteStrip(L"strip-before-missing.png", 20, 30, 0).c_str());
    ASSERT_EQ(PaintedPixel(0, 10, 15), RGB(255, 0, 0));
    button_.LoadPngImage(L"C:\\no\\such\\strip.png");
    CRect rect = ButtonRect();
    EXPECT_EQ(rect.Width(), 0);
    EXPECT_EQ(rect.Height(), 0);
    EXPECT_EQ(rect.left, 30);
    EXPECT_EQ(rect.top, 40);
    EXPECT_EQ(PaintedPixel(0, 10, 15), kBackground) << "the earlier strip is gone";
    EXPECT_EQ(PaintedPixel(ODS_SELECTED, 10, 15), kBackground);
}

TEST_F(PngButtonTest, ASecondLoadReplacesTheStrip) {
    button_.LoadPngImage(WriteStrip(L"strip-first.png", 20, 30, 0).c_str());
    button_.LoadPngImage(WriteStrip(L"strip-second.png", 10, 12, 0).c_str());
    // The second strip's 10x12 frame sets the size, giving 30,40 to 40,52.
    EXPECT_EQ(ButtonRect(), CRect(30, 40, 40, 52));
}

TEST_F(PngButtonTest, ADoubleClickSendsTwoClicks) {
    button_.LoadPngImage(WriteStrip(L"strip-clicks.png", 20, 30, 0).c_str());
    LPARAM point = MAKELPARAM(5, 5);
    button_.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, point);
    button_.SendMessage(WM_LBUTTONUP, 0, point);
    // The double-click message is counted as a second press, so down/up followed by
    // double-click/up gives two clicks.
    button_.SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, point);
    button_.SendMessage(WM_LBUTTONUP, 0, point);
    EXPECT_EQ(parent_.clicks, 2);
}

} // namespace
