// The small owners and helpers that the student screen's windows share (the lock's, the
// message's, the hidden control window): a window and a window class that go with their owner,
// a timer, painting scopes, and where the monitors are. Used on the windows' thread alone.
#pragma once

#include "platform/owners_win32.h"

#include <string>
#include <vector>

#include <windows.h>

namespace student {

struct WindowReleaser {
    bool operator()(HWND window) const { return ::DestroyWindow(window) != 0; }
};
// A window this thread made; only the thread that made a window may destroy it.
using OwnedWindow = platform::Owner<HWND, nullptr, WindowReleaser>;

// A window class this thread registered, unregistered when it goes. A class that another
// thread of this process registered first is used as it is (same procedure) and left to it.
class RegisteredClass {
public:
    RegisteredClass() = default;
    ~RegisteredClass();
    RegisteredClass(const RegisteredClass&) = delete;
    RegisteredClass& operator=(const RegisteredClass&) = delete;

    bool Register(HINSTANCE instance, const wchar_t* name, WNDPROC procedure, HBRUSH background);

private:
    bool ours_ = false;
    HINSTANCE instance_ = nullptr;
    const wchar_t* name_ = nullptr;
};

// A timer of a window, killed when it goes.
class WindowTimer {
public:
    WindowTimer(HWND window, UINT_PTR id, UINT milliseconds);
    ~WindowTimer();
    WindowTimer(const WindowTimer&) = delete;
    WindowTimer& operator=(const WindowTimer&) = delete;

private:
    HWND window_;
    UINT_PTR id_;
};

class PaintScope {
public:
    explicit PaintScope(HWND window) : window_(window), dc_(::BeginPaint(window, &paint_)) {}
    ~PaintScope() { ::EndPaint(window_, &paint_); }
    PaintScope(const PaintScope&) = delete;
    PaintScope& operator=(const PaintScope&) = delete;
    HDC Dc() const { return dc_; }

private:
    HWND window_;
    PAINTSTRUCT paint_{};
    HDC dc_;
};

// Selects a GDI object into a device context and the previous one back when it goes, so that
// the object may be deleted afterwards.
class Selection {
public:
    Selection(HDC dc, HGDIOBJ object) : dc_(dc), old_(::SelectObject(dc, object)) {}
    ~Selection() { ::SelectObject(dc_, old_); }
    Selection(const Selection&) = delete;
    Selection& operator=(const Selection&) = delete;

private:
    HDC dc_;
    HGDIOBJ old_;
};

// The object of this thread that the windows of a class hand their messages to. Kept by the
// thread, not in the window: a window's own data (SetWindowLongPtr) may be rewritten by another
// program of the session, a thread's variable may not. Each class has one such object per
// thread; it binds itself for its lifetime, as its first member, so that its windows (destroyed
// with its later members) still reach it.
template <class Owner> inline thread_local Owner* threadOwner = nullptr;

template <class Owner> class ThreadBinding {
public:
    explicit ThreadBinding(Owner* owner) { threadOwner<Owner> = owner; }
    ~ThreadBinding() { threadOwner<Owner> = nullptr; }
    ThreadBinding(const ThreadBinding&) = delete;
    ThreadBinding& operator=(const ThreadBinding&) = delete;
};

// The window procedure of a class whose messages go to Owner::OnMessage of this thread's Owner.
template <class Owner>
LRESULT CALLBACK OwnedProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept {
    Owner* owner = threadOwner<Owner>;
    if (owner == nullptr) {
        return ::DefWindowProcW(window, message, wParam, lParam);
    }
    return owner->OnMessage(window, message, wParam, lParam);
}

using platform::Utf16;

inline int Width(const RECT& rect) {
    return rect.right - rect.left;
}
inline int Height(const RECT& rect) {
    return rect.bottom - rect.top;
}

// The bounds of all monitors together, in screen coordinates (left and top may be negative).
RECT VirtualScreen();
// Each monitor's whole rectangle in screen coordinates.
std::vector<RECT> MonitorRects();
RECT PrimaryWorkArea();
// The system's dpi.
UINT SystemDpi();

} // namespace student
