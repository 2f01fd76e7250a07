// What a proven console may ask the agent after its hello, over a real keyed connection: each
// request's answer and what was done on the PC (through a recording PcActions), nothing for a
// request before the hello or after the connection's few, and a flood bounded a minute.
#include "agent/agent_serve.h"
#include "keyed/signing_keys.h"
#include "room/agent_requests.h"
#include "support/console_prover.h"
#include "support/fake_agent.h"
#include "support/scratch_dir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <sstream>
#include <thread>

namespace {

using Answers = std::vector<std::string>;
// The time limit handed to each WaitFor below, the same 5000 that
// AskTellsTheStudentWhenNoConsoleAnswers-style waits elsewhere pass as milliseconds.
constexpr int kBound = 5000;
// The agent listens on one loopback address and the console connects from another, so the two ends
// are told apart by address.
constexpr const char* kAgentAddress = "127.0.0.7";
constexpr const char* kConsoleAddress = "127.0.0.9";

// Says what was asked of the PC, one line each, in the wire's words ("power logoff 0" for the
// log-off itself, "notice: power logoff 60" for its count-down's notice).
class RecordingActions : public PcActions {
public:
    // An empty refusal lets a power request go ahead; the second test sets it and expects "power
    // cannot: " followed by it, with nothing recorded.
    std::string PowerRefusal(PowerAction) override { return refusal; }
    // A notice is recorded with its seconds, while Power below always records 0, so an immediate
    // power call and the end of a count-down both read "power <action> 0".
    bool ShowNotice(PowerAction action, int seconds, std::string&) override {
        return Note("notice: " +
                    EncodeAgentRequest({AgentRequest::Kind::power, action, seconds, ""}));
    }
    bool Power(PowerAction action, std::string&) override {
        return Note(EncodeAgentRequest({AgentRequest::Kind::power, action, 0, ""}));
    }
    // Only addresses the agent accepts get here: in the first test the file and user@ addresses
    // are answered "open refused" and never recorded.
    bool Open(const std::string& address, const std::atomic<bool>&, std::string&) override {
        return Note("open " + address);
    }
    // Returns a copy taken under the lock, because the agent's threads may append while the test
    // polls it in WaitFor.
    std::vector<std::string> Calls() {
        std::lock_guard<std::mutex> hold(lock_);
        return calls_;
    }
    std::string refusal;

private:
    // Every call reports success, so each answer the agent gives is decided by the agent itself,
    // not by a failing action.
    bool Note(const std::string& call) {
        std::lock_guard<std::mutex> hold(lock_);
        calls_.push_back(call);
        return true;
    }
    std::mutex lock_;
    std::vector<std::string> calls_;
};

class ConsoleRequestsTest : public ::testing::Test {
protected:
    // The console key is the fixture's own public key, so only this console can prove itself, and
    // the clock reads clock_ as seconds, so the flood test moves a minute on with "clock_ += 60"
    // instead of waiting.
    void SetUp() override {
        ASSERT_TRUE(platform::StartNetworking(2, 2));
        ServeSettings settings;
        settings.name = "PC 7";
        settings.bindAddress = kAgentAddress;
        settings.port = PickFreePort();
        settings.keyPort = keyPort_ = PickFreePort();
        settings.consoleKey = console_.Public();
        settings.statePath = dir_.Path("state");
        settings.actions = &actions_;
        settings.onListening = [this] { listening_ = true; };
        settings.clock = [this] {
            return std::chrono::steady_clock::time_point(std::chrono::seconds(clock_.load()));
        };
        // The thread gets its own copy of settings; ServeProbes runs until stop_ is set and writes
        // both of its outputs to log_.
        thread_ = std::thread([this, settings] { ServeProbes(settings, stop_, log_, log_); });
        // No test may ask before onListening has fired, or its first connection could find nothing
        // there.
        ASSERT_TRUE(WaitFor([this] { return listening_.load(); }, kBound));
    }
    // The agent thread is stopped and joined before networking is stopped, since it still uses
    // sockets until it returns.
    void TearDown() override {
        stop_ = true;
        thread_.join();
        platform::StopNetworking();
    }
    // The first answer is the one to the hello; the second test passes a request as the hello text
    // and gets "unknown request" for it and then "closed".
    Answers Ask(const Answers& requests, const std::string& hello = "") {
        return AskAfterProof(kConsoleAddress, kAgentAddress, keyPort_, console_, requests, hello);
    }

