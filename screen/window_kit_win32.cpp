/*
 * Implements the helpers the windows share. A class registration is undone only by the object that
 * made it, and a timer is killed with its owner. Queries give the virtual screen, each monitor's
 * rectangle, the primary work area and the system dpi, each with a fallback where Windows may not
 * answer.
 */
#include "screen/window_kit_win32.h"

#include <algorithm>
#include <climits>

namespace student {

RegisteredClass::~RegisteredClass() {
    if (ours_) {
        ::UnregisterClassW(name_, instance_);
    }
}

bool RegisteredClass::Register(HINSTANCE instance, const wchar_t* name, WNDPROC procedure,
                               HBRUSH background) {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = instance;
    windowClass.hCursor = ::LoadCursor(nullptr, IDC_ARROW);
    windowClass.hbrBackground = background;
    windowClass.lpszClassName = name;
    if (::RegisterClassExW(&windowClass) != 0) {
        ours_ = true;
        instance_ = instance;
        name_ = name;
        return true;
    }
    // A class that is already registered counts as success, but ours_ stays false, so the
    // destructor leaves it registered.
    return ::GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

// SetTimer returns 0 on failure; id_ then stays 0 and the destructor kills nothing.
WindowTimer::WindowTimer(HWND window, UINT_PTR id, UINT milliseconds)
    : window_(window), id_(::SetTimer(window, id, milliseconds, nullptr)) {}

WindowTimer::~WindowTimer() {
    if (id_ != 0) {
        ::KillTimer(window_, id_);
    }
}

RECT VirtualScreen() {
    const int left = ::GetSystemMetrics(SM_XVIRTUALSCREEN);
    const int top = ::GetSystemMetrics(SM_YVIRTUALSCREEN);
    // Right and bottom are the origin plus the size: a virtual screen at left -1920 with width
    // 3840 ends at right 1920.
    return {left, top, left + ::GetSystemMetrics(SM_CXVIRTUALSCREEN),
            top + ::GetSystemMetrics(SM_CYVIRTUALSCREEN)};
}

namespace {

BOOL CALLBACK AddMonitor(HMONITOR monitor, HDC, LPRECT, LPARAM rects) {
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (::GetMonitorInfoW(monitor, &info)) {
        reinterpret_cast<std::vector<RECT>*>(rects)->push_back(info.rcMonitor);
    }
    // Returning TRUE keeps the enumeration going; a monitor whose information cannot be read is
    // left out.
    return TRUE;
}

} // namespace

// Asked without a device context, since with one Windows gives only the part inside the area
// being repainted, and the padlock's size and place come from the whole monitor.
std::vector<RECT> MonitorRects() {
    std::vector<RECT> rects;
    ::EnumDisplayMonitors(nullptr, nullptr, AddMonitor, reinterpret_cast<LPARAM>(&rects));
    return rects;
}

RECT PrimaryWorkArea() {
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (!::GetMonitorInfoW(::MonitorFromPoint({0, 0}, MONITOR_DEFAULTTOPRIMARY), &info)) {
        // When the primary monitor cannot be asked, the primary screen's whole size stands in,
        // taskbar included.
        return {0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
    }
    return info.rcWork;
}

// GetDpiForSystem from Windows 10 1607 on; before it, the screen's LOGPIXELSY, which is the
// same thing there.
UINT SystemDpi() {
    using GetDpiForSystemFunction = UINT(WINAPI*)();
    // Looked up at run time, so the program still loads where user32 lacks the function.
    auto getDpi = reinterpret_cast<GetDpiForSystemFunction>(reinterpret_cast<void (*)()>(
        ::GetProcAddress(::GetModuleHandleW(L"user32.dll"), "GetDpiForSystem")));
    if (getDpi != nullptr) {
        return getDpi();
    }
    platform::ScreenDc screen(::GetDC(nullptr));
    const int dpi = screen ? ::GetDeviceCaps(screen.Get(), LOGPIXELSY) : 0;
    // Falls back to 96 when the screen's DC or its value cannot be had.
    return dpi > 0 ? static_cast<UINT>(dpi) : 96;
}

} // namespace student
