// Whether this PC is locked, with which line, and when the lock ends by itself: a console that
// crashed or left the room must never leave the PCs locked, so a lock ends once no proven
// console has been connected for five minutes. A lock carried over a restart of the server
// counts its five minutes from the restart.
#pragma once

#include <chrono>
#include <optional>
#include <string>

class LockKeeper {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::minutes kUnwatchedEnd{5};

    // carried: the line of a lock that was on when the server last ran, if one was.
    LockKeeper(std::optional<std::string> carried, Clock::time_point now);

    void Lock(std::string line, Clock::time_point now);
    void Unlock();
    // Called at every turn a proven console is connected (the wall's connection counts).
    void ConsoleConnected(Clock::time_point now);
    // True, once, when the lock has just ended because no console was connected for too long.
    bool EndIfUnwatched(Clock::time_point now);

    bool Locked() const { return line_.has_value(); }
    // The line of the lock on; nullopt when unlocked.
    const std::optional<std::string>& Line() const { return line_; }

private:
    std::optional<std::string> line_;
    Clock::time_point lastWatched_;
};
