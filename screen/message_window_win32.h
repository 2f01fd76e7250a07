// The presenter's message as a window of the student's screen: "Message from the presenter",
// the text and an OK button, at the system's dpi, centred on the primary monitor. Lives on the
// student windows' thread; a new message replaces the one open.
#pragma once

#include "platform/owners_win32.h"
#include "screen/window_kit_win32.h"

#include <atomic>
#include <cstdint>
#include <string>

#include <windows.h>

namespace student {

class MessageWindow {
public:
    // closed: where the number of the latest message the student closed is put.
    explicit MessageWindow(std::atomic<std::uint32_t>& closed) : closed_(closed) {}

    // Registers the window's class and makes its font; false with error set when it cannot.
    bool Prepare(HINSTANCE instance, std::string& error);

    // Shows message number with text; lock: the lock's window when it is up (the message then
    // waits just beneath it), else nullptr.
    void Show(std::uint32_t number, std::wstring text, HWND lock);
    // Brings an open message forward, beneath the lock if there is one.
    void BringForward(HWND lock);
    bool Open() const { return static_cast<bool>(window_); }
    // Enter, Esc and Tab in the message as in a dialog: true when the message was its.
    bool TakeDialogMessage(MSG& message);

    LRESULT OnMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

private:
    bool Make();
    int Scaled(int pixels) const;
    RECT TextArea(HWND window) const;
    void Paint(HWND window);

    ThreadBinding<MessageWindow> binding_{this};
    std::atomic<std::uint32_t>& closed_;
    HINSTANCE instance_ = nullptr;
    UINT dpi_ = 96;
    RegisteredClass class_;
    platform::GdiObject<HFONT> font_;
    std::wstring text_;
    std::uint32_t number_ = 0; // the latest message shown
    OwnedWindow window_;
    HWND okButton_ = nullptr; // a child of the message's window, which destroys it
};

} // namespace student
