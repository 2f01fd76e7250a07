#include "console/wake_run.h"

#include "discovery/wake_packet.h"

#include <chrono>
#include <iterator>
#include <system_error>

WakeRun::WakeRun(std::string destination, std::vector<HardwareAddress> adapters,
                 std::function<void(bool sent)> done) {
    try {
        thread_ = std::thread([this, destination = std::move(destination),
                               adapters = std::move(adapters), done = std::move(done)] {
            const int failed = SendWakePackets(destination, adapters, [](int ms) {
                std::this_thread::sleep_for(std::chrono::milliseconds(ms));
            });
            const auto sends = kWakeSends * std::size(kWakePorts) * adapters.size();
            done(static_cast<std::size_t>(failed) < sends);
            finished_ = true;
        });
    } catch (const std::system_error&) {
        finished_ = true; // no thread, no wake: the tiles say "did not wake" in time
    }
}

WakeRun::~WakeRun() {
    if (thread_.joinable()) {
        thread_.join();
    }
}
