// The screen server on loopback with a desktop in memory and libvncclient as the viewer: the
// console with the room's key gets the desktop's pattern and its name, and its pointer and keys
// reach the desktop (Ctrl+Alt+Del as a request for the secure attention sequence); a viewer without
// that key, from any address, is refused before a byte of the screen is sent, and the refusal is
// logged. A port already taken is said so, and a greeting left half-sent holds the other viewers
// only briefly.
#include "screen/screen_server.h"

#include "viewer_from.h"

#include <rfb/rfb.h>

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <array>
#include <cstring>
#include <mutex>
#include <sstream>
#include <thread>

namespace {

constexpr FrameSize kSize{96, 64};

std::uint32_t Pattern(int x, int y) {
    return static_cast<std::uint32_t>((x * 2) << 16 | (y * 3) << 8 | ((x + y) & 0xff));
}

const CursorShape kCursor{2, 2, 0, 0, {0xffffff, 0, 0, 0xffffff}, {1, 1, 1, 1}};

class FakeDesktop : public Desktop {
public:
    FrameSize Size() override { return kSize; }
    bool Capture(std::uint32_t* pixels, FrameSize size, const ScreenRect& area) override {
        for (int y = area.y; y < area.y + area.height; ++y) {
            for (int x = area.x; x < area.x + area.width; ++x) {
                pixels[y * size.width + x] = Pattern(x, y);
            }
        }
        return true;
    }
    CursorShape Cursor() override { return kCursor; }
    PointerPosition Pointer() override { return {}; }
    void MovePointer(int x, int y, int buttons) override {
        std::lock_guard lock(mutex);
        pointer = {x, y, buttons};
    }
    void PressKey(std::uint32_t keysym, bool down) override {
        std::lock_guard lock(mutex);
        keys.emplace_back(keysym, down);
    }
    bool SecureAttention(std::string&) override {
        std::lock_guard lock(mutex);
        keys.emplace_back(0, true); // the request, in its place among the keys
        return true;
    }

