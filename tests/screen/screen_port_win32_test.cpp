// The screen server's port on Windows: taken exclusively (SO_EXCLUSIVEADDRUSE), so that no
// other program may bind it beside the server whatever options it sets, and served by the
// library through the keyed door, its local pair and its relay on Winsock; a port already taken
// is said so. Whether Windows then keeps another socket off
// the port cannot be shown under Wine: the option is read back from the socket instead.
#include "keyed/keyed_client.h"
#include "platform/net.h"
#include "screen/screen_server.h"

#include <gtest/gtest.h>

#include <winsock2.h>

#include <windows.h>

#include <atomic>
#include <sstream>
#include <string>
#include <thread>

namespace {

class StillDesktop : public Desktop {
public:
    FrameSize Size() override { return {32, 32}; }
    bool Capture(std::uint32_t*, FrameSize, const ScreenRect&) override { return true; }
    CursorShape Cursor() override { return {}; }
    PointerPosition Pointer() override { return {}; }
    void MovePointer(int, int, int) override {}
    void PressKey(std::uint32_t, bool) override {}
    bool SecureAttention(std::string&) override { return false; }
};

struct Networking {
    Networking() { platform::StartNetworking(2, 2); }
    ~Networking() { platform::StopNetworking(); }
};

TEST(ScreenServerPortWin32, ThePortIsTakenExclusivelyAndServed) {
    Networking networking;
    StillDesktop desktop;
    const keyed::SecretKey console = *keyed::GenerateSecretKey();
    const keyed::SecretKey pc = *keyed::GenerateSecretKey();
    ScreenServerSettings settings;
    settings.port = 0;
    settings.pcKey = [&pc] { return std::optional<keyed::SecretKey>(pc); };
    settings.acceptConsole = [&console](const keyed::PublicKey& key) {
        return key == console.Public();
    };
    std::ostringstream log;
    ScreenServer server(desktop, settings, log);
    std::string error;
    ASSERT_TRUE(server.Start(error)) << error;

    BOOL exclusive = FALSE;
    int length = sizeof exclusive;
    ASSERT_EQ(::getsockopt(server.ListeningSocket(), SOL_SOCKET, SO_EXCLUSIVEADDRUSE,
                           reinterpret_cast<char*>(&exclusive), &length),
              0)
        << platform::DescribeSocketError(platform::LastSocketError());
    EXPECT_TRUE(exclusive);

    // A console's connection gets the library's greeting, sealed on the way.
    std::atomic<bool> stop{false};
    std::thread serving([&] { server.Run(stop); });
    platform::Socket network = platform::CreateTcpSocket();
    int code = 0;
    ASSERT_TRUE(platform::StartConnect(network, "127.0.0.1", server.Port()));
    ASSERT_EQ(platform::FinishConnect(network, 10000, code), platform::Wait::ready);
    keyed::KeyedConnection keyed = keyed::OpenKeyedConnection(
        std::move(network), console,
        [&pc](const keyed::PublicKey& key) { return key == pc.Public(); }, 10000);
    ASSERT_EQ(keyed.met.result, keyed::HandshakeResult::done);
    const platform::Socket& viewer = keyed.plain;
    char greeting[12] = {};
    int got = 0;
    while (got < 12 && platform::WaitReadable(viewer, 10000) == platform::Wait::ready) {
        int more = platform::Receive(viewer, greeting + got, 12 - got);
        if (more <= 0) {
            break;
        }
        got += more;
    }
    EXPECT_EQ(std::string(greeting, got), "RFB 003.008\n");
    stop = true;
    serving.join();
}

TEST(ScreenServerPortWin32, APortAlreadyTakenIsSaidSo) {
    Networking networking;
    int code = 0;
    platform::Socket holder = platform::Listen(nullptr, 0, 1, code);
    ASSERT_TRUE(holder.Valid()) << platform::DescribeSocketError(code);
    const std::uint16_t port = platform::LocalPort(holder);
    StillDesktop desktop;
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
