// A wake over a real link: the console learns a PC's hardware address from its agent over the
// keyed connection, and the magic packet crosses a veth pair into a network namespace of the
// test's own, as the PC's adapter would see it. Each side is a thread in a network namespace
// it made for itself: nothing reaches any other network.
#include "discovery/wake_packet.h"
#include "keyed/room_prover.h"
#include "support/fake_agent.h"
#include "support/fake_keyed_agent.h"

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sched.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <future>

namespace {

int Shell(const std::string& command) {
    return std::system((command + " >/dev/null 2>&1").c_str());
}

TEST(WakeOverALink, TheAddressTheAgentToldReachesTheOtherEndOnUdp9AsAMagicPacket) {
    if (::getuid() != 0) {
        GTEST_SKIP() << "making a veth pair takes root (run as root in unshare --net)";
    }
    const HardwareAddress adapter{0x02, 0x00, 0x5E, 0x10, 0x00, 0x07};
    std::promise<pid_t> pcThread;
    std::promise<void> linkMoved, listening, sent;
    std::promise<std::string> pcReceived; // the datagram, or what went wrong
    // The PC's side: a namespace of its own, the veth's far end moved into it.
    std::thread pc([&] {
        if (::unshare(CLONE_NEWNET) != 0) {
            pcThread.set_value(0);
            return;
        }
        pcThread.set_value(static_cast<pid_t>(::syscall(SYS_gettid)));
        linkMoved.get_future().wait();
        const int up = Shell("ip addr add 10.77.5.2/24 brd + dev cwake1 && ip link set cwake1 up");
        platform::Socket socket(::socket(AF_INET, SOCK_DGRAM, 0));
        sockaddr_in any{};
        any.sin_family = AF_INET;
        any.sin_port = htons(9);
        const bool bound =
            ::bind(socket.Native(), reinterpret_cast<sockaddr*>(&any), sizeof any) == 0;
        listening.set_value();
        if (up != 0 || !bound || platform::WaitReadable(socket, 10000) != platform::Wait::ready) {
            pcReceived.set_value(up != 0 ? "no address" : !bound ? "no bind" : "nothing came");
            sent.get_future().wait();
            return;
        }
        char bytes[512];
        const auto size = ::recv(socket.Native(), bytes, sizeof bytes, 0);
        pcReceived.set_value(
            std::string(bytes, static_cast<std::size_t>(std::max<ssize_t>(size, 0))));
        sent.get_future().wait(); // the namespace, and the link, end with this thread
    });
    std::string failure;
    std::thread console([&] {
        struct Done {
            std::promise<void>& sent;
            ~Done() { sent.set_value(); }
        } done{sent};
        const pid_t pcTid = pcThread.get_future().get();
        if (pcTid == 0 || ::unshare(CLONE_NEWNET) != 0) {
            failure = "no namespace of the test's own";
            linkMoved.set_value();
            return;
        }
        const bool linked =
            Shell("ip link set lo up") == 0 &&
            Shell("ip link add cwake0 type veth peer name cwake1") == 0 &&
            Shell("ip link set cwake1 netns " + std::to_string(pcTid)) == 0 &&
            Shell("ip addr add 10.77.5.1/24 brd + dev cwake0 && ip link set cwake0 up") == 0;
        linkMoved.set_value();
        listening.get_future().wait();
        if (!linked) {
            failure = "no veth pair";
            return;
        }
        // The agent tells the address over the proven connection, as after every scan.
        const keyed::SecretKey key = *keyed::GenerateSecretKey();
        const std::uint16_t port = PickFreePort();
        FakeKeyedAgent agent("127.0.0.9", port, key.Public(), [&](const std::string& asked) {
            return asked == "mac" ? "mac " + HardwareAddressText(adapter) : "unknown request";
        });
        std::atomic<bool> stop{false};
        const keyed::ProofResult proof =
            keyed::ProofToPc(key, port, "10.77.5.1", {"mac"})("127.0.0.9", stop);
        const auto told = proof.replies.empty()
                              ? std::nullopt
                              : ParseHardwareAddress(std::string_view(proof.replies[0]).substr(4));
        const auto destination = WakeDestination("10.77.5.1");
        if (!told || !destination) {
            failure = "no hardware address told, or no destination";
            return;
        }
        // Every send counts: the PC's side (and with it the link) lasts until they are done.
        const int failed = SendWakePackets(*destination, {*told}, [](int ms) { SleepMs(ms); });
        if (failed != 0) {
            failure = std::to_string(failed) + " sends failed";
        }
    });
    console.join();
    pc.join();
    ASSERT_EQ(failure, "");
    const std::string got = pcReceived.get_future().get();
    const auto packet = WakePacket(adapter);
    EXPECT_EQ(got, std::string(packet.begin(), packet.end()));
    EXPECT_EQ(got.size(), 102u);
}

} // namespace
