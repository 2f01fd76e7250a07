// The desktop of the session this program runs in, read with GDI and driven with SendInput:
// the primary monitor, in physical pixels (the program's manifest declares it DPI aware, so
// Windows scales none of what it reads or sends), of whichever desktop takes the input now
// (the serving thread follows it: screen/input_desktop_win32.h). Ctrl+Alt+Del it asks of the
// launcher service, through the event the service gave it.
#pragma once

#include "platform/owners_win32.h"
#include "screen/desktop.h"
#include "screen/input_desktop_win32.h"

#include <windows.h>

class GdiDesktop : public Desktop {
public:
    // secureAttention: the launcher's event, which this desktop only sets (nullptr: there is
    // none, this server was started by hand).
    explicit GdiDesktop(HANDLE secureAttention);
    ~GdiDesktop() override;
    GdiDesktop(const GdiDesktop&) = delete;
    GdiDesktop& operator=(const GdiDesktop&) = delete;

    FrameSize Size() override;
    bool Capture(std::uint32_t* pixels, FrameSize size, const ScreenRect& area) override;
    CursorShape Cursor() override;
    PointerPosition Pointer() override;
    void MovePointer(int x, int y, int buttons) override;
    void PressKey(std::uint32_t keysym, bool down) override;
    bool SecureAttention(std::string& error) override;

private:
    bool PrepareBitmap(FrameSize size);
    void FreeBitmap();

    platform::MemoryDc memory_;
    platform::GdiObject<HBITMAP> bitmap_;
    HGDIOBJ oldBitmap_ = nullptr;
    void* bits_ = nullptr;
    FrameSize bitmapSize_;
    HCURSOR shownCursor_ = nullptr;
    CursorShape cursor_;
    int buttons_ = 0;
    HANDLE secureAttention_;
    InputDesktopFollower inputDesktop_;
};
