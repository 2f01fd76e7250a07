// serve remembers the console that proved itself with the room's console key: its address and
// the address of this machine that it reached, as the console's trust decides, written at most
// once a minute on a clock of the test's own. A probe alone is answered and never remembered.
#include "agent/agent_serve.h"
#include "keyed/key_file.h"
#include "keyed/key_store.h"
#include "keyed/keyed_client.h"
#include "node/console_key_setting.h"
#include "node/console_key_trust.h"
#include "node/console_state.h"
#include "node/console_trust.h"
#include "platform/net.h"
#include "support/console_prover.h"
#include "support/fake_agent.h"
#include "support/scratch_dir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <sstream>
#include <thread>

namespace {

using std::chrono::seconds;

constexpr int kBound = 5000;
constexpr const char* kAgentAddress = "127.0.0.7";

class ServeStateTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(platform::StartNetworking(2, 2)); }
    void TearDown() override {
        Stop();
        platform::StopNetworking();
    }

    void Start(const std::string& pinned = "", const std::string& bind = kAgentAddress,
               std::optional<keyed::PublicKey> consoleKey = std::nullopt) {
        ServeSettings settings;
        settings.name = "PC 7";
        settings.bindAddress = bind;
        settings.port = PickFreePort();
        settings.keyPort = PickFreePort();
        settings.consoleKey = consoleKey;
        settings.screenPort = screenPort_;
        settings.screenRelayPort = relayPort_;
        settings.statePath = statePath_;
        settings.pinnedConsole = pinned;
        settings.onListening = [this] { listening_ = true; };
        settings.clock = [this] { return TrustClock::time_point(seconds(clockSeconds_.load())); };
        port_ = settings.port;
        keyPort_ = settings.keyPort;
        thread_ = std::thread([this, settings] { ServeProbes(settings, stop_, out_, err_); });
        ASSERT_TRUE(WaitFor([this] { return listening_.load(); }, kBound));
    }
    // The agent's log; read only once it has stopped.
    std::string Stop() {
        stop_ = true;
        if (thread_.joinable()) {
            thread_.join();
        }
        return err_.str();
    }

    // A probe from the given loopback address: the name it was answered with.
    std::string ProbeFrom(const char* source) {
        platform::Socket socket = platform::CreateTcpSocket();
        int error = 0;
        if (!platform::Bind(socket, source, 0, error)) {
            return "cannot bind " + std::string(source);
        }
        platform::SetNonBlocking(socket, true);
        platform::StartConnect(socket, kAgentAddress, port_);
        if (platform::FinishConnect(socket, kBound, error) != platform::Wait::ready) {
            return "no connection";
        }
        return ReceiveUntilClosed(socket, kBound);
    }

    // The console with the given key proving itself from a loopback address: the agent's answer.
    std::string ProveFrom(const char* source, const keyed::SecretKey& key = RoomKey()) {
        return ProveConsoleFrom(source, kAgentAddress, keyPort_, key);
    }

    static const keyed::SecretKey& RoomKey() {
        static const keyed::SecretKey key = *keyed::GenerateSecretKey();
        return key;
    }

    // On Windows the agent's replace fails while this read has the file open, and the agent
    // tries again 5 s later on its clock: the clock moves on while the test waits.
    bool WaitRemembered(const ConsoleState& state) {
        return WaitFor(
            [&] {
                clockSeconds_ += 5;
                return ReadConsoleState(statePath_) == state;
            },
            kBound);
    }

    ScratchDir dir_;
    std::string statePath_ = dir_.Path("state");
    std::uint16_t port_ = 0;
    std::uint16_t keyPort_ = 0;
    std::uint16_t screenPort_ = 0;
    std::uint16_t relayPort_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<bool> listening_{false};
    std::atomic<int> clockSeconds_{0};
    std::ostringstream out_;
    std::ostringstream err_;
    std::thread thread_;
};

std::size_t Count(const std::string& text, const std::string& what) {
    std::size_t count = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
        ++count;
    }
    return count;
}

