#include "screen/restart_pace.h"

#include <algorithm>

RestartPace::Next RestartPace::AfterEnd(Milliseconds ran, bool locked) {
    if (ran >= kLasted) {
        step_ = 0;
        said_ = Milliseconds{0};
    }
    Milliseconds pause = locked ? kFirstLocked : kFirstUnlocked;
    for (int i = 0; i < step_ && pause < kLongest; ++i) {
        pause *= 2;
    }
    pause = std::min(pause, kLongest);
    if (pause < kLongest) {
        ++step_;
    }
    const bool say = pause != said_;
    said_ = pause;
    return {pause, say};
}

std::string PauseText(std::chrono::milliseconds pause) {
    const long long tenths = (pause.count() + 50) / 100;
    std::string text = std::to_string(tenths / 10);
    if (tenths % 10 != 0) {
        text += "." + std::to_string(tenths % 10);
    }
    return text + " s";
}