    std::array<int, 3> Pointed() {
        std::lock_guard lock(mutex);
        return pointer;
    }
    std::vector<std::pair<std::uint32_t, bool>> Keys() {
        std::lock_guard lock(mutex);
        return keys;
    }

private:
    std::mutex mutex;
    std::array<int, 3> pointer{-1, -1, -1};
    std::vector<std::pair<std::uint32_t, bool>> keys;
};

// Polls a condition for at most two seconds.
template <typename Condition> bool Eventually(Condition condition) {
    for (int i = 0; i < 100; ++i) {
        if (condition()) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return condition();
}

const keyed::SecretKey& RoomKey() {
    static const keyed::SecretKey key = *keyed::GenerateSecretKey();
    return key;
}

const keyed::SecretKey& PcKey() {
    static const keyed::SecretKey key = *keyed::GenerateSecretKey();
    return key;
}

rfbClient* Connect(const char* from, std::uint16_t port,
                   const keyed::SecretKey* console = &RoomKey()) {
    return viewer_from::Connect(from, "127.0.0.1", port, "fernway_417", console);
}

std::uint32_t Received(const rfbClient* client, int x, int y) {
    std::uint32_t value = 0;
    std::memcpy(&value, client->frameBuffer + (y * client->width + x) * 4, 4);
    const rfbPixelFormat& f = client->format;
    return ((value >> f.redShift) & 0xff) << 16 | ((value >> f.greenShift) & 0xff) << 8 |
           ((value >> f.blueShift) & 0xff);
}

// The pattern with the cursor drawn over it at (0, 0): a viewer that does not draw the cursor
// itself gets it in the frame.
bool HasPatternAndCursor(const rfbClient* client) {
    for (int y = 0; y < kSize.height; ++y) {
        for (int x = 0; x < kSize.width; ++x) {
            std::uint32_t expected = x < 2 && y < 2 ? kCursor.pixels[y * 2 + x] : Pattern(x, y);
            if (Received(client, x, y) != expected) {
                return false;
            }
        }
    }
    return true;
}

// Takes the server's messages until the viewer holds the whole pattern, or 100 waits of 100 ms
// for a message have passed; false also when a message cannot be taken.
bool ReceivesThePattern(rfbClient* client) {
    for (int i = 0; i < 100 && !HasPatternAndCursor(client); ++i) {
        if (WaitForMessage(client, 100000) > 0 && !HandleRFBServerMessage(client)) {
            return false;
        }
    }
    return HasPatternAndCursor(client);
}

// A tap between a viewer and a server, as a capture of the loopback traffic sees it: forwards
// both ways and keeps every byte.
class Tap {
public:
    explicit Tap(std::uint16_t serverPort) : serverPort_(serverPort) {
        int error = 0;
        listener_ = platform::Listen("127.0.0.1", 0, 1, error);
        thread_ = std::thread([this] { Forward(); });
    }
    ~Tap() {
        stop_ = true;
        thread_.join();
    }
    std::uint16_t Port() const { return platform::LocalPort(listener_); }
    std::string Seen() {
        std::lock_guard<std::mutex> hold(lock_);
        return seen_;
    }

private:
    void Forward() {
        if (platform::WaitReadable(listener_, 10000) != platform::Wait::ready) {
            return;
        }
        std::string peer;
        platform::Socket viewer = platform::Accept(listener_, peer);
        platform::Socket server = platform::CreateTcpSocket();
        int error = 0;
        platform::StartConnect(server, "127.0.0.1", serverPort_);
        if (!viewer.Valid() ||
            platform::FinishConnect(server, 10000, error) != platform::Wait::ready) {
            return;
        }
        platform::SetNonBlocking(viewer, true);
        platform::SetNonBlocking(server, true);
        char buffer[65536];
        while (!stop_) {
            std::vector<platform::SocketWatch> watches{{viewer.Native(), false},
                                                       {server.Native(), false}};
            if (platform::WaitAnyReadable(watches, 50) == platform::Wait::failed) {
                return;
            }
            for (int side = 0; side < 2; ++side) {
                if (!watches[side].readable) {
                    continue;
                }
                const platform::Socket& from = side == 0 ? viewer : server;
                const platform::Socket& to = side == 0 ? server : viewer;
                int got = platform::Receive(from, buffer, sizeof buffer);
                if (got <= 0) {
                    return;
                }
                {
                    std::lock_guard<std::mutex> hold(lock_);
                    seen_.append(buffer, static_cast<std::size_t>(got));
                }
                for (int sent = 0; sent < got;) {
                    int more = platform::Send(to, buffer + sent, got - sent);
                    if (more > 0) {
                        sent += more;
                    } else if (platform::WaitWritable(to, 1000) != platform::Wait::ready) {
                        return;
                    }
                }
            }
        }
    }

    std::uint16_t serverPort_;
    platform::Socket listener_;
    std::atomic<bool> stop_{false};
    std::mutex lock_;
    std::string seen_;
    std::thread thread_;
};

class ScreenServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ScreenServerSettings settings;
        settings.port = 0;
        settings.desktopName = "Room 4 PC 9";
        settings.password = "fernway_417";
        settings.pcKey = [] { return std::optional<keyed::SecretKey>(PcKey()); };
        settings.acceptConsole = [](const keyed::PublicKey& key) {
            return key == RoomKey().Public();
        };
        server = std::make_unique<ScreenServer>(desktop, settings, log);
        std::string error;
        ASSERT_TRUE(server->Start(error)) << error;
        thread = std::thread([this] { server->Run(stop); });
    }
    void TearDown() override {
        stop = true;
        if (thread.joinable()) {
            thread.join();
        }
    }
    // The server writes its log on its own thread: read it once that has stopped.
    std::string StoppedLog() {
        TearDown();
        return log.str();
    }

    FakeDesktop desktop;
    std::ostringstream log;
    std::unique_ptr<ScreenServer> server;
    std::atomic<bool> stop{false};
    std::thread thread;
};

TEST_F(ScreenServerTest, TheConsoleSeesTheScreenAndOperatesIt) {
    rfbClient* client = Connect("127.0.0.5", server->Port());
    ASSERT_NE(client, nullptr) << StoppedLog();
    EXPECT_STREQ(client->desktopName, "Room 4 PC 9");
    ASSERT_EQ(client->width, kSize.width);
    EXPECT_TRUE(ReceivesThePattern(client));
    SendPointerEvent(client, 40, 30, rfbButton1Mask);
    EXPECT_TRUE(Eventually([&] { return desktop.Pointed() == std::array<int, 3>{40, 30, 1}; }));
    viewer_from::Disconnect(client);
}

// The console's Ctrl+Alt+Del (as the viewer's menu sends it) reaches the desktop as a request for
// the secure attention sequence, after the Ctrl and Alt have been let go, and never as a Delete;
// the log names the console that asked. The key sent after it shows that all before it arrived.
TEST_F(ScreenServerTest, TheConsolesCtrlAltDelAsksForTheSequenceInsteadOfTypingDelete) {
    rfbClient* client = Connect("127.0.0.5", server->Port());
    ASSERT_NE(client, nullptr) << StoppedLog();
    const std::pair<std::uint32_t, bool> sent[] = {
        {0xffe3, true},  {0xffe9, true},  {0xffff, true}, {0xffff, false},
        {0xffe9, false}, {0xffe3, false}, {0x61, true}};
    for (auto [keysym, down] : sent) {
        ASSERT_TRUE(SendKeyEvent(client, keysym, down ? TRUE : FALSE));
    }
    EXPECT_TRUE(Eventually([&] { return desktop.Keys().size() >= 6; }));
    const std::vector<std::pair<std::uint32_t, bool>> pressed = {
        {0xffe3, true}, {0xffe9, true}, {0xffe9, false}, {0xffe3, false}, {0, true}, {0x61, true}};
    EXPECT_EQ(desktop.Keys(), pressed) << "0: the request for the sequence";
    viewer_from::Disconnect(client);
    const std::string text = StoppedLog();
    EXPECT_NE(text.find("cluma-screen: the console 127.0.0.5 asked for Ctrl+Alt+Del; the service "
                        "is to raise it\n"),
              std::string::npos)
        << text;
}