TEST_F(ServeStateTest, KeepsTheConsoleThatStillProvesItselfUntilItIsSilentForThreeRescans) {
    Start();
    EXPECT_EQ(ProveFrom("127.0.0.9"), "trial PC 7");
    ASSERT_TRUE(WaitRemembered({"127.0.0.9", kAgentAddress}));
    clockSeconds_ = 30;
    EXPECT_EQ(ProveFrom("127.0.0.10"), "trial PC 7");
    EXPECT_EQ(ProveFrom("127.0.0.10"), "trial PC 7");
    clockSeconds_ = 100;
    EXPECT_EQ(ProveFrom("127.0.0.10"), "trial PC 7");
    ASSERT_TRUE(WaitRemembered({"127.0.0.10", kAgentAddress}));
    std::string log = Stop();
    EXPECT_EQ(Count(log, "remembering the console"), 2u) << log;
    EXPECT_EQ(Count(log, "remembering the console 127.0.0.9, which reaches this machine at "
                         "127.0.0.7"),
              1u)
        << log;
    EXPECT_EQ(Count(log, "not remembering 127.0.0.10 as the console: the console 127.0.0.9 "
                         "still proves itself to this machine"),
              1u)
        << log;
    EXPECT_EQ(Count(log, "trusting the console key"), 1u) << log;
}

