#include "screen/show_window_win32.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace student {
namespace {

constexpr wchar_t kShowClass[] = L"ClumaScreenShow";
constexpr wchar_t kShowTitle[] = L"The presenter's screen";

// The largest rectangle of the picture's aspect inside area, centred.
RECT Fitted(const RECT& area, int width, int height) {
    const int areaWidth = Width(area), areaHeight = Height(area);
    if (width <= 0 || height <= 0 || areaWidth <= 0 || areaHeight <= 0) {
        return area;
    }
    int fitWidth = areaWidth;
    int fitHeight = static_cast<int>(static_cast<long long>(height) * areaWidth / width);
    if (fitHeight > areaHeight) {
        fitHeight = areaHeight;
        fitWidth = static_cast<int>(static_cast<long long>(width) * areaHeight / height);
    }
    const int left = area.left + (areaWidth - fitWidth) / 2;
    const int top = area.top + (areaHeight - fitHeight) / 2;
    return {left, top, left + fitWidth, top + fitHeight};
}

} // namespace

bool ShowWindow::Prepare(HINSTANCE instance, std::string& error) {
    instance_ = instance;
    if (!class_.Register(instance, kShowClass, OwnedProcedure<ShowWindow>, nullptr)) {
        error = "cannot register the show's window class: " + platform::ErrorText(::GetLastError());
        return false;
    }
    return true;
}

void ShowWindow::Show(std::shared_ptr<const show::Picture> picture, bool inWindow) {
    picture_ = std::move(picture);
    if (window_ && inWindow != inWindow_) {
        window_.Close();
    }
    if (!window_ && !Make(inWindow)) {
        return; // made at the next picture
    }
    ::InvalidateRect(window_.Get(), nullptr, FALSE);
}

bool ShowWindow::Make(bool inWindow) {
    inWindow_ = inWindow;
    if (inWindow) {
        // Half the primary monitor's work area, centred: beside the student's own work.
        const RECT work = PrimaryWorkArea();
        const int width = Width(work) / 2, height = Height(work) / 2;
        window_ = OwnedWindow(::CreateWindowExW(0, kShowClass, kShowTitle, WS_OVERLAPPEDWINDOW,
                                                work.left + width / 2, work.top + height / 2, width,
                                                height, nullptr, nullptr, instance_, nullptr));
        if (window_) {
            ::ShowWindow(window_.Get(), SW_SHOWNOACTIVATE);
        }
        return static_cast<bool>(window_);
    }
    const RECT screen = VirtualScreen();
    window_ = OwnedWindow(::CreateWindowExW(
        WS_EX_TOPMOST | WS_EX_TOOLWINDOW, kShowClass, kShowTitle, WS_POPUP, screen.left, screen.top,
        Width(screen), Height(screen), nullptr, nullptr, instance_, nullptr));
    if (window_) {
        ::ShowWindow(window_.Get(), SW_SHOWNOACTIVATE);
    }
    return static_cast<bool>(window_);
}

void ShowWindow::Keep(HWND lock) {
    if (!FullScreen()) {
        return;
    }
    HWND show = window_.Get();
    if (::IsIconic(show)) {
        ::ShowWindow(show, SW_RESTORE);
    }
    const RECT screen = VirtualScreen();
    RECT now{};
    ::GetWindowRect(show, &now);
    // Beneath the lock when it is up (both are topmost; the lock wins), else over everything.
    ::SetWindowPos(show, lock != nullptr ? lock : HWND_TOPMOST, screen.left, screen.top,
                   Width(screen), Height(screen), SWP_SHOWWINDOW | SWP_NOACTIVATE);
    if (!::EqualRect(&screen, &now)) {
        ::InvalidateRect(show, nullptr, FALSE);
    }
}

void ShowWindow::Close() {
    window_.Close();
    picture_.reset();
}

LRESULT ShowWindow::OnMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_PAINT:
        Paint(window);
        return 0;
    case WM_ERASEBKGND:
        return 1; // WM_PAINT covers every pixel
    case WM_SIZE:
        ::InvalidateRect(window, nullptr, FALSE);
        break;
    case WM_CLOSE:
        return 0; // only the presenter ends the show
    case WM_SYSCOMMAND:
        if (!inWindow_) {
            switch (wParam & 0xFFF0) {
            case SC_CLOSE:
            case SC_MINIMIZE:
            case SC_MAXIMIZE:
            case SC_MOVE:
            case SC_SIZE:
            case SC_KEYMENU:
                return 0;
            default:
                break;
            }
        } else if ((wParam & 0xFFF0) == SC_CLOSE) {
            return 0;
        }
        break;
    case WM_DISPLAYCHANGE:
        Keep(nullptr);
        return 0;
    case WM_NCDESTROY:
        if (window_.Get() == window) {
            window_.Release();
        }
        break;
    default:
        break;
    }
    return ::DefWindowProcW(window, message, wParam, lParam);
}

// Full-screen, each monitor shows the whole picture fitted to it; in a window, the client area
// does. Black around the picture.
void ShowWindow::Paint(HWND window) {
    PaintScope paint(window);
    HDC dc = paint.Dc();
    RECT client{};
    ::GetClientRect(window, &client);
    std::vector<RECT> areas;
    if (inWindow_) {
        areas.push_back(client);
    } else {
        for (RECT monitor : MonitorRects()) {
            ::MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&monitor), 2);
            areas.push_back(monitor);
        }
    }
    HBRUSH black = static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH));
    const show::Picture* picture = picture_.get();
    if (picture == nullptr || picture->width <= 0 || picture->height <= 0 ||
        picture->pixels.size() != static_cast<std::size_t>(picture->width) * picture->height) {
        ::FillRect(dc, &client, black);
        return;
    }
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = picture->width;
    info.bmiHeader.biHeight = -picture->height; // rows top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    ::SetStretchBltMode(dc, HALFTONE);
    ::SetBrushOrgEx(dc, 0, 0, nullptr);
    // Black where no monitor shows the picture: between the pictures and the monitors' edges.
    platform::GdiObject<HRGN> uncovered(::CreateRectRgnIndirect(&client));
    for (const RECT& area : areas) {
        const RECT fit = Fitted(area, picture->width, picture->height);
        ::StretchDIBits(dc, fit.left, fit.top, Width(fit), Height(fit), 0, 0, picture->width,
                        picture->height, picture->pixels.data(), &info, DIB_RGB_COLORS, SRCCOPY);
        platform::GdiObject<HRGN> shown(::CreateRectRgnIndirect(&fit));
        if (uncovered && shown) {
            ::CombineRgn(uncovered.Get(), uncovered.Get(), shown.Get(), RGN_DIFF);
        }
    }
    if (uncovered) {
        ::FillRgn(dc, uncovered.Get(), black);
    }
}

} // namespace student
