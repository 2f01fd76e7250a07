// The wake's packet and the one place it may go: the broadcast address of the console's /24.
#include "discovery/wake_packet.h"

#include <gtest/gtest.h>

namespace {

TEST(WakePacket, SixBytesOfFfThenTheAdapterSixteenTimes) {
    const HardwareAddress adapter{0x00, 0x1A, 0xFF, 0x00, 0x7E, 0x01};
    const auto packet = WakePacket(adapter);
    for (std::size_t i = 0; i < kWakePacketBytes; ++i) {
        EXPECT_EQ(packet[i], i < 6 ? 0xFF : adapter[(i - 6) % 6]) << "byte " << i;
    }
}

TEST(WakePacket, GoesOnlyToTheBroadcastOfTheConsolesOwnSlash24) {
    const struct {
        const char* console;
        std::optional<std::string> destination;
    } cases[] = {
        {"192.168.1.20", "192.168.1.255"},    {"10.0.0.1", "10.0.0.255"},
        {"172.16.254.254", "172.16.254.255"}, {"127.0.0.1", "127.0.0.255"},
        {"223.1.2.3", "223.1.2.255"},         {"0.1.2.3", std::nullopt}, // no subnet of PCs
        {"224.0.0.1", std::nullopt},                                     // multicast
        {"255.255.255.255", std::nullopt},                               // everywhere
        {"192.168.1.256", std::nullopt},      {"192.168.1", std::nullopt},
        {"192.168.1.20.5", std::nullopt},     {"192.168.1.20 ", std::nullopt},
        {"192.168.01000.1", std::nullopt},    {"192.168..1", std::nullopt},
        {"host.example.org", std::nullopt},   {"", std::nullopt},
        {"-1.2.3.4", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(WakeDestination(c.console), c.destination) << c.console;
    }
}

} // namespace
