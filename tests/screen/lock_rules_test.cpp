// What the lock decides: what the student windows' queue keeps and in which order, what to do
// about the input desktop, and how long the launcher waits before it starts an ended server.
#include "screen/input_desktop_rule.h"
#include "screen/restart_pace.h"
#include "screen/student_requests.h"

#include <gtest/gtest.h>

namespace {

using Kind = StudentRequest::Kind;

TEST(StudentRequests, KeepTheLatestOfEachKindInOneOrderAndWakeOncePerTake) {
    struct Case {
        const char* what;
        std::vector<StudentRequest> put;
        std::vector<bool> wakes;
        std::vector<StudentRequest> taken;
    };
    const StudentRequest lockA{Kind::lock, "A", 0}, lockB{Kind::lock, "B", 0};
    const StudentRequest unlock{Kind::unlock, "", 0}, end{Kind::end, "", 0};
    const StudentRequest first{Kind::message, "first", 1}, second{Kind::message, "second", 2};
    const Case cases[] = {
        {"nothing", {}, {}, {}},
        {"a lock", {lockA}, {true}, {lockA}},
        {"a later line replaces the earlier", {lockA, lockB}, {true, false}, {lockB}},
        {"an unlock replaces the lock", {lockA, unlock}, {true, false}, {unlock}},
        {"a lock after the unlock", {unlock, lockB}, {true, false}, {lockB}},
        {"the newest message", {first, second}, {true, false}, {second}},
        {"the lock's state before the message", {second, lockA}, {true, false}, {lockA, second}},
        {"the end last", {end, first}, {true, false}, {end}},
        {"the end after the rest", {lockA, first, end}, {true, false, false}, {lockA, first, end}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StudentRequests requests;
        std::vector<bool> wakes;
        for (const StudentRequest& request : c.put) {
            wakes.push_back(requests.Put(request));
        }
        EXPECT_EQ(wakes, c.wakes);
        EXPECT_EQ(requests.Take(), c.taken);
        EXPECT_TRUE(requests.Take().empty()) << "taken twice";
    }
    // A take, or a wake-up that could not be posted, lets the next request wake the thread.
    StudentRequests requests;
    EXPECT_TRUE(requests.Put(lockA));
    requests.WakeLost();
    EXPECT_TRUE(requests.Put(lockB));
    EXPECT_EQ(requests.Take(), std::vector<StudentRequest>{lockB});
    EXPECT_TRUE(requests.Put(first));
    // Nothing is kept after the end.
    requests.Put(end);
    requests.Take();
    EXPECT_FALSE(requests.Put(lockA));
    EXPECT_TRUE(requests.Take().empty());
}

TEST(InputDesktopRule, WhileLockedAnyDesktopButTheDefaultAndWindowsOwnIsLeftAndSaid) {
    using Action = InputDesktopAction;
    struct Case {
        std::optional<std::string> name;
        bool locked;
        Action action;
    };
    const Case cases[] = {
        {"Default", true, Action::stay},        {"default", true, Action::stay},
        {"Winlogon", true, Action::stay},       {"WINLOGON", true, Action::stay},
        {"Screen-saver", true, Action::stay},   {"Students", true, Action::switchBack},
        {"Defaults", true, Action::switchBack}, {"Defaul", true, Action::switchBack},
        {"", true, Action::switchBack},         {std::nullopt, true, Action::switchBack},
        {"Students", false, Action::stay},      {std::nullopt, false, Action::stay},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.value_or("(unreadable)") + (c.locked ? " locked" : " unlocked"));
        EXPECT_EQ(ActOnInputDesktop(c.name, c.locked), c.action);
    }
    EXPECT_FALSE(StudentSwitchedDesktops(Action::stay, false));
    EXPECT_FALSE(StudentSwitchedDesktops(Action::switchBack, true));
    EXPECT_TRUE(StudentSwitchedDesktops(Action::switchBack, false));
}

TEST(RestartPace, QuickEndsDoubleThePauseUpToThirtySecondsSaidOncePerStep) {
    using std::chrono::milliseconds;
    struct End {
        int ranMs;
        bool locked;
        int pauseMs;
        bool say;
    };
    const std::vector<End> ends = {
        {50, true, 200, true},      {50, true, 400, true},      {90, true, 800, true},
        {50, true, 1600, true},     {50, true, 3200, true},     {50, true, 6400, true},
        {50, true, 12800, true},    {50, true, 25600, true},    {50, true, 30000, true},
        {50, true, 30000, false},   {9999, true, 30000, false}, // still a quick end
        {10000, true, 200, true},   {50, true, 400, true},      // a run that lasted
        {60000, false, 2000, true}, {60000, false, 2000, true}, {50, false, 4000, true},
        {50, false, 8000, true},    {50, true, 1600, true},     {50, false, 30000, true},
        {50, false, 30000, false},
    };
    RestartPace pace;
    for (std::size_t i = 0; i < ends.size(); ++i) {
        SCOPED_TRACE(i);
        const RestartPace::Next next = pace.AfterEnd(milliseconds(ends[i].ranMs), ends[i].locked);
        EXPECT_EQ(next.pause, milliseconds(ends[i].pauseMs));
        EXPECT_EQ(next.say, ends[i].say);
    }
    const std::pair<int, const char*> texts[] = {
        {200, "0.2 s"}, {1600, "1.6 s"}, {2000, "2 s"}, {25600, "25.6 s"}, {30000, "30 s"}};
    for (auto [ms, text] : texts) {
        EXPECT_EQ(PauseText(milliseconds(ms)), text);
    }
}

} // namespace
