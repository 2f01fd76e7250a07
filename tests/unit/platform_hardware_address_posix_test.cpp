// The hardware address of the adapter that holds an address: a veth pair in a network namespace
// of the test's own (a child process's, so the test's namespace stays as it was), one end with
// a known hardware address and two addresses, the other end with another.
#include "platform/hardware_address.h"

#include <gtest/gtest.h>

#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

namespace {

// In the child: 0 when every address gives what it should.
int LookUpInANamespaceOfItsOwn() {
    if (::unshare(CLONE_NEWNET) != 0 ||
        std::system("ip link add a0 address 02:00:5e:10:00:07 type veth peer name b0 address "
                    "02:00:5e:10:00:08 && ip addr add 10.77.0.7/24 dev a0 && ip addr add "
                    "10.77.1.7/24 dev a0 && ip addr add 10.78.0.8/24 dev b0 && ip link set lo up") !=
            0) {
        return 2;
    }
    using Bytes = std::array<std::uint8_t, 6>;
    const bool right = platform::HardwareAddressOf("10.77.1.7") == Bytes{2, 0, 0x5e, 0x10, 0, 7} &&
                       platform::HardwareAddressOf("10.78.0.8") == Bytes{2, 0, 0x5e, 0x10, 0, 8} &&
                       !platform::HardwareAddressOf("127.0.0.1") &&
                       !platform::HardwareAddressOf("10.77.0.9") &&
                       !platform::HardwareAddressOf("10.77.0.7.1");
    return right ? 0 : 1;
}

TEST(HardwareAddress, IsTheAdaptersThatHoldsTheAddressAndNoneForLoopback) {
    if (::geteuid() != 0 || std::system("command -v ip >/dev/null") != 0) {
        GTEST_SKIP() << "needs root and ip(8) for a network namespace of its own";
    }
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::_exit(LookUpInANamespaceOfItsOwn());
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "2: the namespace could not be made; 1: a wrong answer";
}

} // namespace
