// What keeps the student's keys and clicks from every program while the lock is up: low-level
// keyboard and mouse hooks of the student windows' thread, and BlockInput.
//
// Neither stays by itself. Windows removes a low-level hook silently, and tells nobody, when it
// once takes longer than LowLevelHooksTimeout to answer (at most 1 s since Windows 10 1709), as
// a busy PC may make it; Ctrl+Alt+Del lifts BlockInput. So Hold() is called at every tick of the
// lock: it sets new hooks, then takes the ones before off (so that there is no moment without),
// and asks for BlockInput again.
#pragma once

#include "platform/owners_win32.h"

#include <windows.h>

namespace student {

struct HookReleaser {
    bool operator()(HHOOK hook) const { return ::UnhookWindowsHookEx(hook) != 0; }
};
using OwnedHook = platform::Owner<HHOOK, nullptr, HookReleaser>;

class InputHold {
public:
    explicit InputHold(HINSTANCE instance) : instance_(instance) {}
    ~InputHold() { Release(); }
    InputHold(const InputHold&) = delete;
    InputHold& operator=(const InputHold&) = delete;

    // Holds the input, or holds it anew. On the thread that pumps the student windows'
    // messages: Windows calls a low-level hook through the queue of the thread that set it.
    void Hold();
    // Gives the input back.
    void Release();

    // The keyboard hook this process set last, nullptr when none: what a test takes away, as
    // Windows takes a slow hook away, to see it back within a tick.
    static HHOOK LatestKeyboardHook();

private:
    HINSTANCE instance_;
    OwnedHook keyboard_;
    OwnedHook mouse_;
    bool blocked_ = false; // BlockInput was granted at least once since Hold()
};

} // namespace student
