// A wake sent beside the window: the packets go from a thread of their own, since they are
// sent a few times, a little apart (see discovery/wake_packet.h).
#pragma once

#include "room/agent_requests.h"

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

class WakeRun {
public:
    // sent is told, on the run's thread, whether any packet could be sent at all.
    WakeRun(std::string destination, std::vector<HardwareAddress> adapters,
            std::function<void(bool sent)> done);
    ~WakeRun(); // waits for the sends: a few tenths of a second at most
    WakeRun(const WakeRun&) = delete;
    WakeRun& operator=(const WakeRun&) = delete;

    bool Finished() const { return finished_; }

private:
    std::atomic<bool> finished_{false};
    std::thread thread_;
};
