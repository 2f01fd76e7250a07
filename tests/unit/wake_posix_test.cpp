// A wake over a real link: the magic packet crosses a veth pair into a network namespace, as
// the PC's adapter would see it. Each side is a thread in a network namespace it made for
// itself (the link ends with them): nothing reaches any other network.
#include "discovery/wake_packet.h"
#include "support/fake_agent.h"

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

TEST(WakeOverALink, TheMagicPacketReachesTheOtherEndOnUdp9) {
    if (::getuid() != 0) {
        GTEST_SKIP() << "making a veth pair takes root (run as root in unshare --net)";
    }
    std::promise<pid_t> pcThread;
    std::promise<void> linked, listening, sent;
    std::promise<std::string> received;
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
    int failed = -1; // no namespace or no link: nothing sent
    std::thread console([&] {
        const pid_t pcTid = pcThread.get_future().get();
        const bool link =
            pcTid != 0 && ::unshare(CLONE_NEWNET) == 0 &&
            Shell("ip link add cwake0 type veth peer name cwake1") &&
            Shell("ip link set cwake1 netns " + std::to_string(pcTid)) &&
            Shell("ip addr add 10.77.5.1/24 brd + dev cwake0 && ip link set cwake0 up");
        linked.set_value();
        listening.get_future().wait();
        if (link) {
            const auto destination = WakeDestination("10.77.5.1");
            failed = SendWakePackets(destination.value_or(""), {{2, 0, 0x5E, 0x10, 0, 7}}, SleepMs);
        }
        sent.set_value();
    });
    console.join();
    pc.join();
    EXPECT_EQ(failed, 0) << "sends that failed";
    std::string adapter16;
    for (int i = 0; i < 16; ++i) {
        adapter16 += std::string("\x02\x00\x5E\x10\x00\x07", 6);
    }
    EXPECT_EQ(received.get_future().get(), std::string(6, '\xFF') + adapter16);
}

} // namespace
