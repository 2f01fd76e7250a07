// The one place the wake's packet may go: the broadcast address of the console's /24.
#include "discovery/wake_packet.h"

#include <gtest/gtest.h>

namespace {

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
