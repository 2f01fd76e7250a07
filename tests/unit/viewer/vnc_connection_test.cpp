// The connection against a small libvncserver server on loopback with a known pattern, behind a
// PC's keyed door as every screen is, and the agent's name as the viewer asks for it.
#include "node/keyed_door.h"
#include "remote/vnc_connection.h"
#include "support/fake_agent.h"
#include "viewer/agent_name_query.h"

#include <rfb/rfb.h>

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kWidth = 64, kHeight = 48;
constexpr int kBoundMs = 10000;

// The pattern: red = x, green = y, blue = x ^ y (bytes red, green, blue, 0 on the server).
// A server may claim another size and name; a claimed screen too large to hold is never read.
class PatternServer {
public:
    explicit PatternServer(const char* password, int width = kWidth, int height = kHeight,
                           const char* name = "PC 7")
        : pixels_(std::max(kWidth * kHeight, width * height <= (1 << 20) ? width * height : 0) *
                  4) {
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                std::uint8_t* p = &pixels_[(y * kWidth + x) * 4];
                p[0] = std::uint8_t(x * 3);
                p[1] = std::uint8_t(y * 5);
                p[2] = std::uint8_t(x ^ y);
            }
        }
        passwords_[0] = const_cast<char*>(password);
        rfbLogEnable(0);
        // A port found free may be taken by a test running beside this one before the server
        // binds it: then another is tried.
        for (int attempt = 0; attempt < 20 && !Listening(); ++attempt) {
            Shutdown();
            int argc = 0;
            screen_ = rfbGetScreen(&argc, nullptr, width, height, 8, 3, 4);
            screen_->frameBuffer = reinterpret_cast<char*>(pixels_.data());
            screen_->desktopName = name;
            screen_->port = PickFreePort();
            screen_->ipv6port = 0;
            screen_->listenInterface = inet_addr("127.0.0.1");
            screen_->authPasswdData = passwords_;
            screen_->passwordCheck = rfbCheckPasswordByList;
            screen_->alwaysShared = TRUE;
            screen_->cursor = nullptr; // the server draws none into the pattern
            screen_->screenData = this;
            screen_->ptrAddEvent = RecordPointer;
            screen_->kbdAddEvent = RecordKey;
            rfbInitServer(screen_);
        }
        // Served by a thread of the test's, not the library's background loop: the library
        // shuts down a server whose loop (and the loop's thread per client) still runs by
        // walking its clients while those threads free them. Here the loop ends first.
        if (Listening()) {
            serving_ = std::thread([this] {
                while (!stop_) {
                    rfbProcessEvents(screen_, 20000);
                }
            });
        }
    }
    bool Listening() const {
        return screen_ != nullptr && screen_->listenSock != RFB_INVALID_SOCKET;
    }
    std::uint16_t Port() const { return static_cast<std::uint16_t>(screen_->port); }
    // The input the server was sent, in order: "pointer X Y BUTTONS", "key KEYSYM down|up".
    std::vector<std::string> Input() {
        std::lock_guard<std::mutex> hold(inputLock_);
        return input_;
    }
    bool WaitForInput(std::size_t count) {
        std::unique_lock<std::mutex> hold(inputLock_);
        return inputCame_.wait_for(hold, std::chrono::milliseconds(kBoundMs),
                                   [&] { return input_.size() >= count; });
    }
    ~PatternServer() { Shutdown(); }
    void Shutdown() {
        stop_ = true;
        if (serving_.joinable()) {
            serving_.join();
        }
        stop_ = false;
        if (screen_ != nullptr) {
            rfbShutdownServer(screen_, TRUE);
            rfbScreenCleanup(screen_);
            screen_ = nullptr;
        }
    }

