// A window for the screen server's end-to-end test: four coloured quarters above a button, at
// a fixed place on the screen. Says "ready L T R B" (the quarters' area on the screen) and
// "button L T R B" once shown, and "pressed" each time the button is clicked.
// With the argument "dashes", a white window over the whole screen instead, and the places of
// black dashes one pixel high: one in each band of 32 rows of the screen, each a row lower
// within its band than the one above it and in a column of 32 pixels of its own, so that no two
// lie on the same row of their bands. Says "dash X Y WIDTH" for each, then "ready L T R B" once
// shown; draws the dashes when a line comes on its standard input, then says "drawn".
#include "platform/owners_win32.h"

#include <cstdio>
#include <cstring>
#include <thread>

#include <windows.h>

namespace {

constexpr int kButtonId = 100;
constexpr COLORREF kQuarters[4] = {RGB(220, 20, 60), RGB(30, 144, 255), RGB(50, 205, 50),
                                   RGB(255, 215, 0)};
constexpr int kQuarter = 80;
constexpr int kBand = 32;      // rows of a band, and the columns each dash has to itself
constexpr int kDashWidth = 16; // in the middle of its columns
constexpr UINT kDrawDashes = WM_APP;
bool dashes = false;
bool dashesDrawn = false;

// The i-th dash's place on the screen (and in the window, which covers it from its corner).
RECT Dash(int i) {
    const int x = i * kBand + (kBand - kDashWidth) / 2, y = i * kBand + i % kBand;
    return RECT{x, y, x + kDashWidth, y + 1};
}

int DashCount() {
    int count = 0;
    while (Dash(count).bottom <= ::GetSystemMetrics(SM_CYSCREEN) &&
           Dash(count).right <= ::GetSystemMetrics(SM_CXSCREEN) && count < kBand) {
        ++count;
    }
    return count;
}

void PaintDashes(HDC dc, const RECT& all) {
    ::FillRect(dc, &all, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
    for (int i = 0; dashesDrawn && i < DashCount(); ++i) {
        RECT dash = Dash(i);
        ::FillRect(dc, &dash, static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH)));
    }
}

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT paint;
        HDC dc = ::BeginPaint(window, &paint);
        if (dashes) {
            RECT all;
            ::GetClientRect(window, &all);
            PaintDashes(dc, all);
            ::EndPaint(window, &paint);
            return 0;
        }
        for (int i = 0; i < 4; ++i) {
            RECT quarter{(i % 2) * kQuarter, (i / 2) * kQuarter, (i % 2 + 1) * kQuarter,
                         (i / 2 + 1) * kQuarter};
            platform::GdiObject<HBRUSH> brush(::CreateSolidBrush(kQuarters[i]));
            ::FillRect(dc, &quarter, brush.Get());
        }
        ::EndPaint(window, &paint);
        return 0;
    }
    case kDrawDashes:
        dashesDrawn = true;
        ::InvalidateRect(window, nullptr, FALSE);
        ::UpdateWindow(window);
        std::printf("drawn\n");
        std::fflush(stdout);
        return 0;
    case WM_COMMAND:
        if (LOWORD(wParam) == kButtonId) {
            std::printf("pressed\n");
            std::fflush(stdout);
        }
        return 0;
    case WM_DESTROY:
        ::PostQuitMessage(0);
        return 0;
    default:
        return ::DefWindowProcA(window, message, wParam, lParam);
    }
}

void Say(const char* what, HWND window) {
    RECT rect;
    ::GetWindowRect(window, &rect);
    std::printf("%s %ld %ld %ld %ld\n", what, rect.left, rect.top, rect.right, rect.bottom);
}

} // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int) {
    dashes = std::strcmp(commandLine, "dashes") == 0;
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = WindowProc;
    windowClass.hInstance = instance;
    windowClass.hCursor = ::LoadCursor(nullptr, IDC_ARROW);
    windowClass.lpszClassName = "ClumaPatternWindow";
    ::RegisterClassA(&windowClass);
    if (dashes) {
        const int width = ::GetSystemMetrics(SM_CXSCREEN), height = ::GetSystemMetrics(SM_CYSCREEN);
        HWND window = ::CreateWindowExA(WS_EX_TOPMOST, "ClumaPatternWindow", "Dashes", WS_POPUP, 0,
                                        0, width, height, nullptr, nullptr, instance, nullptr);
        ::ShowWindow(window, SW_SHOW);
        ::UpdateWindow(window);
        for (int i = 0; i < DashCount(); ++i) {
            RECT dash = Dash(i);
            std::printf("dash %ld %ld %ld\n", dash.left, dash.top, dash.right - dash.left);
        }
        Say("ready", window);
        std::fflush(stdout);
        std::thread([window] {
            char line[64];
            if (std::fgets(line, sizeof line, stdin) != nullptr) {
                ::PostMessageA(window, kDrawDashes, 0, 0);
            }
        }).detach();
        MSG message;
        while (::GetMessageA(&message, nullptr, 0, 0) > 0) {
            ::DispatchMessageA(&message);
        }
        return 0;
    }
    HWND window =
        ::CreateWindowExA(WS_EX_TOPMOST, "ClumaPatternWindow", "Pattern", WS_POPUP, 200, 150,
                          2 * kQuarter, 2 * kQuarter + 40, nullptr, nullptr, instance, nullptr);
    HWND button = ::CreateWindowA("BUTTON", "Press", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 0,
                                  2 * kQuarter, 2 * kQuarter, 40, window,
                                  reinterpret_cast<HMENU>(kButtonId), instance, nullptr);
    ::ShowWindow(window, SW_SHOW);
    ::UpdateWindow(window);
    RECT area{0, 0, 2 * kQuarter, 2 * kQuarter};
    ::MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&area), 2);
    std::printf("ready %ld %ld %ld %ld\n", area.left, area.top, area.right, area.bottom);
    Say("button", button);
    std::fflush(stdout);
    MSG message;
    while (::GetMessageA(&message, nullptr, 0, 0) > 0) {
        ::TranslateMessage(&message);
        ::DispatchMessageA(&message);
    }
    return 0;
}
