// The one place the wake's packet may go: the broadcast address of the console's own /24; never
// for an address no subnet of PCs has (0.x, multicast, everywhere) nor for a garbled one.
#include "discovery/wake_packet.h"

#include <gtest/gtest.h>

TEST(WakePacket, GoesOnlyToTheBroadcastOfTheConsolesOwnSlash24) {
    const std::pair<const char*, std::optional<std::string>> cases[] = {
        {"192.168.1.20", "192.168.1.255"}, {"172.16.254.254", "172.16.254.255"},
        {"127.0.0.1", "127.0.0.255"},      {"223.1.2.3", "223.1.2.255"},
        {"0.1.2.3", std::nullopt},         {"224.0.0.1", std::nullopt},
        {"255.255.255.255", std::nullopt}, {"192.168.1.256", std::nullopt},
        {"192.168.1", std::nullopt},       {"192.168.1.20 ", std::nullopt},
        {"192.168.01000.1", std::nullopt}, {"", std::nullopt}};
    for (const auto& [console, destination] : cases) {
        EXPECT_EQ(WakeDestination(console), destination) << console;
    }
}
