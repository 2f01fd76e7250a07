// Multicast over POSIX sockets (Linux).
#include "platform/multicast.h"

#include "platform/net_system.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <netinet/in.h>
#include <sys/socket.h>

namespace platform {
namespace {

// A few dozen packets in flight at most: beyond that a send waits for the link, so a capped
// link (a shaper's queue) slows the sender instead of dropping what overflows it. The system
// doubles the value given.
constexpr int kSendBufferBytes = 32 * 1024;

// A new slide arrives as a burst of a few hundred packets; the buffer holds it while the PC's
// thread is busy drawing (the system may cap it lower).
constexpr int kReceiveBufferBytes = 1024 * 1024;

bool Fail(int& error) {
    error = errno;
    return false;
}

} // namespace

bool MulticastSender::Open(const std::string& group, std::uint16_t port,
                           const std::string& localAddress, int& error) {
    socket_.Close();
    std::uint32_t groupAddress = 0, local = 0;
    if (!GroupAndLocal(group, localAddress, groupAddress, local, error))
        return false;
    Socket socket(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
    if (!socket.Valid())
        return Fail(error);
    in_addr through{};
    through.s_addr = local;
    const unsigned char ttl = 1;  // the room's segment only
    const unsigned char loop = 1; // a receiver on this machine hears the show too
    const int buffer = kSendBufferBytes;
    sockaddr_in from = Ipv4Address(local, 0);
    if (::setsockopt(socket.Native(), IPPROTO_IP, IP_MULTICAST_IF, &through, sizeof through) != 0 ||
        ::setsockopt(socket.Native(), IPPROTO_IP, IP_MULTICAST_TTL, &ttl, sizeof ttl) != 0 ||
        ::setsockopt(socket.Native(), IPPROTO_IP, IP_MULTICAST_LOOP, &loop, sizeof loop) != 0 ||
        ::setsockopt(socket.Native(), SOL_SOCKET, SO_SNDBUF, &buffer, sizeof buffer) != 0 ||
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
        ssize_t sent = ::sendto(socket_.Native(), data, size, 0,
                                reinterpret_cast<const sockaddr*>(&to), sizeof to);
        if (sent == static_cast<ssize_t>(size))
            return true;
        // A full send buffer (or, on Linux, a full device queue) waits for room.
        if (sent >= 0 ||
            (errno != EAGAIN && errno != EWOULDBLOCK && errno != ENOBUFS && errno != EINTR))
            return false;
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return false;
        if (errno == ENOBUFS) {
            WaitReadable(socket_, 1); // a queue without a wakeup: look again in a moment
            continue;
        }
        if (WaitWritable(socket_, static_cast<int>(left.count())) == Wait::failed)
            return false;
    }
}

bool MulticastReceiver::Open(const std::string& group, std::uint16_t port,
                             const std::string& localAddress, int& error) {
    socket_.Close();
    std::uint32_t groupAddress = 0, local = 0;
    if (!GroupAndLocal(group, localAddress, groupAddress, local, error))
        return false;
    Socket socket(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
    if (!socket.Valid())
        return Fail(error);
    const int on = 1;
    const int off = 0;
    // Bound to the group, not to every address: the socket takes only that group's datagrams.
    // Without IP_MULTICAST_ALL off, Linux would also hand it other groups on the same port that
    // another socket of this machine joined.
    sockaddr_in bound = Ipv4Address(groupAddress, port);
    ip_mreq membership{};
    membership.imr_multiaddr.s_addr = groupAddress;
    membership.imr_interface.s_addr = local;
    const int buffer = kReceiveBufferBytes;
    if (::setsockopt(socket.Native(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0 ||
        ::setsockopt(socket.Native(), SOL_SOCKET, SO_RCVBUF, &buffer, sizeof buffer) != 0 ||
        ::setsockopt(socket.Native(), IPPROTO_IP, IP_MULTICAST_ALL, &off, sizeof off) != 0 ||
        ::bind(socket.Native(), reinterpret_cast<sockaddr*>(&bound), sizeof bound) != 0 ||
        ::setsockopt(socket.Native(), IPPROTO_IP, IP_ADD_MEMBERSHIP, &membership,
                     sizeof membership) != 0)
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
        // Reads first and waits only when nothing is there: during a show datagrams come
        // hundreds a second, and a wait before each would double the calls.
        // MSG_TRUNC: the datagram's whole length, so that a longer one is told from a full one.
        ssize_t size = ::recv(socket_.Native(), buffer, capacity, MSG_TRUNC | MSG_DONTWAIT);
        if (size > 0 && static_cast<std::size_t>(size) <= capacity)
            return static_cast<int>(size);
        if (size < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
            return -1;
        if (size >= 0 && std::chrono::steady_clock::now() < deadline)
            continue; // empty or too long: dropped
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
