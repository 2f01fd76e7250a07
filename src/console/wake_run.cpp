#include "console/wake_run.h"

#include "discovery/wake_packet.h"

#include <chrono>
#include <system_error>

WakeRun::WakeRun(std::string destination, std::vector<HardwareAddress> adapters) {
    try {
        thread_ = std::thread(
            [this, destination = std::move(destination), adapters = std::move(adapters)] {
                SendWakePackets(destination, adapters, [](int ms) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
                });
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
