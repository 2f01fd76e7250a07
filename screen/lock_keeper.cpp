#include "screen/lock_keeper.h"

LockKeeper::LockKeeper(std::optional<std::string> carried, Clock::time_point now)
    : line_(std::move(carried)), lastWatched_(now) {}

void LockKeeper::Lock(std::string line, Clock::time_point now) {
    line_ = std::move(line);
    lastWatched_ = now;
}

void LockKeeper::Unlock() {
    line_.reset();
}

void LockKeeper::ConsoleConnected(Clock::time_point now) {
    lastWatched_ = now;
}

bool LockKeeper::EndIfUnwatched(Clock::time_point now) {
    if (!line_ || now - lastWatched_ < kUnwatchedEnd) {
        return false;
    }
    line_.reset();
    return true;
}
