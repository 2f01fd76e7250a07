// Which console `ask` and ClumaAsk send to when the agent has left a state file in more than one
// place (the service's and the student's own on Linux): the one written last, whichever place
// it is in.
#include "node/ask_request.h"
#include "node/console_state.h"
#include "support/scratch_dir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using std::chrono::hours;

// What one place holds: a console remembered there, words that are no state, or nothing.
struct Place {
    enum class Holds { state, noState, nothing } holds;
    ConsoleState state;
    hours age; // how long before the ask the file was last written
};

Place Remembered(const char* console, const char* local, hours age) {
    return {Place::Holds::state, {console, local}, age};
}

Place Unreadable(hours age) {
    return {Place::Holds::noState, {}, age};
}

Place Missing() {
    return {Place::Holds::nothing, {}, hours(0)};
}

// Writes the place named name in dir and dates it.
void Make(const ScratchDir& dir, const std::string& name, const Place& place) {
    if (place.holds == Place::Holds::nothing) {
        return;
    }
    const std::string path = dir.Path(name);
    if (place.holds == Place::Holds::state) {
        std::string error;
        ASSERT_TRUE(WriteConsoleState(path, place.state, error)) << error;
    } else {
        dir.Write(name, "not a state\n");
    }
    const auto now = std::filesystem::file_time_type::clock::now();
    std::filesystem::last_write_time(path, now - place.age);
}

TEST(AskTarget, TheStateWrittenLastWinsWhicheverPlaceItIsIn) {
    const struct {
        const char* what;
        Place first;
        Place second;
        const char* console;
        const char* bind;
    } cases[] = {
        {"the newer in the first place", Remembered("127.0.0.21", "127.0.0.5", hours(0)),
         Remembered("127.0.0.22", "127.0.0.6", hours(3)), "127.0.0.21", "127.0.0.5"},
        {"the newer in the second place", Remembered("127.0.0.21", "127.0.0.5", hours(3)),
         Remembered("127.0.0.22", "127.0.0.6", hours(0)), "127.0.0.22", "127.0.0.6"},
        {"a day apart", Remembered("127.0.0.21", "127.0.0.5", hours(26)),
         Remembered("127.0.0.22", "127.0.0.6", hours(2)), "127.0.0.22", "127.0.0.6"},
        {"the newer file holds no state", Remembered("127.0.0.21", "127.0.0.5", hours(3)),
         Unreadable(hours(0)), "127.0.0.21", "127.0.0.5"},
        {"the first place has no file", Missing(), Remembered("127.0.0.22", "127.0.0.6", hours(3)),
         "127.0.0.22", "127.0.0.6"},
        {"neither holds a state", Unreadable(hours(1)), Missing(), "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir dir;
        const std::vector<std::string> places = {dir.Path("first"), dir.Path("second")};
        Make(dir, "first", c.first);
        Make(dir, "second", c.second);
        AskRequest request;
        EXPECT_EQ(ResolveAskTargetFrom("", "", places, request), c.console[0] != '\0');
        EXPECT_EQ(request.console, c.console);
        EXPECT_EQ(request.bind, c.bind) << "sent from the address the chosen console knows";
    }
}

} // namespace