TEST_F(ScreenServerTest, AHalfSentGreetingHoldsTheOtherViewersForSecondsNotTwenty) {
    // The console's own connection, so that the server lets it in and waits for its greeting.
    keyed::KeyedConnection keyedStall = keyed::OpenKeyedConnection(
        platform::Socket(viewer_from::ConnectSocket("127.0.0.5", "127.0.0.1", server->Port())),
        RoomKey(), [](const keyed::PublicKey& key) { return key == PcKey().Public(); }, 5000);
    ASSERT_EQ(keyedStall.met.result, keyed::HandshakeResult::done);
    const int stalled = static_cast<int>(keyedStall.plain.Native());
    timeval bound{10, 0};
    ASSERT_EQ(::setsockopt(stalled, SOL_SOCKET, SO_RCVTIMEO, &bound, sizeof bound), 0);
    char version[12] = {};
    ASSERT_EQ(::recv(stalled, version, sizeof version, MSG_WAITALL), 12); // the server's greeting
    ASSERT_EQ(std::string(version, 4), "RFB ");
    ASSERT_EQ(::send(stalled, "RFB 00", 6, 0), 6); // half of the viewer's answer, then nothing

    // libvncserver serves its viewers on one thread and reads a greeting whole, so this viewer
    // cannot be served while the first one stalls the server: only once the server has given
    // up on it. So it is not served beside the stalled one but after it, and it must be served
    // within 10 s (the library gives up when the server has sent nothing for that long): in
    // about 2 s with the server's wait, never before the library's old 20 s would have passed.
    rfbClient* client = viewer_from::Connect("127.0.0.5", "127.0.0.1", server->Port(),
                                             "fernway_417", &RoomKey(), 10);
    ASSERT_NE(client, nullptr) << StoppedLog();
    EXPECT_TRUE(ReceivesThePattern(client));
    viewer_from::Disconnect(client);
    // The server let the stalled connection go: it sees the end, not its receive bound.
    EXPECT_EQ(::recv(stalled, version, sizeof version, 0), 0);
}

