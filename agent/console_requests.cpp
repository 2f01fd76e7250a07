/*
 * Carries out what a proven console asks after its hello. Each request is parsed by
 * ParseAgentRequest: a hardware-address question is answered at once, while power and open
 * requests first take a turn from one shared one-minute window. A delayed power action is stored
 * under powerLock_ for the count-down thread, which the constructor starts and the destructor
 * stops and joins. A newer power request overwrites the stored one, and an immediate one clears
 * it.
 */
#include "agent/console_requests.h"

#include "platform/hardware_address.h"

namespace {

constexpr std::chrono::minutes kPacePeriod{1};

// Shutdown, and any value outside the listed cases, falls through to the text after the switch.
const char* Doing(PowerAction action) {
    switch (action) {
    case PowerAction::restart:
        return "restart this PC";
    case PowerAction::logoff:
        return "log the student off";
    case PowerAction::shutdown:
        break;
    }
    return "shut this PC down";
}

} // namespace

ConsoleRequests::ConsoleRequests(PcActions& actions, std::function<void(const std::string&)> log,
                                 std::function<Clock::time_point()> clock)
    : actions_(actions), log_(std::move(log)), clock_(std::move(clock)) {
    if (!clock_) {
        clock_ = [] { return Clock::now(); };
    }
    // Started last, once clock_ is set; the thread touches only the power fields and actions_.
    countdown_ = std::thread([this] { CountDown(); });
}

ConsoleRequests::~ConsoleRequests() {
    {
        std::lock_guard<std::mutex> hold(powerLock_);
        stopping_ = true;
        if (pending_) {
            // Logged under powerLock_, so pending_ and action_ cannot change between the check and
            // the message.
            log_("cluma-agent: did not " + std::string(Doing(action_)) +
                 ": the agent stopped during the count-down");
        }
    }
    powerChanged_.notify_all();
    countdown_.join();
}

// Whether one more power or open request may be carried out this minute; a true answer counts.
bool ConsoleRequests::TakeTurn() {
    std::lock_guard<std::mutex> hold(paceLock_);
    const Clock::time_point now = clock_();
    // Example: with turns taken at 0 s and 30 s and now at 61 s, the 0 s entry is dropped and the
    // 30 s one still counts. A refused call records nothing, so retrying does not lengthen the
    // wait.
    while (!carriedOut_.empty() && now - carriedOut_.front() >= kPacePeriod) {
        carriedOut_.pop_front();
    }
    if (carriedOut_.size() >= static_cast<std::size_t>(kMaxPcActionsPerMinute)) {
        return false;
    }
    carriedOut_.push_back(now);
    return true;
}

std::string ConsoleRequests::Answer(std::string_view request, const std::string& peer,
                                    const std::string& local, const std::atomic<bool>& stop) {
    const std::optional<AgentRequest> asked = ParseAgentRequest(request);
    if (!asked) {
        // An open request for anything but a web address is refused as such; the rest is
        // not this agent's.
        return request.substr(0, 5) == "open " ? "open refused" : "unknown request";
    }
    switch (asked->kind) {
    case AgentRequest::Kind::mac: {
        const auto address = platform::HardwareAddressOf(local);
        return address ? "mac " + HardwareAddressText(*address) : "mac none";
    }
    case AgentRequest::Kind::power:
        // Only power and open requests take a turn; a mac request is never paced.
        if (!TakeTurn()) {
            return "power cannot: too many requests, try again in a minute";
        }
        return StartPower(asked->power, asked->delaySeconds, peer);
    case AgentRequest::Kind::open:
        break;
    }
    if (!TakeTurn()) {
        return "open failed: too many requests, try again in a minute";
    }
    log_("cluma-agent: the console " + peer + " opens " + asked->address);
    std::string why;
    if (!actions_.Open(asked->address, stop, why)) {
        log_("cluma-agent: could not open " + asked->address + ": " + why);
        return "open failed: " + why;
    }
    return "open ok";
}

std::string ConsoleRequests::StartPower(PowerAction action, int seconds, const std::string& peer) {
    const std::string refusal = actions_.PowerRefusal(action);
    if (!refusal.empty()) {
        log_("cluma-agent: cannot " + std::string(Doing(action)) + " for the console " + peer +
             ": " + refusal);
        return "power cannot: " + refusal;
    }
    log_("cluma-agent: the console " + peer + " asks to " + Doing(action) + " in " +
         std::to_string(seconds) + " s");
    if (seconds == 0) {
        {
            // At once: a count-down still running is replaced by this.
            std::lock_guard<std::mutex> hold(powerLock_);
            // Not notified: when the thread's timed wait ends, it finds pending_ false and goes
            // back to waiting.
            pending_ = false;
        }
        std::string why;
        if (!actions_.Power(action, why)) {
            log_("cluma-agent: could not " + std::string(Doing(action)) + ": " + why);
            return "power cannot: " + why;
        }
        return "power ok";
    }
    // A notice that cannot be shown is only logged; the count-down still goes ahead.
    if (std::string why; !actions_.ShowNotice(action, seconds, why)) {
        log_("cluma-agent: could not show the student the count-down: " + why);
    }
    {
        std::lock_guard<std::mutex> hold(powerLock_);
        pending_ = true;
        action_ = action;
        // Uses the steady clock, not clock_, so a clock given for pacing never shortens or
        // lengthens a count-down.
        due_ = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    }
    powerChanged_.notify_all();
    return "power ok";
}

void ConsoleRequests::CountDown() {
    std::unique_lock<std::mutex> hold(powerLock_);
    for (;;) {
        powerChanged_.wait(hold, [this] { return stopping_ || pending_; });
        if (stopping_) {
            return;
        }
        // The wait returns either because stopping_ or pending_ is set, or spuriously; due_
        // decides whether anything runs yet.
        if (std::chrono::steady_clock::now() < due_) {
            // Woken early by any change (a stop, a new count-down, one done at once): the loop
            // looks again at what is due.
            powerChanged_.wait_until(hold, due_);
            continue;
        }
        pending_ = false;
        const PowerAction action = action_;
        // Unlocked while the action runs, so a slow Power call does not block StartPower or the
        // destructor.
        hold.unlock();
        std::string why;
        if (!actions_.Power(action, why)) {
            log_("cluma-agent: could not " + std::string(Doing(action)) + ": " + why);
        }
        hold.lock();
    }
}
