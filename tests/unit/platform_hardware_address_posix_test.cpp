// The hardware address of the adapter holding an address: a veth pair with known hardware
// addresses, in a network namespace of a child process's own (the test's stays as it was).
#include "platform/hardware_address.h"

#include <gtest/gtest.h>

#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

TEST(HardwareAddress, IsTheAdaptersThatHoldsTheAddressAndNoneForLoopback) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs root for a network namespace of its own";
    }
    using Bytes = std::array<std::uint8_t, 6>;
    const pid_t child = ::fork();
    if (child == 0) {
        const bool made = ::unshare(CLONE_NEWNET) == 0 &&
                          std::system("ip link add a0 address 2:0:5e:10:0:7 type veth peer name b0 "
                                      "address 2:0:5e:10:0:8 && ip addr add 10.77.0.7/24 dev a0 && "
                                      "ip addr add 10.78.0.8/24 dev b0 && ip link set lo up") == 0;
        ::_exit(made && platform::HardwareAddressOf("10.77.0.7") == Bytes{2, 0, 0x5e, 0x10, 0, 7} &&
                        platform::HardwareAddressOf("10.78.0.8") == Bytes{2, 0, 0x5e, 0x10, 0, 8} &&
                        !platform::HardwareAddressOf("10.77.0.9") &&
                        !platform::HardwareAddressOf("127.0.0.1")
                    ? 0
                    : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}
