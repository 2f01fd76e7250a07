#include "wall/show_fanout.h"

void ShowFanout::Over(const std::string& address, VncConnection& connection) {
    std::lock_guard<std::mutex> hold(lock_);
    over_[address] = &connection;
}

void ShowFanout::Drop(const std::string& address) {
    std::lock_guard<std::mutex> hold(lock_);
    over_.erase(address);
}

void ShowFanout::DropAll() {
    std::lock_guard<std::mutex> hold(lock_);
    over_.clear();
}

// Held while queuing: SendCommand only appends to the connection's queue and nudges its thread,
// so the window's thread waits no longer than that to drop a PC.
void ShowFanout::Send(const std::uint8_t* packet, std::size_t size) {
    std::lock_guard<std::mutex> hold(lock_);
    if (over_.empty()) {
        return;
    }
    ScreenCommand command{ScreenCommandKind::showPacket,
                          std::string(reinterpret_cast<const char*>(packet), size)};
    for (auto& [address, connection] : over_) {
        connection->SendCommand(command);
    }
}

std::size_t ShowFanout::Count() const {
    std::lock_guard<std::mutex> hold(lock_);
    return over_.size();
}