    keyed::SecretKey console_ = *keyed::GenerateSecretKey();
    RecordingActions actions_;
    ScratchDir dir_;
    std::uint16_t keyPort_ = 0;
    std::atomic<int> clock_{1000};
    std::atomic<bool> stop_{false};
    std::atomic<bool> listening_{false};
    std::ostringstream log_; // read by none: the agent's threads write it until it stops
    std::thread thread_;
};

// Eight requests are answered and the ninth gets "closed"; a second "hello", "power reboot" and
// the non-web addresses show what is turned down, and the restart's 30 s count-down has not ended
// when the calls are read, so only its notice is recorded.
TEST_F(ConsoleRequestsTest, EachRequestIsAnsweredAndDoneOnThePc) {
    const Answers answers =
        Ask({"mac", "power shutdown 0", "power restart 30", "open https://example.test/x?a=1&b=2",
             "open file:///c:/windows", "open https://user@example.test/", "power reboot 0",
             "hello", "mac"});
    EXPECT_EQ(answers,
              (Answers{"ok PC 7", "mac none", "power ok", "power ok", "open ok", "open refused",
                       "open refused", "unknown request", "unknown request", "closed"}))
        << "loopback has no hardware address; after 8 requests the connection ends";
    EXPECT_EQ(actions_.Calls(), (Answers{"power shutdown 0", "notice: power restart 30",
                                         "open https://example.test/x?a=1&b=2"}));
}

// An overlong request ends the connection, so the "mac" after it gets "closed"; a refusal from the
// PC is passed back in the answer.
TEST_F(ConsoleRequestsTest, NothingIsDoneBeforeTheHelloForAnOverlongRequestOrOnAPcThatCannot) {
    EXPECT_EQ(Ask({"power shutdown 0"}, "power shutdown 0"),
              (Answers{"unknown request", "closed"}));
    const std::string overlong =
        "open https://example.test/" + std::string(kMaxAgentRequestBytes, 'a');
    EXPECT_EQ(Ask({overlong, "mac"}), (Answers{"ok PC 7", "closed"}));
    actions_.refusal = "nobody is logged on";
    EXPECT_EQ(Ask({"power logoff 60"}), (Answers{"ok PC 7", "power cannot: nobody is logged on"}));
    EXPECT_TRUE(actions_.Calls().empty());
}

// The 600 s shutdown is replaced by the 1 s log-off, so only the log-off is ever carried out:
// three calls, not four.
TEST_F(ConsoleRequestsTest, TheCountDownEndsInTheCallAndANewRequestReplacesIt) {
    EXPECT_EQ(Ask({"power shutdown 600", "power logoff 1"}),
              (Answers{"ok PC 7", "power ok", "power ok"}));
    ASSERT_TRUE(WaitFor([&] { return actions_.Calls().size() == 3; }, kBound))
        << "waited for the log-off after its 1 s count-down";
    EXPECT_EQ(actions_.Calls(),
              (Answers{"notice: power shutdown 600", "notice: power logoff 1", "power logoff 0"}));
}

// Two connections of six opens make the 12 a minute; the third connection's open and power are
// refused while "mac" is still answered, and a minute later the shutdown goes ahead, for 13 calls
// in all.
TEST_F(ConsoleRequestsTest, AFloodIsCarriedOutOnlyUpToItsRateAMinute) {
    Answers asked(6, "open https://example.test/");
    Answers expected(7, "open ok");
    expected[0] = "ok PC 7";
    EXPECT_EQ(Ask(asked), expected);
    EXPECT_EQ(Ask(asked), expected); // 12 a minute
    EXPECT_EQ(Ask({"open https://example.test/", "power shutdown 0", "mac"}),
              (Answers{"ok PC 7", "open failed: too many requests, try again in a minute",
                       "power cannot: too many requests, try again in a minute", "mac none"}));
    clock_ += 60;
    EXPECT_EQ(Ask({"power shutdown 0"}), (Answers{"ok PC 7", "power ok"}));
    EXPECT_EQ(actions_.Calls().size(), 13u);
}

} // namespace
