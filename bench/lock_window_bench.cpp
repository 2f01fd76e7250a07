// The lock on a Windows PC's screen: TRIES times, from the serving thread's hand-over
// (StudentWindows::Lock) until the lock's window is shown over the whole screen with its
// picture painted, and the same for the unlock until it is gone. Run under Wine here, where
// the input hooks are set but no input is blocked (BlockInput is a stub).
//   lock_window_bench [TRIES]      (20 unless given)
#include "screen/student_windows_win32.h"

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr const wchar_t* kLockClass = L"ClumaScreenLock";

// The lock's window, once it is shown and has painted (nothing left to paint).
bool LockShown() {
    HWND lock = ::FindWindowW(kLockClass, nullptr);
    if (lock == nullptr || !::IsWindowVisible(lock)) {
        return false;
    }
    RECT dirty{};
    return !::GetUpdateRect(lock, &dirty, FALSE);
}

double Wait(bool (*done)()) {
    const auto start = std::chrono::steady_clock::now();
    while (!done()) {
        if (std::chrono::steady_clock::now() - start > std::chrono::seconds(10)) {
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

} // namespace

int main(int argc, char** argv) {
    const int tries = argc > 1 ? std::atoi(argv[1]) : 20;
    StudentWindows student;
    std::string error;
    if (!student.Ready(error) || tries <= 0) {
        std::fprintf(stderr, "lock_window_bench: %s\n", error.c_str());
        return 1;
    }
    std::vector<double> shown, gone;
    for (int t = 0; t < tries; ++t) {
        student.Lock("Eyes to the front, please.");
        shown.push_back(Wait(LockShown));
        student.Unlock();
        gone.push_back(Wait([] { return ::FindWindowW(kLockClass, nullptr) == nullptr; }));
        if (shown.back() < 0 || gone.back() < 0) {
            std::fprintf(stderr, "lock_window_bench: the lock did not come or go in 10 s\n");
            return 1;
        }
    }
    for (auto* times : {&shown, &gone}) {
        std::sort(times->begin(), times->end());
    }
    const auto p95 = [](const std::vector<double>& v) {
        return v[std::min(v.size() - 1, static_cast<std::size_t>(0.95 * v.size()))];
    };
    std::printf("lock window (%d tries) | shown and painted: median %.1f ms, 95th percentile "
                "%.1f ms | gone: median %.1f ms\n",
                tries, shown[shown.size() / 2], p95(shown), gone[gone.size() / 2]);
    return 0;
}
