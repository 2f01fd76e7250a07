// A wake over a real link: the console learns a PC's hardware address from its agent over the
// keyed connection, and the magic packet crosses a veth pair into a network namespace, as the
// PC's adapter would see it. Each side is a thread in a network namespace it made for itself
// (the link ends with them): nothing reaches any other network.
#include "discovery/wake_packet.h"
#include "keyed/room_prover.h"
#include "support/fake_agent.h"
#include "support/fake_keyed_agent.h"

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <future>

namespace {

bool Shell(const std::string& command) {
    return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

TEST(WakeOverALink, TheAddressTheAgentToldReachesTheOtherEndOnUdp9AsAMagicPacket) {
    if (::getuid() != 0) {
        GTEST_SKIP() << "making a veth pair takes root (run as root in unshare --net)";
    }
    const HardwareAddress adapter{0x02, 0x00, 0x5E, 0x10, 0x00, 0x07};
    std::promise<pid_t> pcThread;
    std::promise<void> linked, listening, sent;
    std::promise<std::string> received; // the datagram, or what went wrong
    std::thread pc([&] {
        const bool mine = ::unshare(CLONE_NEWNET) == 0;
        pcThread.set_value(mine ? ::syscall(SYS_gettid) : 0);
        linked.get_future().wait();
        const bool up =
            mine && Shell("ip addr add 10.77.5.2/24 brd + dev cwake1 && ip link set cwake1 up");
        platform::Socket socket(::socket(AF_INET, SOCK_DGRAM, 0));
        sockaddr_in any{AF_INET, htons(9), {}, {}};
        const bool bound =
            ::bind(socket.Native(), reinterpret_cast<sockaddr*>(&any), sizeof any) == 0;
        listening.set_value();
        char bytes[512];
        const auto size =
            up && bound && platform::WaitReadable(socket, 10000) == platform::Wait::ready
                ? ::recv(socket.Native(), bytes, sizeof bytes, 0)
                : 0;
        received.set_value(size > 0 ? std::string(bytes, size) : "nothing came");
        sent.get_future().wait(); // every send goes over the link, which ends with this thread
    });
    std::string failure = "no namespace of the test's own";
    std::thread console([&] {
        const pid_t pcTid = pcThread.get_future().get();
        const bool own = pcTid != 0 && ::unshare(CLONE_NEWNET) == 0;
        const bool link =
            own && Shell("ip link set lo up") &&
            Shell("ip link add cwake0 type veth peer name cwake1") &&
            Shell("ip link set cwake1 netns " + std::to_string(pcTid)) &&
            Shell("ip addr add 10.77.5.1/24 brd + dev cwake0 && ip link set cwake0 up");
        failure = own ? "no veth pair" : failure;
        linked.set_value();
        listening.get_future().wait();
        if (link) {
            // The agent tells its address over the proven connection, as after every scan.
            const keyed::SecretKey key = *keyed::GenerateSecretKey();
            const std::uint16_t port = PickFreePort();
            FakeKeyedAgent agent("127.0.0.9", port, key.Public(), [&](const std::string&) {
                return "mac " + HardwareAddressText(adapter);
            });
            std::atomic<bool> stop{false};
            const auto proof = keyed::ProofToPc(key, port, "10.77.5.1", {"mac"})("127.0.0.9", stop);
            const auto told =
                ParseHardwareAddress(proof.replies.empty() ? "" : proof.replies[0].substr(4));
            const auto destination = WakeDestination("10.77.5.1");
            failure = !told || !destination ? "no hardware address told"
                      : SendWakePackets(*destination, {*told}, SleepMs) != 0 ? "a send failed"
                                                                             : "";
        }
        sent.set_value();
    });
    console.join();
    pc.join();
    EXPECT_EQ(failure, "");
    const auto packet = WakePacket(adapter);
    EXPECT_EQ(received.get_future().get(), std::string(packet.begin(), packet.end()));
}

} // namespace