private:
    static PatternServer& Of(rfbClientPtr client) {
        return *static_cast<PatternServer*>(client->screen->screenData);
    }
    static void RecordPointer(int buttons, int x, int y, rfbClientPtr client) {
        Of(client).Record("pointer " + std::to_string(x) + " " + std::to_string(y) + " " +
                          std::to_string(buttons));
    }
    static void RecordKey(rfbBool down, rfbKeySym keysym, rfbClientPtr client) {
        Of(client).Record("key " + std::to_string(keysym) + (down ? " down" : " up"));
    }
    void Record(const std::string& event) {
        std::lock_guard<std::mutex> hold(inputLock_);
        input_.push_back(event);
        inputCame_.notify_all();
    }

    std::vector<std::uint8_t> pixels_;
    char* passwords_[2] = {nullptr, nullptr};
    rfbScreenInfoPtr screen_ = nullptr;
    std::atomic<bool> stop_{false};
    std::thread serving_;
    std::mutex inputLock_;
    std::condition_variable inputCame_;
    std::vector<std::string> input_;
};

const keyed::SecretKey& RoomKey() {
    static const keyed::SecretKey key = *keyed::GenerateSecretKey();
    return key;
}

const keyed::SecretKey& PcKey() {
    static const keyed::SecretKey key = *keyed::GenerateSecretKey();
    return key;
}

// The PC's door on a port of its own, in front of a server on another.
class Door {
public:
    explicit Door(std::uint16_t serverPort) {
        KeyedDoorSettings settings;
        settings.pcKey = [] { return std::optional<keyed::SecretKey>(PcKey()); };
        settings.acceptConsole = [](const keyed::PublicKey& key) {
            return key == RoomKey().Public();
        };
        settings.relayToPort = serverPort;
        settings.log = [](const std::string&) {};
        door_ = std::make_unique<KeyedDoor>(std::move(settings));
        int error = 0;
        listener_ = platform::Listen("127.0.0.1", 0, 4, error);
        accepting_ = std::thread([this] {
            while (!stop_ && platform::WaitReadable(listener_, 50) != platform::Wait::failed) {
                std::string peer;
                platform::SetNonBlocking(listener_, true);
                platform::Socket connection = platform::Accept(listener_, peer);
                if (connection.Valid()) {
                    door_->Take(std::move(connection), peer);
                }
            }
        });
    }
    ~Door() {
        stop_ = true;
        accepting_.join();
    }
    std::uint16_t Port() const { return platform::LocalPort(listener_); }

private:
    std::unique_ptr<KeyedDoor> door_;
    platform::Socket listener_;
    std::atomic<bool> stop_{false};
    std::thread accepting_;
};

VncSettings Settings(std::uint16_t port, const char* password,
                     const keyed::SecretKey* console = &RoomKey(),
                     const keyed::PublicKey& pcKnownBy = PcKey().Public()) {
    VncSettings settings;
    settings.address = "127.0.0.1";
    settings.port = port;
    settings.password = password;
    if (console != nullptr) {
        settings.consoleKey = *console;
    }
    settings.acceptPc = [pcKnownBy](const keyed::PublicKey& key) { return key == pcKnownBy; };
    return settings;
}

class Recorder : public VncListener {
public:
    void OnOutcome(ConnectionOutcome outcome) override {
        std::lock_guard<std::mutex> hold(lock_);
        outcomes_.push_back(outcome);
        changed_.notify_all();
    }
    void OnFrameResized(int width, int height) override {
        std::lock_guard<std::mutex> hold(lock_);
        width_ = width;
        height_ = height;
        largestFrame_ = std::max(largestFrame_, width * height);
    }
    void OnRegionUpdated(int x, int y, int width, int height) override {
        std::lock_guard<std::mutex> hold(lock_);
        wholeFrame_ = wholeFrame_ || (x == 0 && y == 0 && width == width_ && height == height_);
        largestRegion_ = std::max(largestRegion_, width * height);
        changed_.notify_all();
    }
    void OnDesktopName(const std::string& name) override {
        std::lock_guard<std::mutex> hold(lock_);
        name_ = name;
    }
    bool WaitForOutcomes(std::size_t count) {
        std::unique_lock<std::mutex> hold(lock_);
        return changed_.wait_for(hold, std::chrono::milliseconds(kBoundMs),
                                 [&] { return outcomes_.size() >= count; });
    }
    bool WaitForWholeFrame() {
        std::unique_lock<std::mutex> hold(lock_);
        return changed_.wait_for(hold, std::chrono::milliseconds(kBoundMs),
                                 [&] { return wholeFrame_; });
    }
    std::vector<ConnectionOutcome> Outcomes() {
        std::lock_guard<std::mutex> hold(lock_);
        return outcomes_;
    }
    std::string Name() {
        std::lock_guard<std::mutex> hold(lock_);
        return name_;
    }
    int LargestRegion() {
        std::lock_guard<std::mutex> hold(lock_);
        return largestRegion_;
    }
    int LargestFrame() {
        std::lock_guard<std::mutex> hold(lock_);
        return largestFrame_;
    }

private:
    std::mutex lock_;
    std::condition_variable changed_;
    std::vector<ConnectionOutcome> outcomes_;
    int width_ = 0, height_ = 0;
    bool wholeFrame_ = false;
    int largestRegion_ = 0; // in pixels: what the server sent at once
    int largestFrame_ = 0;  // in pixels: the largest frame the window was told of
    std::string name_;
};

