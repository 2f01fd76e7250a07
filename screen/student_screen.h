// What the screen server does on the student's screen when the console says so: the lock (a
// picture over every monitor with the presenter's line, no key or click reaching a program) and
// the presenter's message. The Windows side shows them with windows of its own; the tests and
// the benchmarks with a record in memory. Called from the serving thread only.
#pragma once

#include <string>

class StudentScreen {
public:
    virtual ~StudentScreen() = default;
    // Shows the lock with this line (UTF-8), or changes the line of the lock shown.
    virtual void Lock(const std::string& line) = 0;
    virtual void Unlock() = 0;
    // Shows the presenter's message (UTF-8) until the student closes it; a new one replaces it.
    virtual void ShowMessage(const std::string& text) = 0;
    // Whether the student still has the message open.
    virtual bool MessageOpen() = 0;
    // Whether the student's input is on another desktop than the lock's, which the lock could
    // not switch back from (screen/input_desktop_rule.h); false while unlocked.
    virtual bool DesktopSwitched() { return false; }
};
