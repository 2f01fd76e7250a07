// The console's shown screen on the student's screen: over every monitor and every other window
// (beneath the lock, which wins), the picture scaled to fit each monitor with its aspect kept and
// black around; or, when the console asks for it, in a normal window the student may move,
// resize and work beside. It only shows; in full-screen the input is held by InputHold, as for
// the lock. Lives on the student windows' thread.
#pragma once

#include "screen/window_kit_win32.h"
#include "show/show_stream.h"

#include <memory>
#include <string>

#include <windows.h>

namespace student {

class ShowWindow {
public:
    bool Prepare(HINSTANCE instance, std::string& error);

    // Shows this picture (the same window while the show goes on; a change between full-screen
    // and a window makes it anew).
    void Show(std::shared_ptr<const show::Picture> picture, bool inWindow);
    // Puts a full-screen show back over every monitor, just beneath lock when it is up.
    void Keep(HWND lock);
    void Close();

    bool Up() const { return static_cast<bool>(window_); }
    bool FullScreen() const { return Up() && !inWindow_; }

    LRESULT OnMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

private:
    bool Make(bool inWindow);
    void Paint(HWND window);

    ThreadBinding<ShowWindow> binding_{this};
    HINSTANCE instance_ = nullptr;
    RegisteredClass class_;
    std::shared_ptr<const show::Picture> picture_;
    bool inWindow_ = false;
    OwnedWindow window_;
};

} // namespace student
