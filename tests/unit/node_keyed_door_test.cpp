// A PC's screen door under a jam: eight peers, each from an address of its own, dripping one
// byte a second as if their hello were on its way. Each is let go at the handshake's deadline,
// not held for as long as it drips, and the console that proved itself before still gets
// through at once.
#include "keyed/keyed_client.h"
#include "node/keyed_door.h"
#include "platform/net.h"
#include "support/console_prover.h"
#include "support/fake_agent.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

namespace {

constexpr int kBound = 10000;
constexpr int kDrippers = 8;
// A dripper let go at the 2 s deadline has sent about three bytes; one held until its hello's
// 40 bytes were in would send them all.
constexpr int kBytesBeforeLetGo = 10;

const keyed::SecretKey& Key(int which) {
    static const keyed::SecretKey keys[] = {*keyed::GenerateSecretKey(),
                                            *keyed::GenerateSecretKey()};
    return keys[which];
}

// Drips a byte a second, the start of a console's hello and then zeros, until the door closes
// the connection; the bytes it sent by then (-1: stopped first).
int DripUntilClosed(const platform::Socket& socket, const std::stop_token& stop) {
    static constexpr char kTag[] = "ClumaK02";
    for (int sent = 0; !stop.stop_requested(); ++sent) {
        const char drop = sent < 8 ? kTag[sent] : '\0';
        char got = 0;
        if (platform::Send(socket, &drop, 1) != 1 ||
            (platform::WaitReadable(socket, 1000) == platform::Wait::ready &&
             platform::Receive(socket, &got, 1) <= 0)) {
            return sent + 1;
        }
    }
    return -1;
}

TEST(KeyedDoor, EightDrippingPeersAreLetGoAtTheDeadlineAndTheConsoleGetsInAtOnce) {
    ASSERT_TRUE(platform::StartNetworking(2, 2));
    std::mutex lock;
    std::string log;
    KeyedDoorSettings settings;
    settings.pcKey = [] { return std::optional<keyed::SecretKey>(Key(0)); };
    settings.acceptConsole = [](const keyed::PublicKey& key) { return key == Key(1).Public(); };
    settings.handOver = [](platform::Socket, const std::string&) {};
    settings.log = [&](const std::string& line) {
        std::lock_guard<std::mutex> hold(lock);
        log += line + "\n";
    };
    int error = 0;
    platform::Socket listener = platform::Listen("127.0.0.1", 0, 64, error);
    ASSERT_TRUE(listener.Valid());
    platform::SetNonBlocking(listener, true);
    const std::uint16_t port = platform::LocalPort(listener);
    std::atomic<int> firstDrips[kDrippers];
    {
        KeyedDoor door(std::move(settings));
        std::vector<std::jthread> threads; // stopped and joined before the door goes
        threads.emplace_back([&](std::stop_token stop) {
            while (!stop.stop_requested() &&
                   platform::WaitReadable(listener, 50) != platform::Wait::failed) {
                std::string peer;
                if (platform::Socket connection = platform::Accept(listener, peer);
                    connection.Valid()) {
                    door.Take(std::move(connection), peer);
                }
            }
        });
        auto prove = [&] {
            return keyed::OpenKeyedConnection(
                ConnectFrom("127.0.0.9", "127.0.0.1", port), Key(1),
                [](const keyed::PublicKey&) { return true; }, 1000);
        };
        // The console proves itself once: the door knows its address from then on.
        ASSERT_EQ(prove().met.result, keyed::HandshakeResult::done);
        for (int i = 0; i < kDrippers; ++i) {
            firstDrips[i] = -1;
            threads.emplace_back([&, i](std::stop_token stop) {
                for (bool first = true; !stop.stop_requested(); first = false) {
                    platform::Socket socket =
                        ConnectFrom("127.0.0." + std::to_string(21 + i), "127.0.0.1", port);
                    const int sent = socket.Valid() ? DripUntilClosed(socket, stop) : -1;
                    firstDrips[i] = first ? sent : firstDrips[i].load();
                    // A jammer comes back a second later, as it would to keep its places.
                    std::this_thread::sleep_for(std::chrono::seconds(1));
                }
            });
        }
        ASSERT_TRUE(WaitFor(
            [&] {
                std::lock_guard<std::mutex> hold(lock);
                return log.find("too many connections are proving themselves") != log.npos;
            },
            kBound))
            << "the drippers did not fill the door";
        const auto start = std::chrono::steady_clock::now();
        const keyed::KeyedConnection console = prove();
        EXPECT_EQ(console.met.result, keyed::HandshakeResult::done);
        EXPECT_LE(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
        EXPECT_TRUE(WaitFor(
            [&] {
                return std::all_of(std::begin(firstDrips), std::end(firstDrips),
                                   [](const std::atomic<int>& drips) { return drips >= 0; });
            },
            kBound))
            << "a dripper was not let go";
        for (std::jthread& thread : threads) {
            thread.request_stop(); // all at once: each then ends within its second
        }
    }
    platform::StopNetworking();
    for (const auto& drips : firstDrips) {
        EXPECT_LT(drips.load(), kBytesBeforeLetGo);
    }
}

} // namespace
