// The show over real multicast on loopback: the test's network namespace routes 224.0.0.0/4
// through lo (the project's test scripts add the route).
#include "platform/multicast.h"
#include "platform/net.h"
#include "show/show_stream.h"
#include "show_support.h"

#include <gtest/gtest.h>

namespace {

using namespace show;
using namespace show_test;

constexpr const char* kGroup = "239.255.72.57";
constexpr std::uint16_t kTestPort = 41359; // beside the product's port, which a PC may hold

// Starts networking for the test's scope and stops it again on every exit, including the early
// returns of the ASSERTs below.
struct Networking {
    Networking() { platform::StartNetworking(2, 2); }
    ~Networking() { platform::StopNetworking(); }
};

TEST(ShowMulticast, TwoPcsOnOneMachineShowTheWholePictureSentOnceToTheGroup) {
    Networking networking;
    int error = 0;
    platform::MulticastReceiver first, second;
    ASSERT_TRUE(first.Open(kGroup, kTestPort, "127.0.0.1", error))
        << platform::DescribeSocketError(error);
    // Two receivers bound to one port stand for two PCs on one machine; the second Open fails if
    // the port cannot be shared.
    ASSERT_TRUE(second.Open(kGroup, kTestPort, "127.0.0.1", error))
        << "a second PC on the same port: " << platform::DescribeSocketError(error);
    platform::MulticastSender group;
    ASSERT_TRUE(group.Open(kGroup, kTestPort, "127.0.0.1", error))
        << platform::DescribeSocketError(error)
        << " (multicast on loopback needs `ip route add 224.0.0.0/4 dev lo` in the namespace)";
    std::size_t sent = 0;
    // The sender's packet callback both sends each packet to the group and counts it, so the count
    // below is the number of datagrams put on the wire.
    ShowSender sender([&](const std::uint8_t* packet, std::size_t size) {
        EXPECT_TRUE(group.Send(packet, size));
        ++sent;
    });
    const Picture source = TextPage(320, 200, 4);
    // The receivers are compared against AsShown(source), the picture as a PC would show it, not
    // against the raw source pixels.
    const Picture expected = AsShown(source);
    // Few enough packets for the receivers' buffers: nothing is read while they go out.
    sender.Frame(source);
    // Every packet is sent before either receiver reads, so the whole frame must fit in the socket
    // buffers; fewer than 100 packets keeps it small enough.
    ASSERT_LT(sent, 100u);
    for (platform::MulticastReceiver* pc : {&first, &second}) {
        ShowReceiver receiver(sender.Ticket(kGroup, kTestPort, false));
        std::uint8_t packet[2048];
        // Each PC keeps reading until its picture is complete and equal to the expected one; a 5 s
        // wait with no packet fails the test rather than looping forever.
        while (!(receiver.Complete() && receiver.Shown() == expected)) {
            int size = pc->Receive(packet, sizeof packet, 5000);
            ASSERT_GT(size, 0) << "waited 5 s for the next packet of the show";
            receiver.Take(packet, std::size_t(size), std::chrono::steady_clock::now());
        }
        EXPECT_EQ(receiver.Counters().malformed + receiver.Counters().forged, 0u);
    }
    // A stop ends a wait at once.
    std::atomic<bool> stop{true};
    std::uint8_t packet[16];
    // The stop flag is already set, so Receive returns 0 at once although it was given 60 s.
    EXPECT_EQ(first.Receive(packet, sizeof packet, 60000, &stop), 0);
}

TEST(ShowMulticast, AnAddressOutsideMulticastIsNoGroup) {
    platform::MulticastSender sender;
    int error = 0;
    // A unicast address is refused by Open, not just by IsMulticastGroup.
    EXPECT_FALSE(sender.Open("127.0.0.1", kTestPort, "127.0.0.1", error));
    EXPECT_FALSE(platform::IsMulticastGroup("240.0.0.1"));
    EXPECT_TRUE(platform::IsMulticastGroup("224.0.0.1"));
    // Each text fails on form alone: too few or too many parts, a part over 255, an empty part,
    // leading space, or hex notation.
    for (const char* text : {"239.255.72", "239.255.72.57.1", "239.255.72.256", "239..72.57",
                             " 239.255.72.57", "0xef.255.72.57"})
        EXPECT_FALSE(platform::IsMulticastGroup(text)) << text;
}

} // namespace
