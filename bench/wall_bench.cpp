// The wall's cost on the network and on a PC: the product's screen server (natively, over a
// desktop in memory of 1280 x 800 noise) watched by the product's connection as the wall uses
// it, through a relay that counts what crosses the room. Prints, for a thumbnail of the size a
// 1920 x 1080 console gives each of 30 PCs, and for the whole screen as a viewer takes it:
//   - bytes per refresh while 5 % of the screen changes once a second;
//   - bytes in 10 s of a still screen;
//   - the server thread's CPU (% of one core) while the still screen is watched.
//   wall_bench [SECONDS]   (default 10 per measurement)
// And, for the watching benchmark, a wall's one connection to a screen server elsewhere (the
// room's console key read from KEY_FILE), held for SECONDS; prints "thumbnail W x H" once the
// server has made its screen small, or why not:
//   wall_bench watch HOST PORT KEY_FILE SECONDS
#include "keyed/key_store.h"
#include "keyed/signing_keys.h"
#include "platform/net.h"
#include "remote/vnc_connection.h"
#include "screen/screen_server.h"
#include "wall/wall_layout.h"

#include <pthread.h>
#include <time.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <random>
#include <sstream>
#include <thread>
#include <vector>

namespace {

constexpr int kWidth = 1280, kHeight = 800;
constexpr int kBlockWidth = 320, kBlockHeight = 160; // 5 % of the screen

// A screen of noise; Change() draws new noise into one block of 5 % of it.
class NoiseDesktop : public Desktop {
public:
    NoiseDesktop() : pixels_(kWidth * kHeight) {
        for (std::uint32_t& pixel : pixels_) {
            pixel = random_() & 0xFFFFFF;
        }
    }
    void Change() {
        std::lock_guard<std::mutex> hold(lock_);
        const int x0 = static_cast<int>(random_() % (kWidth - kBlockWidth));
        const int y0 = static_cast<int>(random_() % (kHeight - kBlockHeight));
        for (int y = y0; y < y0 + kBlockHeight; ++y) {
            for (int x = x0; x < x0 + kBlockWidth; ++x) {
                pixels_[y * kWidth + x] = random_() & 0xFFFFFF;
            }
        }
    }
    FrameSize Size() override { return {kWidth, kHeight}; }
    bool Capture(std::uint32_t* pixels, FrameSize size, const ScreenRect& area) override {
        std::lock_guard<std::mutex> hold(lock_);
        for (int y = area.y; y < area.y + area.height; ++y) {
            std::copy_n(&pixels_[y * kWidth + area.x], area.width,
                        &pixels[y * size.width + area.x]);
        }
        return true;
    }
    CursorShape Cursor() override { return {}; }
    PointerPosition Pointer() override { return {}; }
    void MovePointer(int, int, int) override {}
    void PressKey(std::uint32_t, bool) override {}
    bool SecureAttention(std::string&) override { return false; }

private:
    std::mutex lock_;
    std::mt19937 random_{7};
    std::vector<std::uint32_t> pixels_;
};

// A relay on 127.0.0.1 to the server that counts the bytes the server sends.
class CountingRelay {
public:
    explicit CountingRelay(std::uint16_t serverPort) : serverPort_(serverPort) {
        int error = 0;
        listener_ = platform::Listen("127.0.0.1", 0, 1, error);
        thread_ = std::thread([this] { Serve(); });
    }
    ~CountingRelay() {
        stop_ = true;
        thread_.join();
    }
    std::uint16_t Port() const { return platform::LocalPort(listener_); }
    long long Sent() const { return sent_.load(); }

private:
    void Serve() {
        while (!stop_ && platform::WaitReadable(listener_, 50) != platform::Wait::ready) {
        }
        std::string peer;
        platform::Socket client = platform::Accept(listener_, peer);
        platform::Socket server = platform::CreateTcpSocket();
        int error = 0;
        platform::SetNonBlocking(server, true);
        platform::StartConnect(server, "127.0.0.1", serverPort_);
        if (!client.Valid() ||
            platform::FinishConnect(server, 5000, error) != platform::Wait::ready) {
            return;
        }
        platform::SetNonBlocking(server, false);
        std::thread upward([&] { Copy(client, server, nullptr); });
        Copy(server, client, &sent_);
        platform::ShutdownSend(server);
        upward.join();
    }
    void Copy(const platform::Socket& from, const platform::Socket& to,
              std::atomic<long long>* count) {
        char buffer[65536];
        while (!stop_) {
            if (platform::WaitReadable(from, 50) != platform::Wait::ready) {
                continue;
            }
            int got = platform::Receive(from, buffer, sizeof buffer);
            if (got <= 0) {
                break;
            }
            if (count != nullptr) {
                *count += got;
            }
            for (int at = 0; at < got;) {
                int put = platform::Send(to, buffer + at, got - at);
                if (put <= 0) {
                    return;
                }
                at += put;
            }
        }
        platform::ShutdownSend(to);
    }