// How many pixels of the connection's frame differ from the server's pattern.
int PatternMismatches(const VncConnection& connection) {
    int mismatches = -1;
    connection.ReadFrame([&](const FrameView& frame) {
        mismatches = frame.width == kWidth && frame.height == kHeight ? 0 : kWidth * kHeight;
        for (int y = 0; y < kHeight && mismatches == 0; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                const std::uint8_t* p = &frame.pixels[(y * kWidth + x) * 4];
                mismatches += p[2] != std::uint8_t(x * 3) || p[1] != std::uint8_t(y * 5) ||
                              p[0] != std::uint8_t(x ^ y);
            }
        }
    });
    return mismatches;
}

TEST(VncConnection, ReportsWhatBecameOfEachConnection) {
    // queueFull: a port whose queue of connections is full, where a connect is never answered.
    enum class Peer { door, serverAlone, closedPort, queueFull, notAnAddress };
    const keyed::SecretKey stranger = *keyed::GenerateSecretKey();
    struct Case {
        const char* what;
        Peer peer;
        const char* password;
        std::vector<ConnectionOutcome> outcomes; // the last after the server has gone
        int width = kWidth, height = kHeight;    // the screen the server claims
        const keyed::SecretKey* console = &RoomKey();
        keyed::PublicKey pcKnownBy = PcKey().Public();
    };
    using O = ConnectionOutcome;
    const Case cases[] = {
        {"the right password", Peer::door, "fernway_417", {O::connected, O::lost}},
        {"only the first 8 characters count", Peer::door, "fernway_4xx", {O::connected, O::lost}},
        {"a wrong password", Peer::door, "fernwax_417", {O::wrongPassword}},
        {"nothing listening", Peer::closedPort, "fernway_417", {O::refused}},
        {"no answer to the connect", Peer::queueFull, "fernway_417", {O::unreachable}},
        {"no IPv4 address", Peer::notAnAddress, "fernway_417", {O::unreachable}},
        {"the widest screen held", Peer::door, "fernway_417", {O::connected, O::lost}, 16384, 8},
        {"one pixel wider", Peer::door, "fernway_417", {O::tooLarge}, 16385, 8},
        {"30000 by 30000", Peer::door, "fernway_417", {O::tooLarge}, 30000, 30000},
        {"a screen server without the door", Peer::serverAlone, "fernway_417", {O::refused}},
        {"a console key the PC does not trust",
         Peer::door,
         "fernway_417",
         {O::keyRefused},
         kWidth,
         kHeight,
         &stranger},
        {"a PC key not the one known",
         Peer::door,
         "fernway_417",
         {O::pcKeyChanged},
         kWidth,
         kHeight,
         &RoomKey(),
         stranger.Public()},
        {"no console key", Peer::door, "fernway_417", {O::noConsoleKey}, kWidth, kHeight, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<PatternServer> server;
        // Nothing listening: a port held bound, so that no test beside this one can listen there.
        int held = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = inet_addr("127.0.0.1");
        socklen_t size = sizeof address;
        ASSERT_EQ(::bind(held, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        ASSERT_EQ(::getsockname(held, reinterpret_cast<sockaddr*>(&address), &size), 0);
        std::uint16_t port = ntohs(address.sin_port);
        std::unique_ptr<Door> door;
        platform::Socket full;
        platform::Socket queued;
        if (c.peer == Peer::queueFull) {
            // A queue of one, taken: the system drops the next connection's first packet.
            int error = 0;
            full = platform::Listen("127.0.0.1", 0, 0, error);
            ASSERT_TRUE(full.Valid());
            port = platform::LocalPort(full);
            queued = platform::CreateTcpSocket();
            platform::SetNonBlocking(queued, true);
            platform::StartConnect(queued, "127.0.0.1", port);
            ASSERT_EQ(platform::FinishConnect(queued, kBoundMs, error), platform::Wait::ready);
        }
        if (c.peer == Peer::door || c.peer == Peer::serverAlone) {
            server = std::make_unique<PatternServer>("fernway_417", c.width, c.height);
            ASSERT_TRUE(server->Listening());
            port = server->Port();
        }
        if (c.peer == Peer::door) {
            door = std::make_unique<Door>(port);
            port = door->Port();
        }
        Recorder recorder;
        VncSettings settings = Settings(port, c.password, c.console, c.pcKnownBy);
        if (c.peer == Peer::queueFull) {
            settings.connectTimeoutMs = 500; // the system sends its next try after 1 s
        }
        if (c.peer == Peer::notAnAddress) {
            settings.address = "presenter-pc";
        }
        VncConnection connection(std::move(settings), recorder);
        ASSERT_TRUE(recorder.WaitForOutcomes(1));
        if (c.outcomes.front() == O::connected) {
            EXPECT_EQ(recorder.Name(), "PC 7");
            ASSERT_TRUE(recorder.WaitForWholeFrame());
            if (c.width == kWidth) {
                EXPECT_EQ(PatternMismatches(connection), 0);
            }
            server->Shutdown();
            ASSERT_TRUE(recorder.WaitForOutcomes(2));
        }
        EXPECT_EQ(recorder.Outcomes(), c.outcomes);
        ::close(held);
    }
}

TEST(VncConnection, InputReachesTheServerAsSentAndInOrder) {
    PatternServer server("fernway_417");
    ASSERT_TRUE(server.Listening());
    Door door(server.Port());
    Recorder recorder;
    VncConnection connection(Settings(door.Port(), "fernway_417"), recorder);
    ASSERT_TRUE(recorder.WaitForOutcomes(1));
    ASSERT_EQ(recorder.Outcomes().front(), ConnectionOutcome::connected);
    const struct {
        bool key;
        int x, y, buttons; // a pointer event
        std::uint32_t keysym;
        bool down; // a key event
        const char* seen;
    } inputs[] = {
        {false, 10, 20, 0, 0, false, "pointer 10 20 0"}, // a move
        {false, 10, 20, 1, 0, false, "pointer 10 20 1"}, // the left button pressed
        {false, 63, 47, 0, 0, false, "pointer 63 47 0"}, // released at the frame's far corner
        {false, 0, 0, 4, 0, false, "pointer 0 0 4"},     // the right button
        {false, 5, 6, 16, 0, false, "pointer 5 6 16"},   // the wheel down a notch
        {true, 0, 0, 0, 0x61, true, "key 97 down"},      // 'a'
        {true, 0, 0, 0, 0x61, false, "key 97 up"},       // released
        {true, 0, 0, 0, 0xffe3, true, "key 65507 down"}, // Control held
        {true, 0, 0, 0, 0xff0d, true, "key 65293 down"}, // Return with it
        {true, 0, 0, 0, 0xff0d, false, "key 65293 up"},  // Return released first
        {true, 0, 0, 0, 0xffe3, false, "key 65507 up"},  // Control let go last
    };
    std::vector<std::string> expected;
    for (const auto& input : inputs) {
        if (input.key) {
            connection.SendKey(input.keysym, input.down);
        } else {
            connection.SendPointer(input.x, input.y, input.buttons);
        }
        expected.push_back(input.seen);
    }
    EXPECT_TRUE(server.WaitForInput(expected.size()));
    EXPECT_EQ(server.Input(), expected);
}

TEST(VncConnection, ShowsTheDesktopNameCutAndWithoutControlBytes) {
    const std::pair<std::string, std::string> cases[] = {
        {"Room 4 \x1b[2JPC\r\n9\x7f", "Room 4 [2JPC9"},
        {std::string(200, 'n'), std::string(63, 'n')},
        {std::string(62, 'a') + "\tbc", std::string(62, 'a') + "b"},
    };
    for (const auto& [sent, shown] : cases) {
        SCOPED_TRACE(sent);
        PatternServer server("fernway_417", kWidth, kHeight, sent.c_str());
        ASSERT_TRUE(server.Listening());
        Door door(server.Port());
        Recorder recorder;
        VncConnection connection(Settings(door.Port(), "fernway_417"), recorder);
        ASSERT_TRUE(recorder.WaitForOutcomes(1));
        EXPECT_EQ(recorder.Name(), shown);
    }
}

// The thumbnail is the server's: each of its pixels the mean of a block of the pattern's, and
// no update larger than the thumbnail ever arrives.
TEST(VncConnection, AThumbnailIsMadeSmallByTheServerAndNeverSentWhole) {
    const struct {
        int boxWidth, boxHeight;
        int scale; // what the server divides each side by
    } cases[] = {{16, 16, 4}, {20, 100, 4}, {32, 16, 3}, {kWidth, kHeight, 1}, {500, 500, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.boxWidth) + " x " + std::to_string(c.boxHeight));
        PatternServer server("fernway_417");
        ASSERT_TRUE(server.Listening());
        Door door(server.Port());
        Recorder recorder;
        VncSettings settings = Settings(door.Port(), "fernway_417");
        settings.thumbnailWidth = c.boxWidth;
        settings.thumbnailHeight = c.boxHeight;
        VncConnection connection(settings, recorder);
        const int width = kWidth / c.scale, height = kHeight / c.scale;
        // Each pixel as the mean of its block of the pattern, within one for the rounding.
        const auto matches = [&](const FrameView& frame) {
            if (frame.width != width || frame.height != height) {
                return false;
            }
            for (int y = 0; y < height; ++y) {
                for (int x = 0; x < width; ++x) {
                    int red = 0, green = 0, blue = 0;
                    for (int by = y * c.scale; by < (y + 1) * c.scale; ++by) {
                        for (int bx = x * c.scale; bx < (x + 1) * c.scale; ++bx) {
                            red += std::uint8_t(bx * 3);
                            green += std::uint8_t(by * 5);
                            blue += std::uint8_t(bx ^ by);
                        }
                    }
                    const int area = c.scale * c.scale;
                    const std::uint8_t* p = &frame.pixels[(y * width + x) * 4];
                    if (std::abs(p[2] - red / area) > 1 || std::abs(p[1] - green / area) > 1 ||
                        std::abs(p[0] - blue / area) > 1) {
                        return false;
                    }
                }
            }
            return true;
        };
        EXPECT_TRUE(WaitFor(
            [&] {
                bool shown = false;
                connection.ReadFrame([&](const FrameView& frame) { shown = matches(frame); });
                return shown;
            },
            kBoundMs));
        EXPECT_LE(recorder.LargestRegion(), width * height);
        EXPECT_LE(recorder.LargestFrame(), width * height) << "a frame of the whole screen";
    }
}

TEST(VncConnection, StopEndsItAtOnceWhileTheServerSaysNothing) {
    int error = 0;
    const std::uint16_t port = PickFreePort();
    platform::Socket silent = platform::Listen("127.0.0.1", port, 4, error);
    ASSERT_TRUE(silent.Valid());
    Recorder recorder;
    auto connection = std::make_unique<VncConnection>(Settings(port, "x"), recorder);
    std::string peer;
    platform::Socket accepted = platform::Accept(silent, peer); // the handshake now waits
    ASSERT_TRUE(accepted.Valid());
    std::atomic<bool> stopped{false};
    std::thread stopper([&] {
        connection->Stop();
        stopped = true;
    });
    // Well below the library's own read timeout: the stop does not wait for it.
    EXPECT_TRUE(WaitFor([&] { return stopped.load(); }, 3000));
    stopper.join();
    EXPECT_TRUE(recorder.Outcomes().empty());
}

// A screen server on a slow or hostile link: it meets the viewer as RFB 3.8 without a
// password, claims a screen, then drips one update a byte every 50 ms, for as long as it runs.
class DrippingServer {
public:
    DrippingServer() {
        int error = 0;
        listener_ = platform::Listen("127.0.0.1", 0, 4, error);
        serving_ = std::thread([this] { Serve(); });
    }
    ~DrippingServer() {
        stop_ = true;
        serving_.join();
    }
    std::uint16_t Port() const { return platform::LocalPort(listener_); }
    // How many bytes of the update it has dripped so far.
    int Dripped() const { return dripped_.load(); }

private:
    void Serve() {
        std::string peer;
        while (!stop_ && platform::WaitReadable(listener_, 50) != platform::Wait::ready) {
        }
        platform::Socket viewer = platform::Accept(listener_, peer);
        char reply[64];
        const auto take = [&](int bytes) {
            for (int got = 0; got < bytes && !stop_;) {
                if (platform::WaitReadable(viewer, 50) == platform::Wait::ready) {
                    const int n = platform::Receive(viewer, reply, bytes - got);
                    if (n <= 0) {
                        return false;
                    }
                    got += n;
                }
            }
            return !stop_;
        };
        const auto send = [&](const std::string& bytes) {
            return platform::Send(viewer, bytes.data(), int(bytes.size())) == int(bytes.size());
        };
        const std::string init("\x00\x40\x00\x30"                         // 64 x 48
                               "\x20\x18\x00\x01\x00\xff\x00\xff\x00\xff" // 32 bits, true colour
                               "\x10\x08\x00\x00\x00\x00"                 // shifts, padding
                               "\x00\x00\x00\x04"                         // the name's length
                               "drip",
                               28);
        const std::string update("\x00\x00\x00\x01"                 // one rectangle
                                 "\x00\x00\x00\x00\x00\x40\x00\x30" // the whole screen
                                 "\x00\x00\x00\x00",                // raw
                                 16);
        if (!viewer.Valid() || !send("RFB 003.008\n") || !take(12) || !send("\x01\x01") ||
            !take(1) || !send(std::string(4, '\0')) || !take(1) || !send(init) || !send(update)) {
            return;
        }
        while (!stop_ && send(std::string(1, '\x7f'))) {
            ++dripped_;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }

    platform::Socket listener_;
    std::atomic<bool> stop_{false};
    std::atomic<int> dripped_{0};
    std::thread serving_;
};

// The window reads the last whole picture at once while a server drips its next update, and
// a server that cannot finish an update within the deadline is ended as too slow.
TEST(VncConnection, ASlowServerNeverHoldsTheWindowAndEndsAsTooSlow) {
    const struct {
        int deadlineMs;
        std::vector<ConnectionOutcome> outcomes;
    } cases[] = {
        {60000, {ConnectionOutcome::connected}},
        {300, {ConnectionOutcome::connected, ConnectionOutcome::tooSlow}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.deadlineMs);
        DrippingServer server;
        Door door(server.Port());
        Recorder recorder;
        VncSettings settings = Settings(door.Port(), "fernway_417");
        settings.messageDeadlineMs = c.deadlineMs;
        VncConnection connection(settings, recorder);
        if (c.outcomes.size() == 1) {
            // Well inside the update, which lasts ten minutes: only a read that never waits for
            // the network returns in time.
            ASSERT_TRUE(WaitFor([&] { return server.Dripped() > 3; }, kBoundMs));
            std::atomic<bool> read{false};
            std::thread reader([&] {
                connection.ReadFrame([](const FrameView&) {});
                read = true;
            });
            EXPECT_TRUE(WaitFor([&] { return read.load(); }, kBoundMs)) << "the window waited";
            connection.Stop();
            reader.join();
        }
        ASSERT_TRUE(recorder.WaitForOutcomes(c.outcomes.size()));
        EXPECT_EQ(recorder.Outcomes(), c.outcomes);
    }
}

TEST(AgentName, IsWhatTheAgentSendsCutToTheProbesLimitOrEmptyWithoutAnAgent) {
    const std::uint16_t port = PickFreePort();
    const std::string longName(70, 'n');
    FakeAgent agent("127.0.0.1", port, Answers(longName));
    ASSERT_TRUE(agent.Ok());
    std::thread answer([&] { agent.SendName(kBoundMs); });
    EXPECT_EQ(AskAgentName("127.0.0.1", port, kBoundMs), longName.substr(0, 63));
    answer.join();
    EXPECT_EQ(AskAgentName("127.0.0.1", PickFreePort(), 200), "");
}

} // namespace
