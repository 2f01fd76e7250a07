// How long the launcher service waits before it starts an ended screen server again, and when
// it says so in the log. A locked screen wants its server back at once (the lock is on again
// within a second of its end), an unlocked one soon enough for the console's next look; but a
// server that ends at once, again and again (another program holds its port, say), must not be
// started five times a second for ever, nor fill the log: each quick end doubles the pause, up
// to kLongest, and the log has one line per step of it. A run that lasted starts it afresh.
#pragma once

#include <chrono>
#include <string>

class RestartPace {
public:
    using Milliseconds = std::chrono::milliseconds;
    static constexpr Milliseconds kFirstLocked{200};
    static constexpr Milliseconds kFirstUnlocked{2000};
    static constexpr Milliseconds kLongest{30000};
    // A run at least this long was no quick end.
    static constexpr Milliseconds kLasted{10000};

    struct Next {
        Milliseconds pause;
        bool say; // a new step: the log says this end and the pause
    };

    // After a server that ran this long ended; locked: whether the lock's record says locked.
    Next AfterEnd(Milliseconds ran, bool locked);

private:
    int step_ = 0;
    Milliseconds said_{0}; // the pause the log last gave; 0: none since a run that lasted
};

// A pause in the log's words: "0.2 s", "1.6 s", "30 s".
std::string PauseText(std::chrono::milliseconds pause);
