// What hostile screen servers cost the console's wall: COUNT servers each claim a screen of
// WIDTH x HEIGHT (the largest a server may name is 16384 x 4096), behind the room's door as
// every PC's screen is, and then never make it small nor send a picture. The product's
// thumbnail connections of a 30-PC wall watch them; the bench prints the process's resident
// memory before and once every connection is up, and the frame each tile was given.
//   hostile_tiles_bench COUNT WIDTH HEIGHT
#include "keyed/signing_keys.h"
#include "node/keyed_door.h"
#include "platform/net.h"
#include "remote/vnc_connection.h"
#include "wall/wall_layout.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

// Reads /proc/self/status word by word until the "VmRSS:" label and returns the number after it,
// which the kernel gives in kB. If the file cannot be opened or has no such line, the result is 0,
// and so are both figures printed.
long ResidentKiB() {
    std::ifstream status("/proc/self/status");
    std::string word;
    while (status >> word) {
        if (word == "VmRSS:") {
            long kib = 0;
            status >> kib;
            return kib;
        }
    }
    return 0;
}

// Packs the two bytes high first, as RFB's 16-bit fields go on the wire. Only the low 16 bits
// survive: 16384 gives 0x40 0x00.
std::string BigEndian16(int value) {
    return {char((value >> 8) & 0xFF), char(value & 0xFF)};
}

// Meets one viewer as RFB 3.8 without a password, claims the screen, then reads and ignores
// everything until the viewer goes.
class ClaimingServer {
public:
    // Listens on loopback port 0, so the system picks a free port, which Port then reports. stop_
    // is a reference, so main's flag must outlive every server.
    ClaimingServer(int width, int height, const std::atomic<bool>& stop) : stop_(stop) {
        int error = 0;
        listener_ = platform::Listen("127.0.0.1", 0, 4, error);
        // The explicit length 24 is needed because the fixed tail holds zero bytes, which would
        // cut a construction from a C string short.
        const std::string init = BigEndian16(width) + BigEndian16(height) +
                                 std::string("\x20\x18\x00\x01\x00\xff\x00\xff\x00\xff"
                                             "\x10\x08\x00\x00\x00\x00"
                                             "\x00\x00\x00\x04"
                                             "huge",
                                             24);
        // init is captured by copy, since the constructor's local is gone by the time the thread
        // sends it.
        thread_ = std::thread([this, init] { Serve(init); });
    }
    // The join returns only once Serve has seen stop_, so the flag must be raised before any
    // server is destroyed.
    ~ClaimingServer() { thread_.join(); }
    std::uint16_t Port() const { return platform::LocalPort(listener_); }

private:
    void Serve(const std::string& init) {
        // Polling in 50 ms slices lets a raised stop_ end the wait even if no viewer ever
        // connects.
        while (!stop_ && platform::WaitReadable(listener_, 50) != platform::Wait::ready) {
        }
        if (stop_) {
            return;
        }
        std::string peer;
        platform::Socket viewer = platform::Accept(listener_, peer);
        const std::string hello = "RFB 003.008\n";
        const std::string none("\x01\x01", 2), accepted(4, '\0');
        bool up = viewer.Valid();
        int step = 0;
        // Step i sends said[i] (nothing where it is null) and then reads exactly waitFor[i] bytes.
        // Step 0 sends the version and takes the viewer's 12-byte version, step 1 offers none and
        // takes the one-byte choice, step 2 sends accepted, step 3 takes the viewer's one-byte
        // init, and step 4 sends init with the claimed size.
        const std::string* said[] = {&hello, &none, &accepted, nullptr, &init};
        const int waitFor[] = {12, 1, 0, 1, 0};
        char buffer[4096];
        while (up && !stop_) {
            if (step < 5 && said[step] != nullptr) {
                up = platform::Send(viewer, said[step]->data(), int(said[step]->size())) ==
                     int(said[step]->size());
            }
            // Receive is asked for at most the bytes still owed, so it never eats into the
            // viewer's next message. A result of 0 or less ends the connection.
            for (int got = 0; up && step < 5 && got < waitFor[step];) {
                if (platform::WaitReadable(viewer, 50) == platform::Wait::ready) {
                    const int n = platform::Receive(viewer, buffer, waitFor[step] - got);
                    up = n > 0;
                    got += n;
                }
                // Checked on every round, so stop_ also ends a viewer that stays silent.
                up = up && !stop_;
            }
            // After the handshake, whatever the viewer sends is read in chunks of up to 4096 bytes
            // and dropped. No update is ever sent, so the screen never shrinks and no picture
            // arrives.
            if (step >= 5 && platform::WaitReadable(viewer, 50) == platform::Wait::ready) {
                up = platform::Receive(viewer, buffer, sizeof buffer) > 0;
            }
            ++step;
        }
    }

    const std::atomic<bool>& stop_;
    platform::Socket listener_;
    std::thread thread_;
};

