// serve under a flood of probes: probers on several threads connect again and again, always
// ahead of the agent, so that its queue of connections never runs dry. A stop asked for
// meanwhile still ends serve while the flood goes on, and every probe it answered had its
// whole answer.
#include "agent/agent_serve.h"
#include "platform/net.h"
#include "support/fake_agent.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <sstream>
#include <streambuf>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kBound = 10000; // for anything the test waits on
constexpr const char* kAgentAddress = "127.0.0.7";
constexpr const char* kName = "PC 7";
constexpr int kProbers = 6;
// Connections waiting in the agent's queue each time it has answered one: more than one, so
// that one whose last handshake packet the system has not handled yet still leaves another.
constexpr int kAhead = 2;
// Probes answered before the stop is asked for: the flood is under way by then.
constexpr int kAnsweredBeforeStop = 20;

// The flood's counts, shared by the probers and the agent's output.
class Flood {
public:
    bool Running() {
        std::lock_guard<std::mutex> hold(lock_);
        return running_;
    }
    void End() {
        std::lock_guard<std::mutex> hold(lock_);
        running_ = false;
        changed_.notify_all();
    }
    // A prober's connection was established: it waits in the agent's queue.
    void Connected() {
        std::lock_guard<std::mutex> hold(lock_);
        ++connected_;
        changed_.notify_all();
    }
    // The agent has answered a probe. Holds it until kAhead more connections wait in its queue
    // (or the flood has ended), so that its next accept always finds one, as it would with
    // probers faster than the agent; false when none came within the bound.
    bool Answered() {
        std::unique_lock<std::mutex> hold(lock_);
        ++answered_;
        changed_.notify_all();
        return changed_.wait_for(hold, std::chrono::milliseconds(kBound),
                                 [this] { return connected_ - answered_ >= kAhead || !running_; });
    }
    bool WaitAnswered(int count) {
        std::unique_lock<std::mutex> hold(lock_);
        return changed_.wait_for(hold, std::chrono::milliseconds(kBound),
                                 [&] { return answered_ >= count; });
    }
    int AnsweredCount() {
        std::lock_guard<std::mutex> hold(lock_);
        return answered_;
    }

private:
    std::mutex lock_;
    std::condition_variable changed_;
    bool running_ = true;
    int connected_ = 0;
    int answered_ = 0;
};

// The agent's standard output: each line it flushes is kept, and each line saying a probe was
// answered goes through the flood's count before the agent may go on.
class FloodOutput : public std::streambuf {
public:
    explicit FloodOutput(Flood& flood) : flood_(flood) {}
    // Read only once the agent has returned.
    const std::string& Text() const { return text_; }
    bool HeldTooLong() const { return heldTooLong_; }

protected:
    int_type overflow(int_type c) override {
        if (!traits_type::eq_int_type(c, traits_type::eof())) {
            line_ += traits_type::to_char_type(c);
        }
        return traits_type::not_eof(c);
    }
    int sync() override {
        const std::string said = "answered a probe from ";
        for (std::size_t at = line_.find(said); at != std::string::npos;
             at = line_.find(said, at + 1)) {
            if (!flood_.Answered()) {
                heldTooLong_ = true;
            }
        }
        text_ += line_;
        line_.clear();
        return 0;
    }

private:
    Flood& flood_;
    std::string line_;
    std::string text_;
    bool heldTooLong_ = false;
};

// What the probers saw, counted per answer.
struct ProbeCounts {
    std::atomic<int> whole{0};   // the agent's name, all of it, then the end
    std::atomic<int> none{0};    // nothing: not accepted before the agent closed its port
    std::atomic<int> partial{0}; // anything else: an answer cut or wrong
    std::atomic<int> refused{0}; // no connection: the agent had stopped
};

// One probe: connects, counts the connection, reads the answer to its end.
void ProbeOnce(std::uint16_t port, Flood& flood, ProbeCounts& counts) {
    platform::Socket socket = platform::CreateTcpSocket();
    platform::SetNonBlocking(socket, true);
    int error = 0;
    if (!platform::StartConnect(socket, kAgentAddress, port) ||
        platform::FinishConnect(socket, kBound, error) != platform::Wait::ready) {
        ++counts.refused;
        return;
    }
    flood.Connected();
    const std::string answer = ReceiveUntilClosed(socket, kBound);
    if (answer == kName) {
        ++counts.whole;
    } else if (answer.empty()) {
        ++counts.none;
    } else {
        ++counts.partial;
    }
}

TEST(ServeFloodTest, AStopEndsServeWhileTheFloodGoesOnAndEveryAnswerIsWhole) {
    ASSERT_TRUE(platform::StartNetworking(2, 2));
    Flood flood;
    FloodOutput output(flood);
    std::ostream out(&output);
    std::ostringstream err;
    std::atomic<bool> stop{false};
    std::atomic<bool> listening{false};
    constexpr int kServing = -1;
    std::atomic<int> result{kServing};

    ServeSettings settings;
    settings.name = kName;
    settings.bindAddress = kAgentAddress;
    settings.port = PickFreePort();
    settings.verbose = true; // a line for every probe answered, which the flood counts
    settings.onListening = [&] { listening = true; };
    std::thread agent([&] { result = ServeProbes(settings, stop, out, err); });
    if (!WaitFor([&] { return listening.load() || result.load() != kServing; }, kBound) ||
        !listening.load()) {
        stop = true;
        agent.join();
        platform::StopNetworking();
        FAIL() << "the agent did not take its port: " << err.str();
    }

    ProbeCounts counts;
    std::vector<std::thread> probers;
    for (int i = 0; i < kProbers; ++i) {
        probers.emplace_back([&] {
            while (flood.Running()) {
                ProbeOnce(settings.port, flood, counts);
            }
        });
    }
    const bool underWay = flood.WaitAnswered(kAnsweredBeforeStop);
    stop = true; // from this thread, as the service's control handler or a signal would
    // The probers go on connecting until serve has returned or the bound has passed.
    const bool returnedDuringFlood = WaitFor([&] { return result.load() != kServing; }, kBound);
    flood.End();
    for (std::thread& prober : probers) {
        prober.join();
    }
    agent.join();
    platform::StopNetworking();

    EXPECT_TRUE(underWay) << "answered " << flood.AnsweredCount();
    EXPECT_TRUE(returnedDuringFlood) << "serve went on answering the flood after its stop";
    EXPECT_EQ(result.load(), 0);
    EXPECT_FALSE(output.HeldTooLong()) << "the probers stopped keeping ahead of the agent";
    EXPECT_NE(output.Text().find("cluma-agent: stopped\n"), std::string::npos) << output.Text();
    // Each probe the agent says it answered was answered whole; none had part of an answer.
    EXPECT_EQ(counts.whole.load(), flood.AnsweredCount())
        << counts.none.load() << " probes had no answer, " << counts.refused.load()
        << " were refused";
    EXPECT_EQ(counts.partial.load(), 0);
    EXPECT_EQ(err.str(), "");
}

} // namespace
