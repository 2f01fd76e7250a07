// A PC's screen door under a jam: eight peers, each from an address of its own, dripping one
// byte a second as if their hello were on its way. Each is let go at the handshake's deadline,
// not held for as long as it drips, and the console that proved itself before still gets
// through at once.
#include "keyed/keyed_client.h"
#include "node/keyed_door.h"
#include "platform/net.h"
#include "support/fake_agent.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

namespace {

constexpr int kBound = 10000;
constexpr const char* kConsole = "127.0.0.9";
constexpr int kDrippers = 8;
// A dripper let go at the 2 s deadline has sent about three bytes; one held until its hello's
// 40 bytes were in would send them all.
constexpr int kBytesBeforeLetGo = 10;

const keyed::SecretKey& Key(int which) {
    static const keyed::SecretKey keys[] = {*keyed::GenerateSecretKey(),
                                            *keyed::GenerateSecretKey()};
    return keys[which];
}

platform::Socket ConnectFrom(const char* source, std::uint16_t port) {
    platform::Socket socket = platform::CreateTcpSocket();
    int error = 0;
    if (!platform::Bind(socket, source, 0, error) || !platform::SetNonBlocking(socket, true) ||
        !platform::StartConnect(socket, "127.0.0.1", port) ||
        platform::FinishConnect(socket, kBound, error) != platform::Wait::ready) {
        return platform::Socket();
    }
    return socket;
}

// Drips a byte a second, the start of a console's hello and then zeros, until the door closes
// the connection; the bytes it sent by then.
int DripUntilClosed(const platform::Socket& socket, const std::atomic<bool>& stop) {
    static constexpr char kTag[] = "ClumaK02";
    for (int sent = 0; !stop.load(); ++sent) {
        const char drop = sent < 8 ? kTag[sent] : '\0';
        if (platform::Send(socket, &drop, 1) != 1) {
            return sent;
        }
        if (platform::WaitReadable(socket, 1000) == platform::Wait::ready) {
            char got = 0;
            if (platform::Receive(socket, &got, 1) <= 0) {
                return sent + 1;
            }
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
    auto logged = [&](const std::string& part) {
        std::lock_guard<std::mutex> hold(lock);
        return log.find(part) != std::string::npos;
    };
    std::atomic<bool> stop{false};
    std::vector<std::thread> threads;
    {
        KeyedDoor door(std::move(settings));
        // Ends the peers and the accepting thread before the door goes, whatever the test's end.
        struct Ending {
            std::atomic<bool>& stop;
            std::vector<std::thread>& threads;
            ~Ending() {
                stop = true;
                for (std::thread& thread : threads) {
                    thread.join();
                }
            }
        } ending{stop, threads};
        int error = 0;
        platform::Socket listener = platform::Listen("127.0.0.1", 0, 64, error);
        ASSERT_TRUE(listener.Valid());
        platform::SetNonBlocking(listener, true);
        const std::uint16_t port = platform::LocalPort(listener);
        threads.emplace_back([&] {
            while (!stop && platform::WaitReadable(listener, 50) != platform::Wait::failed) {
                std::string peer;
                platform::Socket connection = platform::Accept(listener, peer);
                if (connection.Valid()) {
                    door.Take(std::move(connection), peer);
                }
            }
        });
        auto prove = [&] {
            return keyed::OpenKeyedConnection(
                ConnectFrom(kConsole, port), Key(1), [](const keyed::PublicKey&) { return true; },
                1000);
        };
        // The console proves itself once: the door knows its address from then on.
        ASSERT_EQ(prove().met.result, keyed::HandshakeResult::done);

        std::atomic<int> firstDrips[kDrippers];
        for (int i = 0; i < kDrippers; ++i) {
            firstDrips[i] = -1;
            threads.emplace_back([&, i] {
                const std::string source = "127.0.0." + std::to_string(21 + i);
                for (bool first = true; !stop; first = false) {
                    platform::Socket socket = ConnectFrom(source.c_str(), port);
                    const int sent = socket.Valid() ? DripUntilClosed(socket, stop) : -1;
                    if (first) {
                        firstDrips[i] = sent;
                    }
                    // A jammer comes back a second later, as it would to keep its places.
                    std::this_thread::sleep_for(std::chrono::seconds(1));
                }
            });
        }
        ASSERT_TRUE(WaitFor(
            [&] { return logged("too many connections are proving themselves already"); }, kBound))
            << "the door was not filled by the drippers: " << log;
        const auto start = std::chrono::steady_clock::now();
        const keyed::KeyedConnection console = prove();
        EXPECT_EQ(console.met.result, keyed::HandshakeResult::done);
        EXPECT_LE(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
        ASSERT_TRUE(WaitFor(
            [&] {
                for (const auto& drips : firstDrips) {
                    if (drips.load() < 0) {
                        return false;
                    }
                }
                return true;
            },
            kBound))
            << "a dripper was not let go";
        for (const auto& drips : firstDrips) {
            EXPECT_LT(drips.load(), kBytesBeforeLetGo);
        }
    }
    platform::StopNetworking();
    // Each source's refusal is said once, however often it came back within the minute.
    for (int i = 0; i < kDrippers; ++i) {
        const std::string line = "cluma-screen: refused a connection from 127.0.0." +
                                 std::to_string(21 + i) +
                                 ": it did not prove itself with the room's console key\n";
        std::size_t count = 0;
        for (std::size_t at = log.find(line); at != std::string::npos;
             at = log.find(line, at + 1)) {
            ++count;
        }
        EXPECT_LE(count, 1u) << log;
    }
}

} // namespace