    std::uint16_t serverPort_;
    platform::Socket listener_;
    std::atomic<bool> stop_{false};
    std::atomic<long long> sent_{0};
    std::thread thread_;
};

class Updates : public VncListener {
public:
    void OnOutcome(ConnectionOutcome outcome) override { outcome_ = static_cast<int>(outcome); }
    void OnFrameResized(int width, int height) override {
        width_ = width;
        height_ = height;
    }
    void OnRegionUpdated(int, int, int, int) override { ++updates_; }
    void OnDesktopName(const std::string&) override {}
    std::atomic<int> outcome_{-1};
    std::atomic<int> updates_{0};
    std::atomic<int> width_{0}, height_{0};
};

double ThreadCpuMs(pthread_t thread) {
    clockid_t clock;
    timespec spent{};
    if (pthread_getcpuclockid(thread, &clock) != 0 || clock_gettime(clock, &spent) != 0) {
        return 0;
    }
    return spent.tv_sec * 1000.0 + spent.tv_nsec / 1e6;
}

void Measure(const char* what, int boxWidth, int boxHeight, double seconds) {
    NoiseDesktop desktop;
    const keyed::SecretKey console = *keyed::GenerateSecretKey();
    const keyed::SecretKey pc = *keyed::GenerateSecretKey();
    ScreenServerSettings settings;
    settings.port = 0;
    settings.password = "fernway_417";
    settings.pcKey = [&pc] { return std::optional<keyed::SecretKey>(pc); };
    settings.acceptConsole = [&console](const keyed::PublicKey& key) {
        return key == console.Public();
    };
    std::ostringstream log;
    ScreenServer server(desktop, settings, log);
    std::string error;
    if (!server.Start(error)) {
        std::fprintf(stderr, "wall_bench: %s\n", error.c_str());
        std::exit(1);
    }
    std::atomic<bool> stop{false};
    std::thread serving([&] { server.Run(stop); });
    CountingRelay relay(server.Port());
    Updates updates;
    VncSettings connection;
    connection.address = "127.0.0.1";
    connection.port = relay.Port();
    connection.password = "fernway_417";
    connection.consoleKey = console;
    connection.thumbnailWidth = boxWidth;
    connection.thumbnailHeight = boxHeight;
    VncConnection watching(connection, updates);
    const auto wait = [](double s) {
        std::this_thread::sleep_for(std::chrono::duration<double>(s));
    };
    wait(3); // connected, made small, and the first whole picture sent
    if (updates.outcome_ != static_cast<int>(ConnectionOutcome::connected)) {
        std::fprintf(stderr, "wall_bench: not connected (%d)\n", updates.outcome_.load());
        std::exit(1);
    }
    // 5 % of the screen changes once a second.
    const long long before = relay.Sent();
    const int refreshes = static_cast<int>(seconds);
    for (int i = 0; i < refreshes; ++i) {
        desktop.Change();
        wait(1);
    }
    const double perRefresh = static_cast<double>(relay.Sent() - before) / refreshes;
    // Still.
    wait(2);
    const long long stillFrom = relay.Sent();
    const double cpuFrom = ThreadCpuMs(serving.native_handle());
    wait(seconds);
    const long long still = relay.Sent() - stillFrom;
    const double cpu = (ThreadCpuMs(serving.native_handle()) - cpuFrom) / (seconds * 1000) * 100;
    std::printf("%-34s %4d x %-4d | %8.0f bytes per refresh (5 %% changed) | %6lld bytes in %.0f s "
                "still | server thread %.2f %% CPU while still\n",
                what, updates.width_.load(), updates.height_.load(), perRefresh, still, seconds,
                cpu);
    std::fflush(stdout);
    watching.Stop();
    stop = true;
    serving.join();
}

// The picture a 1920 x 1080 console gives each of 30 PCs.
WallLayout ThirtyPcWall() {
    return LayOutWall({0, 0, 1920 - 170, 1080 - 80}, 30);
}

int Watch(char** argv) {
    keyed::OwnKey console = keyed::LoadOrMakeSecretKey(keyed::KeyRole::console, argv[4]);
    if (!console.key) {
        std::fprintf(stderr, "wall_bench: no console key in %s\n", argv[4]);
        return 1;
    }
    const WallLayout wall = ThirtyPcWall();
    Updates updates;
    VncSettings connection;
    connection.address = argv[2];
    connection.port = static_cast<std::uint16_t>(std::atoi(argv[3]));
    connection.password = "fernway_417";
    connection.consoleKey = *console.key;
    connection.thumbnailWidth = wall.pictureWidth;
    connection.thumbnailHeight = wall.pictureHeight;
    VncConnection watching(connection, updates);
    const auto until =
        std::chrono::steady_clock::now() + std::chrono::duration<double>(std::atof(argv[5]));
    bool told = false;
    while (std::chrono::steady_clock::now() < until) {
        if (!told && updates.width_ > 0 && updates.width_ <= wall.pictureWidth &&
            updates.updates_ > 0) {
            std::printf("thumbnail %d x %d\n", updates.width_.load(), updates.height_.load());
            std::fflush(stdout);
            told = true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (!told) {
        std::fprintf(stderr, "wall_bench: no thumbnail from %s:%s (%d)\n", argv[2], argv[3],
                     updates.outcome_.load());
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    platform::StartNetworking(2, 2);
    if (argc == 6 && std::string(argv[1]) == "watch") {
        return Watch(argv);
    }
    const double seconds = argc > 1 ? std::atof(argv[1]) : 10;
    const WallLayout wall = ThirtyPcWall();
    Measure("thumbnail of a 30-PC wall:", wall.pictureWidth, wall.pictureHeight, seconds);
    Measure("whole screen (as the viewer):", 0, 0, seconds);
    platform::StopNetworking();
    return 0;
}
