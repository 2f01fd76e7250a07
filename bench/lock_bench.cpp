// Locking a room: COUNT of the product's screen servers (natively, each on its own loopback
// address, 127.0.0.10 on) watched by the wall's thumbnail connections, and TRIES times "lock
// all" from them. Each try measures, from the moment the first lock command is queued, until
// every PC's report that it is locked has come back to the console: by then each server has
// stopped taking input and handed the lock to the student's screen (here a record in memory;
// on Windows the lock's window is shown by a thread of its own after that hand-over). Prints
// the median, the 95th percentile and the longest.
//   lock_bench [COUNT] [TRIES]      (30 and 20 unless given)
#include "keyed/signing_keys.h"
#include "platform/net.h"
#include "remote/vnc_connection.h"
#include "screen/screen_server.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

// Fills the requested area row by row with one colour. The row offset uses size.width, so the area
// must lie inside size.
class StillDesktop : public Desktop {
public:
    FrameSize Size() override { return {1280, 800}; }
    bool Capture(std::uint32_t* pixels, FrameSize size, const ScreenRect& area) override {
        for (int y = area.y; y < area.y + area.height; ++y) {
            std::fill_n(pixels + y * size.width + area.x, area.width, 0x336699u);
        }
        return true;
    }
    CursorShape Cursor() override { return {}; }
    PointerPosition Pointer() override { return {}; }
    void MovePointer(int, int, int) override {}
    void PressKey(std::uint32_t, bool) override {}
    bool SecureAttention(std::string&) override { return false; }
};

// Does nothing, so a try measures only the server's side of the lock hand-over.
class CountingStudent : public StudentScreen {
public:
    void Lock(const std::string&) override {}
    void Unlock() override {}
    void ShowMessage(const std::string&) override {}
    bool MessageOpen() override { return false; }
};

// How many of the room's PCs last reported being locked, and a wait for all of them.
class Room {
public:
    // Without reported_, the first wait for "all unlocked" would pass at once, since locked_
    // starts all false.
    explicit Room(int count) : locked_(count, false), reported_(count, false) {}
    // pc must be below the count given to the constructor.
    void Reported(int pc, bool locked) {
        std::lock_guard<std::mutex> hold(lock_);
        locked_[pc] = locked;
        reported_[pc] = true;
        changed_.notify_all();
    }
    // The predicate is re-checked under the mutex after each notify. The result is false if the
    // bound passes with it still false. reported_ is never cleared, so later waits rest on locked_
    // alone.
    bool WaitForAll(bool locked, std::chrono::seconds bound) {
        std::unique_lock<std::mutex> hold(lock_);
        return changed_.wait_for(hold, bound, [&] {
            return std::all_of(reported_.begin(), reported_.end(), [](bool r) { return r; }) &&
                   std::all_of(locked_.begin(), locked_.end(), [&](bool l) { return l == locked; });
        });
    }

private:
    std::mutex lock_;
    std::condition_variable changed_;
    std::vector<bool> locked_, reported_;
};

class Thumbnail : public VncListener {
public:
    Thumbnail(Room& room, int pc) : room_(room), pc_(pc) {}
    void OnOutcome(ConnectionOutcome) override {}
    void OnFrameResized(int, int) override {}
    void OnRegionUpdated(int, int, int, int) override {}
    void OnDesktopName(const std::string&) override {}
    void OnScreenState(ScreenState state) override { room_.Reported(pc_, state.locked); }

private:
    Room& room_;
    int pc_;
};

} // namespace