TEST_F(ServeStateTest, OnlyAConsoleWithTheRoomsKeyIsEverRemembered) {
    const keyed::SecretKey other = *keyed::GenerateSecretKey();
    struct Case {
        const char* what;
        std::optional<keyed::PublicKey> given; // the key an administrator gave, if any
        const keyed::SecretKey* first;         // proves itself first, if any
    };
    const Case cases[] = {
        {"the key an administrator gave", RoomKey().Public(), nullptr},
        {"the first key that proved itself", std::nullopt, &RoomKey()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir dir;
        statePath_ = dir.Path("state");
        stop_ = false;
        listening_ = false;
        clockSeconds_ = 0;
        err_.str("");
        Start("", kAgentAddress, c.given);
        if (c.first != nullptr) {
            EXPECT_EQ(ProveFrom("127.0.0.9", *c.first), "trial PC 7");
        }
        // A probe from anywhere, at any time, and another key, however long the console is
        // silent: never remembered.
        for (int silence : {0, 71, 500}) {
            clockSeconds_ = silence;
            EXPECT_EQ(ProbeFrom("127.0.0.66"), "PC 7");
            EXPECT_EQ(ProveFrom("127.0.0.66", other), "refused");
        }
        EXPECT_EQ(ProveFrom("127.0.0.10"), c.given ? "ok PC 7" : "trial PC 7");
        ASSERT_TRUE(WaitRemembered({"127.0.0.10", kAgentAddress}));
        std::string log = Stop();
        thread_ = std::thread();
        EXPECT_EQ(Count(log, "remembering the console"), c.first != nullptr ? 2u : 1u) << log;
        EXPECT_EQ(Count(log, "refused 127.0.0.66: its key " + keyed::Fingerprint(other.Public()) +
                                 " is not the room's console key"),
                  1u)
            << log;
        bool missing = false;
        std::string error;
        const auto kept = keyed::ReadPublicKeyFile(keyed::KeyRole::console,
                                                   FirstConsoleKeyPath(statePath_), missing, error);
        EXPECT_EQ(kept.has_value(), c.first != nullptr) << "a given key is never replaced";
    }
}

// The screen's door (Linux): only the room's console reaches the screen server behind it, and
// what it reads arrives sealed on the way.
TEST_F(ServeStateTest, TheScreensDoorLetsOnlyTheRoomsConsoleThrough) {
    int error = 0;
    platform::Socket screen = platform::Listen("127.0.0.1", 0, 4, error);
    ASSERT_TRUE(screen.Valid());
    relayPort_ = platform::LocalPort(screen);
    screenPort_ = PickFreePort();
    std::atomic<bool> serving{true};
    std::thread server([&] {
        // A screen server's first words to every connection.
        while (serving && platform::WaitReadable(screen, 50) != platform::Wait::failed) {
            std::string peer;
            platform::SetNonBlocking(screen, true);
            platform::Socket viewer = platform::Accept(screen, peer);
            if (viewer.Valid()) {
                platform::Send(viewer, "RFB 003.008\n", 12);
                platform::ShutdownSend(viewer);
                ReceiveUntilClosed(viewer, kBound);
            }
        }
    });
    Start();
    EXPECT_EQ(ProveFrom("127.0.0.9"), "trial PC 7"); // the agent keeps the room's key
    auto greeting = [&](const keyed::SecretKey* key) {
        platform::Socket network = platform::CreateTcpSocket();
        int code = 0;
        platform::SetNonBlocking(network, true);
        platform::StartConnect(network, kAgentAddress, screenPort_);
        if (platform::FinishConnect(network, kBound, code) != platform::Wait::ready) {
            return std::string("no connection");
        }
        if (key == nullptr) {
            return ReceiveUntilClosed(network, kBound);
        }
        keyed::KeyedConnection keyed = keyed::OpenKeyedConnection(
            std::move(network), *key, [](const keyed::PublicKey&) { return true; }, kBound);
        if (keyed.met.result != keyed::HandshakeResult::done) {
            return std::string("refused");
        }
        return ReceiveUntilClosed(keyed.plain, kBound);
    };
    const keyed::SecretKey other = *keyed::GenerateSecretKey();
    EXPECT_EQ(greeting(&RoomKey()), "RFB 003.008\n");
    EXPECT_EQ(greeting(&other), "refused");
    EXPECT_EQ(greeting(nullptr), "") << "a viewer without a key gets not a byte";
    serving = false;
    server.join();
    std::string log = Stop();
    EXPECT_EQ(Count(log, "refused a connection from 127.0.0.1: its key"), 1u) << log;
}

// A machine passing the bytes on between the console and this PC (a student's laptop that
// answered the search in the PC's place): the console's proof names the laptop's address, so
// the PC refuses it and keeps neither the laptop as its console nor the key.
TEST_F(ServeStateTest, AProofPassedOnByAnotherMachineIsRefusedAndNothingIsRemembered) {
    Start();
    int error = 0;
    platform::Socket relayListener = platform::Listen("127.0.0.8", 0, 4, error);
    ASSERT_TRUE(relayListener.Valid());
    std::thread relay([&] {
        std::string peer;
        platform::Socket pc;
        if (platform::WaitReadable(relayListener, kBound) != platform::Wait::ready ||
            !(pc = ConnectFrom("127.0.0.8", kAgentAddress, keyPort_)).Valid()) {
            return;
        }
        platform::Socket console = platform::Accept(relayListener, peer);
        std::vector<platform::SocketWatch> watches{{console.Native(), false}, {pc.Native(), false}};
        char buffer[512];
        int got = 0;
        while (platform::WaitAnyReadable(watches, kBound) == platform::Wait::ready &&
               (got = platform::Receive(watches[0].readable ? console : pc, buffer,
                                        sizeof buffer)) > 0) {
            platform::Send(watches[0].readable ? pc : console, buffer, got);
        }
    });
    EXPECT_EQ(
        ProveConsoleFrom("127.0.0.9", "127.0.0.8", platform::LocalPort(relayListener), RoomKey()),
        "handshake failed");
    relay.join();
    EXPECT_FALSE(std::filesystem::exists(FirstConsoleKeyPath(statePath_)));
    // The console itself, without the laptop between, but naming no address (or a bad one) in
    // its hello: answered, not remembered.
    for (const char* hello : {"hello", "hello 127.0.0.300", "hello 127.0.0.9 "}) {
        EXPECT_EQ(ProveConsoleFrom("127.0.0.9", kAgentAddress, keyPort_, RoomKey(), hello),
                  "trial PC 7");
    }
    EXPECT_FALSE(std::filesystem::exists(statePath_));
    EXPECT_EQ(ProveFrom("127.0.0.9"), "trial PC 7");
    ASSERT_TRUE(WaitRemembered({"127.0.0.9", kAgentAddress}));
    std::string log = Stop();
    EXPECT_EQ(Count(log, "cluma-agent: not remembering the console that proved itself from "
                         "127.0.0.9: its hello names no address of its own\n"),
              1u)
        << log;
}

TEST_F(ServeStateTest, AnAgentOnAllAddressesDoesNotTakeThisMachineForItsConsole) {
    Start("", "");
    EXPECT_EQ(ProveConsoleFrom("127.0.0.9", "127.0.0.1", keyPort_, RoomKey()), "trial PC 7");
    std::string log = Stop();
    EXPECT_FALSE(ReadConsoleState(statePath_).has_value());
    EXPECT_EQ(Count(log, "not remembering 127.0.0.9 as the console: it proved itself from this "
                         "machine"),
              1u)
        << log;
}

TEST_F(ServeStateTest, APinnedAgentRemembersOnlyItsConsoleAndWritesAtMostOnceAMinute) {
    std::string error;
    ASSERT_TRUE(WriteConsoleState(statePath_, {"127.0.0.66", kAgentAddress}, error)) << error;
    Start("127.0.0.9");
    // What was remembered before the pin is forgotten at once.
    EXPECT_TRUE(WaitFor([&] { return !ReadConsoleState(statePath_).has_value(); }, kBound));
    // No key given: the first is kept only from the pinned address.
    EXPECT_EQ(ProveFrom("127.0.0.10"), "refused");
    EXPECT_EQ(ProveFrom("127.0.0.9"), "ok PC 7");
    EXPECT_EQ(ProveFrom("127.0.0.10"), "ok PC 7"); // served after the one from .9
    // Within the minute of the forgetting: held back, then written on the idle wake-up.
    EXPECT_FALSE(ReadConsoleState(statePath_).has_value());
    clockSeconds_ = 60;
    ASSERT_TRUE(WaitRemembered({"127.0.0.9", kAgentAddress}));
    std::string log = Stop();
    EXPECT_EQ(Count(log, "remembering the console"), 1u) << log;
    EXPECT_EQ(Count(log, "cluma-agent: refused the console key " +
                             keyed::Fingerprint(RoomKey().Public()) +
                             " of 127.0.0.10: this agent takes a first key only from its "
                             "console 127.0.0.9\n"),
              1u)
        << log;
    EXPECT_EQ(Count(log, "trial room"), 0u) << log;
}

TEST_F(ServeStateTest, AnAddressNotOnThisMachineIsWaitedForUntilStop) {
    ServeSettings settings;
    settings.bindAddress = "192.0.2.7"; // a documentation address: never on a test machine
    settings.port = PickFreePort();
    settings.bindRetryMs = 20;
    std::atomic<int> result{-1};
    thread_ = std::thread([&] { result = ServeProbes(settings, stop_, out_, err_); });
    // Several tries pass without the agent giving up.
    EXPECT_FALSE(WaitFor([&] { return result.load() != -1; }, 300));
    std::string log = Stop();
    EXPECT_EQ(result.load(), 0);
    EXPECT_EQ(Count(log, "cluma-agent: the address 192.0.2.7 is not on this machine (yet); trying "
                         "again every 0.02 s"),
              1u)
        << log;
}

TEST_F(ServeStateTest, AStateFileThatCannotBeWrittenIsReportedOnceAndServingGoesOn) {
    statePath_ = dir_.Path("a-folder");
    std::filesystem::create_directories(statePath_);
    Start();
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(ProveFrom("127.0.0.9"), "trial PC 7");
    }
    std::string log = Stop();
    EXPECT_EQ(Count(log, "cannot remember the console 127.0.0.9"), 1u) << log;
}

} // namespace
