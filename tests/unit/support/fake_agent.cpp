#include "support/fake_agent.h"

#include <chrono>
#include <mutex>
#include <vector>

#ifndef _WIN32
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

void SleepMs(int milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

#ifdef _WIN32
// Tests run one program at a time under Wine: a port free a moment ago stays free.
std::uint16_t PickFreePort() {
    int error = 0;
    platform::Socket probe = platform::Listen("127.0.0.1", 0, 1, error);
    return platform::LocalPort(probe);
}

void ReleasePort(std::uint16_t) {}
#else
// Test programs run side by side here, and a port merely free a moment ago can be handed to
// another program's bind(0) before the code under test takes it (an agent on all addresses
// then finds it in use). So the port stays held, for the life of this program, by a socket
// bound to all addresses with SO_REUSEADDR that never listens: Linux gives such a port to no
// other bind(0) and no outgoing connection, while a listener with SO_REUSEADDR (as every
// listener here has) may still take it, and a connection to it is refused until one does.
namespace {
std::mutex heldMutex;
std::vector<std::pair<std::uint16_t, int>> held; // port, the socket that holds it
} // namespace

std::uint16_t PickFreePort() {
    const int holder = ::socket(AF_INET, SOCK_STREAM, 0);
    const int yes = 1;
    sockaddr_in any{};
    any.sin_family = AF_INET;
    any.sin_addr.s_addr = htonl(INADDR_ANY);
    socklen_t length = sizeof any;
    if (holder < 0 || ::setsockopt(holder, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes) != 0 ||
        ::bind(holder, reinterpret_cast<sockaddr*>(&any), sizeof any) != 0 ||
        ::getsockname(holder, reinterpret_cast<sockaddr*>(&any), &length) != 0) {
        if (holder >= 0) {
            ::close(holder);
        }
        return 0;
    }
    std::lock_guard<std::mutex> lock(heldMutex);
    held.emplace_back(ntohs(any.sin_port), holder);
    return held.back().first;
}

void ReleasePort(std::uint16_t port) {
    std::lock_guard<std::mutex> lock(heldMutex);
    for (auto at = held.begin(); at != held.end(); ++at) {
        if (at->first == port) {
            ::close(at->second);
            held.erase(at);
            return;
        }
    }
}
#endif

FakeAgent::FakeAgent(const char* address, std::uint16_t port, FakeAgentBehaviour behaviour)
    : behaviour_(std::move(behaviour)) {
    int error = 0;
    listener_ = platform::Listen(address, port, 64, error);
    if (listener_.Valid()) {
        acceptor_ = std::thread([this] { AcceptLoop(); });
    }
}

FakeAgent::~FakeAgent() {
    stop_ = true;
    if (acceptor_.joinable()) {
        acceptor_.join();
    }
    for (std::thread& server : servers_) {
        server.join();
    }
}

void FakeAgent::AcceptLoop() {
    while (!stop_) {
        if (platform::WaitReadable(listener_, 10) != platform::Wait::ready) {
            continue;
        }
        std::string peer;
        platform::Socket connection = platform::Accept(listener_, peer);
        if (!connection.Valid()) {
            continue;
        }
        ++connections_;
        {
            std::lock_guard<std::mutex> hold(lock_);
            ++open_;
        }
        servers_.emplace_back([this, c = std::make_shared<platform::Socket>(std::move(
                                         connection))]() mutable { Serve(std::move(*c)); });
    }
}

void FakeAgent::Serve(platform::Socket connection) {
    platform::SetNonBlocking(connection, true);
    bool answered = false;
    // Answer once when asked, and stay until the prober closes, counting whatever it sends.
    while (!stop_) {
        if (!answered) {
            std::lock_guard<std::mutex> hold(lock_);
            if (namesWanted_ > 0) {
                --namesWanted_;
                answered = true;
                const std::string& name = behaviour_.name;
                platform::Send(connection, name.data(), static_cast<int>(name.size()));
                ++namesSent_;
                changed_.notify_all();
            }
        }
        if (platform::WaitReadable(connection, 10) != platform::Wait::ready) {
            continue;
        }
        char buffer[256];
        int got = platform::Receive(connection, buffer, sizeof buffer);
        if (got <= 0) {
            break;
        }
        bytesReceived_ += static_cast<std::size_t>(got);
    }
    std::lock_guard<std::mutex> hold(lock_);
    --open_;
    changed_.notify_all();
}

bool FakeAgent::SendName(int timeoutMs) {
    std::unique_lock<std::mutex> hold(lock_);
    const int sentBefore = namesSent_;
    ++namesWanted_;
    return changed_.wait_for(hold, std::chrono::milliseconds(timeoutMs),
                             [&] { return namesSent_ > sentBefore; });
}

bool FakeAgent::WaitUntilAllClosed(int timeoutMs) {
    std::unique_lock<std::mutex> hold(lock_);
    return changed_.wait_for(hold, std::chrono::milliseconds(timeoutMs),
                             [this] { return open_ == 0; });
}

std::string ReceiveUntilClosed(const platform::Socket& socket, int timeoutMs) {
    std::string received;
    char buffer[64];
    while (platform::WaitReadable(socket, timeoutMs) == platform::Wait::ready) {
        int got = platform::Receive(socket, buffer, sizeof buffer);
        if (got <= 0) {
            break;
        }
        received.append(buffer, static_cast<std::size_t>(got));
    }
    return received;
}