int main(int argc, char** argv) {
    const int count = argc > 1 ? std::atoi(argv[1]) : 30;
    const int tries = argc > 2 ? std::atoi(argv[2]) : 20;
    if (count <= 0 || count > 200 || tries <= 0) {
        std::fprintf(stderr, "usage: lock_bench [COUNT] [TRIES]\n");
        return 64;
    }
    platform::StartNetworking(2, 2);
    const keyed::SecretKey console = *keyed::GenerateSecretKey();
    struct Pc {
        StillDesktop desktop;
        CountingStudent student;
        keyed::SecretKey key = *keyed::GenerateSecretKey();
        std::ostringstream log;
        std::unique_ptr<ScreenServer> server;
        std::thread serving;
    };
    std::vector<std::unique_ptr<Pc>> pcs;
    std::atomic<bool> stop{false};
    for (int i = 0; i < count; ++i) {
        auto pc = std::make_unique<Pc>();
        ScreenServerSettings settings;
        settings.bindAddress = "127.0.0." + std::to_string(10 + i);
        settings.password = "fernway_417";
        settings.pcKey = [key = pc->key] { return std::optional<keyed::SecretKey>(key); };
        settings.acceptConsole = [key = console.Public()](const keyed::PublicKey& shown) {
            return shown == key;
        };
        settings.student = &pc->student;
        // Each Pc sits behind a unique_ptr, so the desktop, student and log the server is given
        // keep their addresses as pcs grows.
        pc->server = std::make_unique<ScreenServer>(pc->desktop, settings, pc->log);
        std::string error;
        if (!pc->server->Start(error)) {
            std::fprintf(stderr, "lock_bench: %s: %s\n", settings.bindAddress.c_str(),
                         error.c_str());
            return 1;
        }
        // Each server runs on its own thread until stop is raised.
        pc->serving = std::thread([server = pc->server.get(), &stop] { server->Run(stop); });
        pcs.push_back(std::move(pc));
    }
    Room room(count);
    std::vector<std::unique_ptr<Thumbnail>> listeners;
    std::vector<std::unique_ptr<VncConnection>> wall;
    for (int i = 0; i < count; ++i) {
        listeners.push_back(std::make_unique<Thumbnail>(room, i));
        VncSettings settings;
        settings.address = "127.0.0." + std::to_string(10 + i);
        settings.password = "fernway_417";
        settings.consoleKey = console;
        settings.acceptPc = [](const keyed::PublicKey&) { return true; };
        settings.thumbnailWidth = 256;
        settings.thumbnailHeight = 160;
        wall.push_back(std::make_unique<VncConnection>(settings, *listeners.back()));
    }
    // The start state: every PC must report unlocked once before timing begins.
    if (!room.WaitForAll(false, std::chrono::seconds(30))) {
        std::fprintf(stderr, "lock_bench: not every PC reported within 30 s\n");
        return 1;
    }
    std::vector<double> took;
    for (int t = 0; t < tries; ++t) {
        // The clock starts before the first command is queued, so queuing all count commands is
        // part of the time.
        const auto start = std::chrono::steady_clock::now();
        for (auto& connection : wall) {
            connection->SendCommand({ScreenCommandKind::lock, "Eyes to the front, please."});
        }
        if (!room.WaitForAll(true, std::chrono::seconds(10))) {
            std::fprintf(stderr, "lock_bench: not every PC locked within 10 s\n");
            return 1;
        }
        took.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count());
        // The unlock is not timed. Waiting until all are unlocked again makes the next try start
        // from the same state.
        for (auto& connection : wall) {
            connection->SendCommand({ScreenCommandKind::unlock, ""});
        }
        if (!room.WaitForAll(false, std::chrono::seconds(10))) {
            std::fprintf(stderr, "lock_bench: not every PC unlocked within 10 s\n");
            return 1;
        }
    }
    std::sort(took.begin(), took.end());
    // The index is min(n - 1, floor(share x n)). With 20 tries, 0.5 picks index 10 and 0.95 picks
    // index 19, the same as the longest.
    const auto at = [&](double share) {
        return took[std::min(took.size() - 1, static_cast<std::size_t>(share * took.size()))];
    };
    std::printf("lock all %d PCs (%d tries) | until every PC reported locked: median %.1f ms, "
                "95th percentile %.1f ms, longest %.1f ms\n",
                count, tries, at(0.5), at(0.95), took.back());
    // The connections close while the servers still run. After that, stop ends each Run and the
    // joins can return.
    wall.clear();
    stop = true;
    for (auto& pc : pcs) {
        pc->serving.join();
    }
    platform::StopNetworking();
    return 0;
}
