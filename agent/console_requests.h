// The answers to what a proven console asks after its hello (room/agent_requests.h): this
// PC's hardware address, a power action after the student's count-down, a web page opened.
// Shared by every keyed connection: at most kMaxPcActionsPerMinute power and open requests are
// carried out a minute, and one power action counts down at a time (a new one replaces it).
#pragma once

#include "agent/pc_actions.h"
#include "room/agent_requests.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

class ConsoleRequests {
public:
    using Clock = std::chrono::steady_clock;
    // log: a line for each action asked for and each that failed (called on any thread);
    // clock: the pace's clock (empty: the steady clock). The count-down always waits real time.
    ConsoleRequests(PcActions& actions, std::function<void(const std::string&)> log,
                    std::function<Clock::time_point()> clock = {});
    // A count-down still running is dropped: the agent is stopping.
    ~ConsoleRequests();
    ConsoleRequests(const ConsoleRequests&) = delete;
    ConsoleRequests& operator=(const ConsoleRequests&) = delete;

    // The answer to request, from the console at peer, which reached this PC at local; stop
    // set ends a wait for the student's session.
    std::string Answer(std::string_view request, const std::string& peer, const std::string& local,
                       const std::atomic<bool>& stop);

private:
    bool TakeTurn();
    std::string StartPower(PowerAction action, int seconds, const std::string& peer);
    void CountDown();

    PcActions& actions_;
    std::function<void(const std::string&)> log_;
    std::function<Clock::time_point()> clock_;
    std::mutex paceLock_;
    std::deque<Clock::time_point> carriedOut_; // within the last minute

    std::mutex powerLock_;
    std::condition_variable powerChanged_;
    bool pending_ = false;
    bool stopping_ = false;
    PowerAction action_ = PowerAction::shutdown;
    std::chrono::steady_clock::time_point due_;
    std::thread countdown_; // last: it uses the rest
};
