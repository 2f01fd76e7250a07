// serve keeps its promise to stop soon: a service must stop within a second or so of its request.
// The stop is asked for from another thread, as Windows' service control handler and console
// handler do; nothing wakes the agent's wait then, so it sees the stop when the wait runs out.
// (A real process would hide that: on Linux a SIGTERM interrupts the wait at once.) The stop is
// asked for just after the idle agent has begun to wait, the latest it can come, which the test
// sees as the serving thread asleep in poll.
#include "agent/agent_serve.h"
#include "platform/net.h"
#include "support/fake_agent.h"
#include "support/scratch_dir.h"

#include <gtest/gtest.h>

#include <sys/syscall.h>
#include <sys/types.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace {

constexpr int kBound = 10000; // for the agent to start and begin its wait
// How soon serve must have returned after the stop. The agent looks at its stop flag every half
// second: 2 s leaves a loaded machine (or a sanitizer build) four times that, and is well short
// of the 5 s an agent that looked ten times less often would take.
constexpr int kStopBoundMs = 2000;

// Whether the thread tid of this process sleeps in poll now (its wait for a connection).
bool AsleepInPoll(pid_t tid) {
    std::ifstream file("/proc/self/task/" + std::to_string(tid) + "/syscall");
    long number = -1;
    // "running" while on a processor; otherwise the number of the call it sleeps in.
    return file >> number && (number == SYS_poll || number == SYS_ppoll);
}

TEST(ServeStop, AStopAskedForJustAfterTheIdleAgentBeganToWaitEndsServeWithinItsPromise) {
    ASSERT_TRUE(platform::StartNetworking(2, 2));
    const struct {
        const char* what;
        bool keyed;
    } cases[] = {{"the probe's port alone", false}, {"with the key port", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir dir;
        ServeSettings settings;
        settings.name = "PC 8";
        settings.bindAddress = "127.0.0.8";
        settings.port = PickFreePort();
        if (c.keyed) {
            settings.keyPort = PickFreePort();
            settings.statePath = dir.Path("state");
        }
        std::atomic<bool> listening{false};
        settings.onListening = [&] { listening = true; };
        std::atomic<bool> stop{false};
        constexpr int kServing = -1;
        std::atomic<int> result{kServing};
        std::atomic<pid_t> serving{0};
        std::ostringstream out;
        std::ostringstream err;
        std::thread agent([&] {
            serving = ::gettid();
            result = ServeProbes(settings, stop, out, err);
        });
        const bool waiting =
            WaitFor([&] { return listening.load() && AsleepInPoll(serving.load()); }, kBound);
        stop = true;
        const bool ended = WaitFor([&] { return result.load() != kServing; }, kStopBoundMs);
        agent.join();
        EXPECT_TRUE(waiting) << "the agent never began to wait: " << err.str();
        EXPECT_TRUE(ended) << "serve went on for more than " << kStopBoundMs
                           << " ms after its stop";
        EXPECT_EQ(result.load(), 0) << err.str();
        EXPECT_NE(out.str().find("cluma-agent: stopped\n"), std::string::npos) << out.str();
    }
    platform::StopNetworking();
}

} // namespace
