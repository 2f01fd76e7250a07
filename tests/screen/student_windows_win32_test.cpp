// The lock and its control window, in this process, under Wine: the lock's keyboard hook taken
// away (as Windows takes away a hook that answered too slowly) is back within a tick, and
// messages that another program posts to the hidden control window are only wake-ups, whatever
// they carry. Whether a key gets through is read from the key's state once SendInput is done,
// which waits for the low-level hooks' answer; a tick is seen by the new hook it sets.
#include "screen/input_hold_win32.h"
#include "screen/student_windows_win32.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

void Press(WORD key, bool down) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = key;
    input.ki.dwFlags = down ? 0 : KEYEVENTF_KEYUP;
    ::SendInput(1, &input, sizeof input);
}

// F24, which no program here answers: pressed, seen or not, and released.
bool KeyGetsThrough() {
    Press(VK_F24, true);
    const bool through = (::GetAsyncKeyState(VK_F24) & 0x8000) != 0;
    Press(VK_F24, false);
    return through;
}

// Waits, up to bound, until keyGetsThrough answers wanted.
bool KeyComesTo(bool wanted, std::chrono::milliseconds bound) {
    const auto end = Clock::now() + bound;
    while (KeyGetsThrough() != wanted) {
        if (Clock::now() > end) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

HWND LockWindow() {
    return ::FindWindowW(L"ClumaScreenLock", nullptr);
}

TEST(StudentWindowsWin32, TheLocksHookTakenAwayIsBackWithinATick) {
    ASSERT_TRUE(KeyGetsThrough()) << "a key must get through before the lock";
    StudentWindows student;
    std::string error;
    ASSERT_TRUE(student.Ready(error)) << error;
    student.Lock("Pens down");
    ASSERT_TRUE(KeyComesTo(false, std::chrono::seconds(5))) << "the lock's hook never held";
    ASSERT_NE(LockWindow(), nullptr);

    // Taken away as Windows takes a slow hook: no word to its thread. A tick (250 ms) that set
    // a new hook in between would leave the test this one's handle already unhooked: then the
    // newer one is taken.
    HHOOK taken = student::InputHold::LatestKeyboardHook();
    while (!::UnhookWindowsHookEx(taken)) {
        HHOOK newer = student::InputHold::LatestKeyboardHook();
        ASSERT_NE(newer, taken) << "the lock's hook could not be taken away";
        taken = newer;
    }
    // The next tick (250 ms) sets a new hook: from then on the key is swallowed again.
    const auto end = Clock::now() + std::chrono::seconds(5);
    while (student::InputHold::LatestKeyboardHook() == taken && Clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_NE(student::InputHold::LatestKeyboardHook(), taken) << "no tick set a new hook";
    EXPECT_FALSE(KeyGetsThrough()) << "the key got through after the tick";

    student.Unlock();
    EXPECT_TRUE(KeyComesTo(true, std::chrono::seconds(5))) << "the unlock left the hook on";
    EXPECT_EQ(LockWindow(), nullptr);
}

std::atomic<int> trapped{0};
void CALLBACK Trap(HWND, UINT, UINT_PTR, DWORD) {
    ++trapped;
}

HWND ShowWindow() {
    return ::FindWindowW(L"ClumaScreenShow", nullptr);
}

// Whether upper is above lower among the top-level windows.
bool Above(HWND upper, HWND lower) {
    for (HWND next = ::GetWindow(upper, GW_HWNDNEXT); next != nullptr;
         next = ::GetWindow(next, GW_HWNDNEXT)) {
        if (next == lower) {
            return true;
        }
    }
    return false;
}

template <class Condition> bool Within(std::chrono::milliseconds bound, Condition condition) {
    const auto end = Clock::now() + bound;
    while (!condition()) {
        if (Clock::now() > end) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// A full-screen show holds the keys as the lock does; a lock given during it goes over it, and
// its unlock leaves the keys held while the show is up; the show's end gives them back. Shown
// in a window, nothing is held.
TEST(StudentWindowsWin32, AShowHoldsTheKeysUnderTheLockUntilItsEnd) {
    ASSERT_TRUE(KeyGetsThrough()) << "a key must get through before the show";
    StudentWindows student;
    std::string error;
    ASSERT_TRUE(student.Ready(error)) << error;
    auto picture = std::make_shared<show::Picture>(
        show::Picture{4, 2, std::vector<std::uint32_t>(8, 0x336699)});
    student.ShowPicture(picture, false);
    ASSERT_TRUE(KeyComesTo(false, std::chrono::seconds(5))) << "the show never held the keys";
    ASSERT_TRUE(Within(std::chrono::seconds(5), [] { return ShowWindow() != nullptr; }));
    student.Lock("Pens down");
    EXPECT_TRUE(Within(std::chrono::seconds(5), [] {
        return LockWindow() != nullptr && Above(LockWindow(), ShowWindow());
    })) << "the lock is not over the show";
    student.Unlock();
    ASSERT_TRUE(Within(std::chrono::seconds(5), [] { return LockWindow() == nullptr; }));
    EXPECT_FALSE(KeyGetsThrough()) << "the unlock gave the keys back during the show";
    student.EndShow();
    EXPECT_TRUE(KeyComesTo(true, std::chrono::seconds(5))) << "the show's end kept the keys";
    EXPECT_EQ(ShowWindow(), nullptr);
    student.ShowPicture(picture, true);
    ASSERT_TRUE(Within(std::chrono::seconds(5), [] { return ShowWindow() != nullptr; }));
    EXPECT_TRUE(KeyGetsThrough()) << "a show in a window held the keys";
}

TEST(StudentWindowsWin32, TheWindowsTakeNothingFromAPostedMessage) {
    StudentWindows student;
    std::string error;
    ASSERT_TRUE(student.Ready(error)) << error;
    HWND control = ::FindWindowExW(HWND_MESSAGE, nullptr, L"ClumaScreenControl", nullptr);
    ASSERT_NE(control, nullptr);
    // What a student's program could post: every request number the window ever took, with
    // pointers that lead nowhere, and a timer message naming a procedure to call.
    for (UINT message = WM_APP; message <= WM_APP + 8; ++message) {
        ASSERT_TRUE(::PostMessageW(control, message, 0x5A5A, 0x10));
    }
    ASSERT_TRUE(::PostMessageW(control, WM_TIMER, 1, reinterpret_cast<LPARAM>(&Trap)));
    // Requests from this process still come through, after all of those.
    student.ShowMessage("Save your work");
    HWND message = nullptr;
    for (auto end = Clock::now() + std::chrono::seconds(5);
         message == nullptr && Clock::now() < end;
         std::this_thread::sleep_for(std::chrono::milliseconds(20))) {
        message = ::FindWindowW(L"ClumaScreenMessage", L"Message from the presenter");
    }
    ASSERT_NE(message, nullptr) << "the message never showed";
    EXPECT_EQ(LockWindow(), nullptr) << "a posted message locked the screen";
    EXPECT_EQ(trapped.load(), 0) << "the posted timer's procedure was called";

    // A window's end posted as a message, which would have it forget a window still shown;
    // the lock asked after it is carried out after it.
    ASSERT_TRUE(::PostMessageW(message, WM_NCDESTROY, 0, 0));
    ASSERT_TRUE(::PostMessageW(control, WM_NCDESTROY, 0, 0));
    student.Lock("Pens down");
    for (auto end = Clock::now() + std::chrono::seconds(5);
         LockWindow() == nullptr && Clock::now() < end;
         std::this_thread::sleep_for(std::chrono::milliseconds(20))) {
    }
    ASSERT_NE(LockWindow(), nullptr) << "the lock never showed";
    EXPECT_TRUE(::IsWindow(message));
    EXPECT_TRUE(student.MessageOpen()) << "the message is shown but said closed";
}

} // namespace
