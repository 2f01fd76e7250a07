// The lock's window: over every monitor and every other window, the presenter's line beneath a
// padlock on each monitor. It only shows; the input is held by InputHold. Lives on the student
// windows' thread, which keeps it in place at every tick.
#pragma once

#include "platform/owners_win32.h"
#include "screen/window_kit_win32.h"

#include <string>

#include <windows.h>

namespace student {

class LockWindow {
public:
    // Registers the window's class; false with error set when it cannot.
    bool Prepare(HINSTANCE instance, std::string& error);

    // Shows the lock with this line, or changes the line of the lock shown.
    void Show(std::wstring line);
    // Puts the lock back as it should be: there, shown, over every other window, covering
    // every monitor as they are now. Each step is cheap when nothing changed.
    void Keep();
    void Close();

    bool Up() const { return up_; }
    HWND Handle() const { return window_.Get(); }

    LRESULT OnMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

private:
    bool Make();
    void Paint(HWND window);
    HBRUSH Brush() const;

    ThreadBinding<LockWindow> binding_{this};
    HINSTANCE instance_ = nullptr;
    RegisteredClass class_;
    platform::GdiObject<HBRUSH> brush_;
    bool up_ = false;
    std::wstring line_;
    OwnedWindow window_;
};

} // namespace student
