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
// And a room of COUNT PCs for the console's wall: the product's screen server over a noise
// desktop on 127.0.0.FIRST, .FIRST+1, ... port 5900, each letting in the console whose public
// key is in KEY_FILE; says "serving COUNT" once they listen; each line "change" on standard
// input changes 5 % of every screen; the end of input ends them:
//   wall_bench serve COUNT FIRST KEY_FILE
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
#include <memory>
#include <mutex>
#include <optional>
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

// The room's servers' log lines, to standard output, one whole line at a time.
class SharedOutput : public std::streambuf {
protected:
    int overflow(int c) override {
        if (c == EOF) {
            return 0;
        }
        line_.push_back(static_cast<char>(c));
        if (c == '\n') {
            static std::mutex lock;
            std::lock_guard<std::mutex> hold(lock);
            std::fwrite(line_.data(), 1, line_.size(), stdout);
            std::fflush(stdout);
            line_.clear();
        }
        return c;
    }

private:
    std::string line_;
};

int Serve(char** argv) {
    const int count = std::atoi(argv[2]), first = std::atoi(argv[3]);
    bool missing = false;
    std::string error;
    const std::optional<keyed::PublicKey> console =
        keyed::ReadPublicKeyFile(keyed::KeyRole::console, argv[4], missing, error);
    if (!console || count <= 0 || first <= 0 || first + count > 255) {
        std::fprintf(stderr, "wall_bench: serve COUNT FIRST KEY_FILE (%s)\n", error.c_str());
        return 2;
    }
    struct Pc {
        NoiseDesktop desktop;
        keyed::SecretKey key = *keyed::GenerateSecretKey();
        SharedOutput output; // each server's own, so that its lines stay whole
        std::ostream log{&output};
        std::unique_ptr<ScreenServer> server;
        std::thread serving;
    };
    std::vector<std::unique_ptr<Pc>> room;
    std::atomic<bool> stop{false};
    for (int i = 0; i < count; ++i) {
        auto pc = std::make_unique<Pc>();
        ScreenServerSettings settings;
        settings.bindAddress = "127.0.0." + std::to_string(first + i);
        settings.password = "fernway_417";
        settings.pcKey = [key = pc->key] { return std::optional<keyed::SecretKey>(key); };
        settings.acceptConsole = [key = *console](const keyed::PublicKey& shown) {
            return shown == key;
        };
        pc->server = std::make_unique<ScreenServer>(pc->desktop, settings, pc->log);
        if (!pc->server->Start(error)) {
            std::fprintf(stderr, "wall_bench: %s: %s\n", settings.bindAddress.c_str(),
                         error.c_str());
            return 1;
        }
        pc->serving = std::thread([server = pc->server.get(), &stop] { server->Run(stop); });
        room.push_back(std::move(pc));
    }
    std::printf("serving %d\n", count);
    std::fflush(stdout);
    char line[64];
    while (std::fgets(line, sizeof line, stdin) != nullptr) {
        if (std::string(line).rfind("change", 0) == 0) {
            for (auto& pc : room) {
                pc->desktop.Change();
            }
        }
    }
    stop = true;
    for (auto& pc : room) {
        pc->serving.join();
    }
    return 0;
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
    if (argc == 5 && std::string(argv[1]) == "serve") {
        return Serve(argv);
    }
    const double seconds = argc > 1 ? std::atof(argv[1]) : 10;
    const WallLayout wall = ThirtyPcWall();
    Measure("thumbnail of a 30-PC wall:", wall.pictureWidth, wall.pictureHeight, seconds);
    Measure("whole screen (as the viewer):", 0, 0, seconds);
    platform::StopNetworking();
    return 0;
}
