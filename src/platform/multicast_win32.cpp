// Multicast over Winsock 2.
#include "platform/multicast.h"

#include "platform/net_system.h"

#include <winsock2.h>
#include <ws2tcpip.h>

#include <algorithm>
#include <chrono>

namespace platform {
namespace {

// Winsock 2's option numbers (ws2ipdef.h), which Wine 8 implements; the old Winsock 1 header
// (winsock.h) gives other numbers for the same names, which Winsock 2 reads as other options.
static_assert(IP_MULTICAST_IF == 9 && IP_MULTICAST_TTL == 10 && IP_MULTICAST_LOOP == 11 &&
                  IP_ADD_MEMBERSHIP == 12,
              "Winsock 1's multicast option numbers");

// A few dozen packets in flight at most: beyond that a send waits, so a capped link slows the
// sender instead of dropping what overflows it.
constexpr int kSendBufferBytes = 64 * 1024;

// A new slide arrives as a burst of a few hundred packets; the buffer holds it while the PC's
// thread is busy drawing (the system may cap it lower).
constexpr int kReceiveBufferBytes = 1024 * 1024;

bool Fail(int& error) {
    error = ::WSAGetLastError();
    return false;
}

bool SetOption(const Socket& socket, int level, int name, const void* value, int size) {
    return ::setsockopt(socket.Native(), level, name, static_cast<const char*>(value), size) == 0;
}

} // namespace

bool MulticastSender::Open(const std::string& group, std::uint16_t port,
                           const std::string& localAddress, int& error) {
    socket_.Close();
    std::uint32_t groupAddress = 0, local = 0;
    if (!GroupAndLocal(group, localAddress, groupAddress, local, error))
        return false;
    Socket socket(::socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP));
    if (!socket.Valid())
        return Fail(error);
    // The interface by its address (an IPv4 address in network order), as Wine 8 reads it too.
    const DWORD through = local;
    const DWORD ttl = 1;  // the room's segment only
    const DWORD loop = 1; // a receiver on this machine hears the show too
    const int buffer = kSendBufferBytes;
    sockaddr_in from = Ipv4Address(local, 0);
    if (!SetOption(socket, IPPROTO_IP, IP_MULTICAST_IF, &through, sizeof through) ||
        !SetOption(socket, IPPROTO_IP, IP_MULTICAST_TTL, &ttl, sizeof ttl) ||
        !SetOption(socket, IPPROTO_IP, IP_MULTICAST_LOOP, &loop, sizeof loop) ||
        !SetOption(socket, SOL_SOCKET, SO_SNDBUF, &buffer, sizeof buffer) ||
        ::bind(socket.Native(), reinterpret_cast<sockaddr*>(&from), sizeof from) != 0 ||
        !SetNonBlocking(socket, true))
        return Fail(error);
    socket_ = std::move(socket);
    group_ = groupAddress;
    port_ = port;
    return true;
}

bool MulticastSender::Send(const std::uint8_t* data, std::size_t size, int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    const sockaddr_in to = Ipv4Address(group_, port_);
    for (;;) {
        int sent =
            ::sendto(socket_.Native(), reinterpret_cast<const char*>(data), static_cast<int>(size),
                     0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
        if (sent == static_cast<int>(size))
            return true;
        if (sent >= 0 || ::WSAGetLastError() != WSAEWOULDBLOCK)
            return false;
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 ||
            WaitWritable(socket_, static_cast<int>(left.count())) == Wait::failed)
            return false;
    }
}

bool MulticastReceiver::Open(const std::string& group, std::uint16_t port,
                             const std::string& localAddress, int& error) {
    socket_.Close();
    std::uint32_t groupAddress = 0, local = 0;
    if (!GroupAndLocal(group, localAddress, groupAddress, local, error))
        return false;
    Socket socket(::socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP));
    if (!socket.Valid())
        return Fail(error);
    const BOOL on = TRUE;
    // Windows binds a multicast receiver to the port on every address; the membership picks
    // the group.
    sockaddr_in bound = Ipv4Address(htonl(INADDR_ANY), port);
    ip_mreq membership{};
    membership.imr_multiaddr.s_addr = groupAddress;
    membership.imr_interface.s_addr = local;
    const int buffer = kReceiveBufferBytes;
    if (!SetOption(socket, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) ||
        !SetOption(socket, SOL_SOCKET, SO_RCVBUF, &buffer, sizeof buffer) ||
        ::bind(socket.Native(), reinterpret_cast<sockaddr*>(&bound), sizeof bound) != 0 ||
        !SetOption(socket, IPPROTO_IP, IP_ADD_MEMBERSHIP, &membership, sizeof membership) ||
        !SetNonBlocking(socket, true))
        return Fail(error);
    socket_ = std::move(socket);
    return true;
}

int MulticastReceiver::Receive(std::uint8_t* buffer, std::size_t capacity, int timeoutMs,
                               const std::atomic<bool>* stop) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        if (stop != nullptr && stop->load())
            return 0;
        // Reads first (the socket does not block) and waits only when nothing is there.
        int size = ::recv(socket_.Native(), reinterpret_cast<char*>(buffer),
                          static_cast<int>(std::min<std::size_t>(capacity, 65536)), 0);
        if (size > 0)
            return size;
        if (size < 0) {
            int error = ::WSAGetLastError();
            // A longer datagram than the buffer (dropped), or a connection reset reported for
            // an earlier send: neither ends the wait.
            if (error != WSAEMSGSIZE && error != WSAECONNRESET && error != WSAEWOULDBLOCK)
                return -1;
            if (error != WSAEWOULDBLOCK && std::chrono::steady_clock::now() < deadline)
                continue;
        } else if (std::chrono::steady_clock::now() < deadline) {
            continue; // empty: dropped
        }
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() < 0)
            return 0;
        if (WaitReadable(socket_, static_cast<int>(std::min<long long>(left.count(), 100))) ==
            Wait::failed)
            return -1;
    }
}

} // namespace platform