// Holds what main checks per tile. The fields are atomics because main polls them while the
// connection reports.
class Tile : public VncListener {
public:
    void OnOutcome(ConnectionOutcome outcome) override {
        if (outcome == ConnectionOutcome::connected) {
            connected = true;
        }
    }
    // Keeps only the latest size. The 16384 x 4096 maximum gives 67,108,864, which still fits an
    // int.
    void OnFrameResized(int width, int height) override { pixels = width * height; }
    void OnRegionUpdated(int, int, int, int) override {}
    void OnDesktopName(const std::string&) override {}
    std::atomic<bool> connected{false};
    std::atomic<long> pixels{0};
};

} // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: hostile_tiles_bench COUNT WIDTH HEIGHT\n");
        return 2;
    }
    // Arguments are not checked: a non-number reads as 0.
    const int count = std::atoi(argv[1]), width = std::atoi(argv[2]), height = std::atoi(argv[3]);
    platform::StartNetworking(2, 2);
    const keyed::SecretKey console = *keyed::GenerateSecretKey();
    const keyed::SecretKey pc = *keyed::GenerateSecretKey();
    std::atomic<bool> stop{false};
    std::vector<std::unique_ptr<ClaimingServer>> servers;
    std::vector<std::unique_ptr<KeyedDoor>> doors;
    std::vector<platform::Socket> listeners;
    std::vector<std::thread> accepting;
    // Each accepting thread keeps a reference to listeners.back(). Without the reserve, a later
    // push_back could move the vector and leave the earlier threads with dangling references.
    listeners.reserve(count); // the accepting threads hold on to their listener
    for (int i = 0; i < count; ++i) {
        servers.push_back(std::make_unique<ClaimingServer>(width, height, stop));
        KeyedDoorSettings settings;
        // Every door shows the same PC key and lets in only the console's public key. Each door
        // relays to its own claiming server, so a tile's path is connection, door listener,
        // KeyedDoor, ClaimingServer.
        settings.pcKey = [pc] { return std::optional<keyed::SecretKey>(pc); };
        settings.acceptConsole = [key = console.Public()](const keyed::PublicKey& shown) {
            return shown == key;
        };
        settings.relayToPort = servers.back()->Port();
        doors.push_back(std::make_unique<KeyedDoor>(std::move(settings)));
        int error = 0;
        listeners.push_back(platform::Listen("127.0.0.1", 0, 4, error));
        // Each thread takes a single connection and gives it to its door. The door is reached
        // through its unique_ptr, so its address stays put as doors grows.
        accepting.emplace_back([&listener = listeners.back(), &door = *doors.back(), &stop] {
            while (!stop && platform::WaitReadable(listener, 50) != platform::Wait::ready) {
            }
            if (stop) {
                return;
            }
            std::string peer;
            platform::Socket connection = platform::Accept(listener, peer);
            if (connection.Valid()) {
                door.Take(std::move(connection), peer);
            }
        });
    }
    // Taken with servers, doors and threads up, but before any connection exists.
    const long before = ResidentKiB();
    // The thumbnail size is the one a 30-PC wall on a 1920 x 1080 screen less 170 x 80 gets,
    // whatever COUNT is.
    const WallLayout wall = LayOutWall({0, 0, 1920 - 170, 1080 - 80}, 30);
    std::vector<std::unique_ptr<Tile>> tiles;
    std::vector<std::unique_ptr<VncConnection>> connections;
    for (int i = 0; i < count; ++i) {
        tiles.push_back(std::make_unique<Tile>());
        VncSettings settings;
        settings.address = "127.0.0.1";
        // The connection goes to the door's listener, never to the server directly.
        settings.port = platform::LocalPort(listeners[i]);
        settings.consoleKey = console;
        settings.acceptPc = [](const keyed::PublicKey&) { return true; };
        settings.thumbnailWidth = wall.pictureWidth;
        settings.thumbnailHeight = wall.pictureHeight;
        connections.push_back(std::make_unique<VncConnection>(settings, *tiles.back()));
    }
    // Polls every 20 ms for at most 20 s. up keeps the last count, which is what is printed and
    // decides the exit code.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    int up = 0;
    while (std::chrono::steady_clock::now() < until && up < count) {
        up = 0;
        for (const auto& tile : tiles) {
            up += tile->connected ? 1 : 0;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    std::this_thread::sleep_for(std::chrono::seconds(1)); // what the connections hold settles
    const long after = ResidentKiB();
    long largest = 0;
    for (const auto& tile : tiles) {
        largest = std::max(largest, tile->pixels.load());
    }
    std::printf("%d of %d hostile tiles (%d x %d claimed) up: resident %.1f MiB before, %.1f MiB "
                "after (+%.1f MiB); the largest frame a tile was given: %ld pixels\n",
                up, count, width, height, before / 1024.0, after / 1024.0,
                (after - before) / 1024.0, largest);
    // The connections go first and the flag is raised next. Every joined thread and server
    // destructor waits on that flag.
    connections.clear();
    stop = true;
    for (std::thread& thread : accepting) {
        thread.join();
    }
    doors.clear();
    servers.clear();
    platform::StopNetworking();
    return up == count ? 0 : 1;
}
