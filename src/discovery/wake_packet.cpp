#include "discovery/wake_packet.h"

#include "platform/udp_broadcast.h"

#include <algorithm>

std::array<std::uint8_t, kWakePacketBytes> WakePacket(const HardwareAddress& adapter) {
    std::array<std::uint8_t, kWakePacketBytes> packet{};
    std::fill(packet.begin(), packet.begin() + 6, std::uint8_t{0xFF});
    for (std::size_t copy = 0; copy < 16; ++copy) {
        std::copy(adapter.begin(), adapter.end(), packet.begin() + 6 + copy * adapter.size());
    }
    return packet;
}

std::optional<std::string> WakeDestination(const std::string& consoleAddress) {
    int numbers[4] = {};
    std::size_t at = 0;
    for (int i = 0; i < 4; ++i) {
        if (i > 0) {
            if (at >= consoleAddress.size() || consoleAddress[at] != '.') {
                return std::nullopt;
            }
            ++at;
        }
        std::size_t digits = 0;
        while (at < consoleAddress.size() && consoleAddress[at] >= '0' &&
               consoleAddress[at] <= '9' && digits < 4) {
            numbers[i] = numbers[i] * 10 + (consoleAddress[at] - '0');
            ++at;
            ++digits;
        }
        if (digits == 0 || digits > 3 || numbers[i] > 255) {
            return std::nullopt;
        }
    }
    if (at != consoleAddress.size() || numbers[0] == 0 || numbers[0] >= 224) {
        return std::nullopt;
    }
    return std::to_string(numbers[0]) + "." + std::to_string(numbers[1]) + "." +
           std::to_string(numbers[2]) + ".255";
}

int SendWakePackets(const std::string& destination, const std::vector<HardwareAddress>& adapters,
                    const std::function<void(int)>& sleepMs) {
    int failed = 0;
    for (int round = 0; round < kWakeSends; ++round) {
        if (round > 0) {
            sleepMs(kWakeSendGapMs);
        }
        for (const HardwareAddress& adapter : adapters) {
            const auto packet = WakePacket(adapter);
            for (std::uint16_t port : kWakePorts) {
                int error = 0;
                failed +=
                    platform::SendBroadcast(destination, port, packet.data(), packet.size(), error)
                        ? 0
                        : 1;
            }
        }
    }
    return failed;
}
