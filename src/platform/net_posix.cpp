// POSIX sockets behind platform/net.h: what they do differently from Winsock (net_system.h)
// and the calls that have no shared form.
#include "platform/net.h"

#include "platform/net_system.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/select.h>
#include <sys/socket.h>
#include <unistd.h>

namespace platform {

const SocketSystem kSocketSystem{
    // Close-on-exec: the demo and the tests start child programs, which must not inherit
    // a probe's or a listener's socket.
    .socketFlags = SOCK_CLOEXEC,
    // Lets a restarted listener take its port back while old connections sit in TIME_WAIT;
    // on Linux it never lets two listeners share a port.
    .listenerOption = SO_REUSEADDR,
    .sendFlags = MSG_NOSIGNAL, // a peer that has gone fails the send instead of raising SIGPIPE
    .shutdownSend = SHUT_WR,
    .connectStarted = EINPROGRESS,
    .invalidArgument = EINVAL,
    .notConnected = ENOTCONN,
    .connectionRefused = ECONNREFUSED,
    .addressInUse = EADDRINUSE,
    .addressNotAvailable = EADDRNOTAVAIL,
    .wouldBlock = EWOULDBLOCK,
    .refusalInExceptionSet = false,
};

void CloseNative(NativeSocket socket) {
    ::close(socket);
}

bool StartNetworking(int, int) {
    return true;
}

void StopNetworking() {}

bool SetNonBlocking(const Socket& socket, bool on) {
    int flags = ::fcntl(socket.Native(), F_GETFL, 0);
    if (flags < 0) {
        return false;
    }
    flags = on ? (flags | O_NONBLOCK) : (flags & ~O_NONBLOCK);
    return ::fcntl(socket.Native(), F_SETFL, flags) == 0;
}

int SelectWidth(NativeSocket socket) {
    if (socket >= 0 && socket < FD_SETSIZE) {
        return socket + 1;
    }
    errno = EBADF;
    return -1;
}

bool SelectInterrupted() {
    return errno == EINTR;
}

Wait WaitAnyReadable(std::vector<SocketWatch>& watches, int timeoutMs) {
    std::vector<pollfd> polled(watches.size());
    for (std::size_t i = 0; i < watches.size(); ++i) {
        watches[i].readable = false;
        if (watches[i].socket < 0) {
            errno = EBADF; // poll would skip it and could wait for ever
            return Wait::failed;
        }
        polled[i] = pollfd{watches[i].socket, POLLIN | POLLPRI, 0};
    }
    int count = ::poll(polled.data(), polled.size(), timeoutMs < 0 ? -1 : timeoutMs);
    if (count < 0) {
        return errno == EINTR ? Wait::timeout : Wait::failed;
    }
    if (count == 0) {
        return Wait::timeout;
    }
    for (std::size_t i = 0; i < watches.size(); ++i) {
        if (polled[i].revents & POLLNVAL) {
            errno = EBADF;
            return Wait::failed;
        }
        watches[i].readable = (polled[i].revents & (POLLIN | POLLERR | POLLHUP)) != 0;
    }
    return Wait::ready;
}

NativeSocket AcceptNative(NativeSocket listener, sockaddr* peer, SocketLength* length) {
    return ::accept4(listener, peer, length, SOCK_CLOEXEC);
}

bool ForbidPortSharing(NativeSocket socket) {
    int no = 0;
    return ::setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &no, sizeof no) == 0 &&
           ::setsockopt(socket, SOL_SOCKET, SO_REUSEPORT, &no, sizeof no) == 0;
}

std::string Ipv4Text(std::uint32_t networkOrder) {
    in_addr address{};
    address.s_addr = networkOrder;
    char text[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &address, text, sizeof text);
    return text;
}

int LastSocketError() {
    return errno;
}

std::string DescribeSocketError(int error) {
    return std::strerror(error);
}

} // namespace platform