TEST_F(ScreenServerTest, AViewerWithoutTheRoomsKeyGetsNotAByteOfTheScreen) {
    // A screen viewer of any make connects from the console's address and waits for the
    // server's greeting, as they all do first: it gets none, and the door lets it go.
    const int plain = viewer_from::ConnectSocket("127.0.0.5", "127.0.0.1", server->Port());
    ASSERT_GE(plain, 0);
    timeval bound{10, 0};
    ASSERT_EQ(::setsockopt(plain, SOL_SOCKET, SO_RCVTIMEO, &bound, sizeof bound), 0);
    char got[64];
    EXPECT_EQ(::recv(plain, got, sizeof got, 0), 0) << "closed without a byte";
    ::close(plain);
    // One that speaks first, with the room's password: nothing either.
    EXPECT_EQ(Connect("127.0.0.5", server->Port(), nullptr), nullptr);
    const keyed::SecretKey other = *keyed::GenerateSecretKey();
    EXPECT_EQ(Connect("127.0.0.5", server->Port(), &other), nullptr);
    std::string text = StoppedLog();
    EXPECT_NE(text.find("refused a connection from 127.0.0.5: it did not prove itself with the "
                        "room's console key"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("refused a connection from 127.0.0.5: its key " +
                        keyed::Fingerprint(other.Public()) + " is not the room's console key"),
              std::string::npos)
        << text;
    EXPECT_EQ(text.find("is watching"), std::string::npos) << text;
}

// Whether the viewer's frame holds the pattern's row y, taking the server's messages for it.
bool ReceivesRow(rfbClient* client, int y) {
    auto arrived = [&] {
        for (int x = 2; x < kSize.width; ++x) {
            if (Received(client, x, y) != Pattern(x, y)) {
                return false;
            }
        }
        return true;
    };
    for (int i = 0; i < 100 && !arrived(); ++i) {
        if (WaitForMessage(client, 100000) > 0 && !HandleRFBServerMessage(client)) {
            return false;
        }
    }
    return arrived();
}

// What a capture of the loopback traffic finds of a watched screen: its name and a row of its
// pixels as the viewer holds them. Raw encoding, so that an open session carries both as they
// are; the same check finds both there, and neither in the console's keyed session.
TEST_F(ScreenServerTest, ACaptureOfTheTrafficFindsNeitherTheScreensNameNorItsPixels) {
    constexpr int kRow = 20;
    auto clues = [&](rfbClient* client, const std::string& seen) {
        const char* start =
            reinterpret_cast<const char*>(client->frameBuffer) + (kRow * client->width + 2) * 4;
        const std::string row(start, (kSize.width - 2) * 4);
        return std::make_pair(seen.find("Room 4 PC 9") != std::string::npos,
                              seen.find(row) != std::string::npos);
    };
    // The library alone, serving the same desktop without the door: an open session.
    std::vector<std::uint32_t> pixels(kSize.width * kSize.height);
    desktop.Capture(pixels.data(), kSize, {0, 0, kSize.width, kSize.height});
    // A port found free may be taken by a test running beside this one before the library
    // binds it: then another is tried.
    rfbScreenInfoPtr open = nullptr;
    for (int attempt = 0;
         attempt < 20 && (open == nullptr || open->listenSock == RFB_INVALID_SOCKET); ++attempt) {
        if (open != nullptr) {
            rfbScreenCleanup(open);
        }
        int argc = 0;
        open = rfbGetScreen(&argc, nullptr, kSize.width, kSize.height, 8, 3, 4);
        open->serverFormat.redShift = 16;
        open->serverFormat.greenShift = 8;
        open->serverFormat.blueShift = 0;
        open->frameBuffer = reinterpret_cast<char*>(pixels.data());
        open->desktopName = "Room 4 PC 9";
        int error = 0;
        open->port = platform::LocalPort(platform::Listen("127.0.0.1", 0, 1, error));
        open->ipv6port = 0;
        open->listenInterface = htonl(INADDR_LOOPBACK);
        open->alwaysShared = TRUE;
        rfbInitServer(open);
    }
    ASSERT_NE(open->listenSock, RFB_INVALID_SOCKET);
    // Served by a thread of the test's, ended before the library shuts the server down: the
    // library's own background loop frees clients on threads of its own while the shutdown
    // walks them.
    struct Serving {
        explicit Serving(rfbScreenInfoPtr served) : screen(served) {}
        rfbScreenInfoPtr screen; // before the thread, which starts as it is made
        std::atomic<bool> stop{false};
        std::thread thread{[this] {
            while (!stop) {
                rfbProcessEvents(screen, 20000);
            }
        }};
        ~Serving() {
            stop = true;
            thread.join();
            rfbShutdownServer(screen, TRUE);
            rfbScreenCleanup(screen);
        }
    };
    auto serving = std::make_unique<Serving>(open);
    {
        Tap tap(static_cast<std::uint16_t>(open->port));
        rfbClient* client =
            viewer_from::Connect("127.0.0.5", "127.0.0.1", tap.Port(), "", nullptr, 0, "raw");
        ASSERT_NE(client, nullptr);
        ASSERT_TRUE(ReceivesRow(client, kRow));
        EXPECT_EQ(clues(client, tap.Seen()), std::make_pair(true, true)) << "the check works";
        viewer_from::Disconnect(client);
    }
    serving.reset();

    Tap tap(server->Port());
    rfbClient* client = viewer_from::Connect("127.0.0.5", "127.0.0.1", tap.Port(), "fernway_417",
                                             &RoomKey(), 0, "raw");
    ASSERT_NE(client, nullptr);
    EXPECT_STREQ(client->desktopName, "Room 4 PC 9");
    ASSERT_TRUE(ReceivesRow(client, kRow));
    EXPECT_EQ(clues(client, tap.Seen()), std::make_pair(false, false));
    viewer_from::Disconnect(client);
}

// Another program already listens on the port the server is given: the server says so in the
// words it always has, and does not start.
TEST(ScreenServerPort, APortAlreadyTakenIsSaidSo) {
    int code = 0;
    platform::Socket holder = platform::Listen(nullptr, 0, 1, code);
    ASSERT_TRUE(holder.Valid()) << platform::DescribeSocketError(code);
    const std::uint16_t port = platform::LocalPort(holder);
    FakeDesktop desktop;
    ScreenServerSettings settings;
    settings.port = port;
    std::ostringstream log;
    ScreenServer server(desktop, settings, log);
    std::string error;
    EXPECT_FALSE(server.Start(error));
    EXPECT_EQ(error, "cannot listen on port " + std::to_string(port) +
                         " (is another screen server running?)");
}

} // namespace
