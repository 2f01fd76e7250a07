// What the agent does on this PC for a console that proved itself: switch it off, restart it,
// log its student off, and open a web page in the student's browser as the student. One small
// interface, so that tests observe the calls; the system's own (pc_actions_win32.cpp,
// pc_actions_posix.cpp) makes them.
#pragma once

#include "room/agent_requests.h"

#include <atomic>
#include <iosfwd>
#include <memory>
#include <string>

class PcActions {
public:
    virtual ~PcActions() = default;
    // Why action cannot be done on this PC (it is checked before a count-down starts, so that
    // the console hears it at once); empty when it can.
    virtual std::string PowerRefusal(PowerAction action) = 0;
    // Tells the student that action follows in seconds (more than 0), so that work can be saved;
    // false with why when the notice could not be shown (the action follows all the same).
    virtual bool ShowNotice(PowerAction action, int seconds, std::string& why) = 0;
    // Does it now; false with why when the system refused.
    virtual bool Power(PowerAction action, std::string& why) = 0;
    // Opens address (a web address) in the logged-on student's default browser, as the
    // student; false with why, within kOpenAnswerMs, or within a tenth of a second of stop
    // (the agent is stopping).
    virtual bool Open(const std::string& address, const std::atomic<bool>& stop,
                      std::string& why) = 0;
};

// The system's own calls (in the program, beside its service entry). With a record file
// (powerRecord not empty: a test aid, never given by the service), the notice and the shutdown
// calls are written to it, one line each with their flags, instead of being made; logging off and
// opening a page, which the screen server's service does, are asked of it either way, and the
// record gets "pipe: REQUEST -> ANSWER" for each.
std::unique_ptr<PcActions> MakeSystemPcActions(const std::string& powerRecord);

// `cluma-agent open ADDRESS`, which the agent starts in the student's session as the student:
// opens the address with the system's handler for web addresses. Returns the exit code (0: it
// opened; otherwise the system's error code).
int OpenWebAddressHere(const std::string& address, std::ostream& err);

// The words of the student's notice: "This PC will shut down in 60 seconds. Please save your
// work now."
std::string PowerNoticeText(PowerAction action, int seconds);
inline constexpr const char* kPowerNoticeTitle = "ClumaDeck";
