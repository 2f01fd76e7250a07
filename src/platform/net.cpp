// The sockets code Winsock and POSIX share: the BSD calls both systems have, with what differs
// between them behind net_system.h.
#include "platform/net.h"

#include "platform/net_system.h"

#include <initializer_list>

#if defined(_WIN32)
#include <winsock2.h>
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/select.h>
#include <unistd.h>
#endif

namespace platform {

// Setting the handle back to kInvalid makes a second Close, or the destructor after a Close or a
// move, a no-op instead of closing the same handle twice.
void Socket::Close() {
    if (handle_ != kInvalid) {
        CloseNative(handle_);
        handle_ = kInvalid;
    }
}

// Every message of the room's protocols is written whole, often as one turn of a handshake
// that waits for the answer: gathering small writes until the last one is acknowledged
// (Nagle's rule, against a peer that delays its acknowledgements) would cost each such turn
// 40 ms on Linux and up to 200 ms on Windows.
static Socket SendingAtOnce(Socket socket) {
    // An invalid socket from a failed create or accept passes through unchanged. The setsockopt
    // result is ignored, so a socket that refuses the option is still returned, with Nagle's rule
    // left on.
    if (socket.Valid()) {
        int on = 1;
        ::setsockopt(socket.Native(), IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&on),
                     sizeof on);
    }
    return socket;
}

Socket CreateTcpSocket() {
    // The system flags are OR'd into the socket type; on POSIX that is SOCK_CLOEXEC, so the socket
    // is created close-on-exec in the same call.
    return SendingAtOnce(Socket(::socket(AF_INET, SOCK_STREAM | kSocketSystem.socketFlags, 0)));
}

bool ParseIpv4(const char* text, std::uint32_t& networkOrder) {
    // networkOrder is written even on failure and then holds INADDR_NONE.
    networkOrder = ::inet_addr(text);
    return networkOrder != INADDR_NONE;
}

sockaddr_in Ipv4Address(std::uint32_t networkOrder, std::uint16_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // Only the port is converted here (8080 becomes htons(8080)); the address must already be in
    // network order, which is why Bind passes htonl(INADDR_ANY).
    address.sin_port = htons(port);
    address.sin_addr.s_addr = networkOrder;
    return address;
}

bool StartConnect(const Socket& socket, const char* address, std::uint16_t port) {
    std::uint32_t ip = 0;
    if (!ParseIpv4(address, ip)) {
        return false; // no such address: nothing is sent anywhere, the wait finds no connection
    }
    sockaddr_in target = Ipv4Address(ip, port);
    int result = ::connect(socket.Native(), reinterpret_cast<sockaddr*>(&target), sizeof target);
    // A non-blocking connect normally fails with the "in progress" code. One that completes at
    // once returns 0. Both count as started; any other error returns false.
    return result == 0 || LastSocketError() == kSocketSystem.connectStarted;
}

static timeval Duration(int timeoutMs) {
    // Splits milliseconds into seconds and microseconds: 2500 ms gives {2, 500000}.
    return timeval{timeoutMs / 1000, (timeoutMs % 1000) * 1000};
}

// One select on one socket in the sets given (a null set is left out, a null timeout waits
// without limit); each set keeps the socket if it is ready for that set.
static Wait SelectOne(NativeSocket socket, fd_set* read, fd_set* write, fd_set* exception,
                      timeval* timeout) {
    // On POSIX the width is the descriptor plus one. A descriptor outside 0..FD_SETSIZE gives -1,
    // and the sets are then left untouched because FD_SET could not hold it.
    int width = SelectWidth(socket);
    if (width < 0) {
        return Wait::failed;
    }
    // Each set given is cleared and holds only this socket, so callers may pass uninitialised
    // fd_sets. After select, a set still holds the socket only if it is ready for that set.
    for (fd_set* set : {read, write, exception}) {
        if (set != nullptr) {
            FD_ZERO(set);
            FD_SET(socket, set);
        }
    }
    int count = ::select(width, read, write, exception, timeout);
    // select counts ready entries across all sets, so any positive count is ready.
    return count < 0 ? Wait::failed : count == 0 ? Wait::timeout : Wait::ready;
}

static Wait WaitFor(const Socket& socket, int timeoutMs, bool forWrite) {
    fd_set set;
    timeval timeout = Duration(timeoutMs);
    return SelectOne(socket.Native(), forWrite ? nullptr : &set, forWrite ? &set : nullptr, nullptr,
                     &timeout);
}

Wait WaitWritable(const Socket& socket, int timeoutMs) {
    return WaitFor(socket, timeoutMs, true);
}

Wait WaitReadable(const Socket& socket, int timeoutMs) {
    return WaitFor(socket, timeoutMs, false);
}

Wait WaitReadableOrException(const Socket& socket, int timeoutMs, bool& readable) {
    fd_set readSet;
    fd_set exceptionSet;
    Wait wait = Wait::failed;
    // Each retry rebuilds the timeout from the full timeoutMs, so repeated interruptions can
    // stretch the wait beyond timeoutMs.
    do { // a signal for someone else starts the whole wait again
        timeval timeout = Duration(timeoutMs);
        wait = SelectOne(socket.Native(), &readSet, nullptr, &exceptionSet,
                         timeoutMs < 0 ? nullptr : &timeout);
    } while (wait == Wait::failed && SelectInterrupted());
    // When the socket woke only the exception set, this is ready but readable stays false. On
    // timeout or failure the read set is not consulted.
    readable = wait == Wait::ready && FD_ISSET(socket.Native(), &readSet);
    return wait;
}

// The error a socket holds (SO_ERROR); false when it cannot be read.
static bool PendingError(const Socket& socket, int& error) {
    // length must start as the buffer size; getsockopt reads it before writing the option.
    SocketLength length = sizeof error;
    return ::getsockopt(socket.Native(), SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error),
                        &length) == 0;
}

bool IsConnected(const Socket& socket) {
    int error = 0;
    // A socket whose SO_ERROR cannot be read, or that holds an error such as a refusal, counts as
    // not connected.
    if (!PendingError(socket, error) || error != 0) {
        return false;
    }
    sockaddr_in peer{};
    SocketLength peerLength = sizeof peer;
    // getpeername fails while no peer is known, so a connect that is still pending is not reported
    // as connected.
    return ::getpeername(socket.Native(), reinterpret_cast<sockaddr*>(&peer), &peerLength) == 0;
}

int Receive(const Socket& socket, char* buffer, int length) {
    auto got = ::recv(socket.Native(), buffer, static_cast<DataLength>(length), 0);
    // DataLength hides the length type that differs between Winsock and POSIX. Every negative
    // result becomes -1, so the caller reads the cause from LastSocketError.
    return got < 0 ? -1 : static_cast<int>(got);
}

int Send(const Socket& socket, const char* data, int length) {
    auto sent =
        ::send(socket.Native(), data, static_cast<DataLength>(length), kSocketSystem.sendFlags);
    return sent < 0 ? -1 : static_cast<int>(sent);
}

void ShutdownSend(const Socket& socket) {
    ::shutdown(socket.Native(), kSocketSystem.shutdownSend);
}

Socket Listen(const char* bindAddress, std::uint16_t port, int backlog, int& error) {
    // error is cleared first so that a success reports 0.
    error = 0;
    Socket listener = CreateTcpSocket();
    if (!listener.Valid()) {
        error = LastSocketError();
        return listener;
    }
    // The result is ignored: a listener whose reuse option is refused is still bound and listens.
    int on = 1;
    ::setsockopt(listener.Native(), SOL_SOCKET, kSocketSystem.listenerOption,
                 reinterpret_cast<const char*>(&on), sizeof on);
    // Binds with PortUse::plain. On failure the listener's destructor closes it, and an invalid
    // Socket is returned with error set by Bind or StartListening.
    if (!Bind(listener, bindAddress, port, error) || !StartListening(listener, backlog, error)) {
        return Socket();
    }
    return listener;
}

bool Bind(const Socket& socket, const char* address, std::uint16_t port, int& error, PortUse use) {
    error = 0;
    // The exclusive setting is applied before bind, because the port is claimed at bind time. On
    // POSIX it clears both SO_REUSEADDR and SO_REUSEPORT.
    if (use == PortUse::exclusive && !ForbidPortSharing(socket.Native())) {
        error = LastSocketError();
        return false;
    }
    std::uint32_t ip = htonl(INADDR_ANY);
    // A null or empty address keeps INADDR_ANY. A text that does not parse fails with
    // invalidArgument (EINVAL on POSIX) without calling bind.
    if (address != nullptr && *address != '\0' && !ParseIpv4(address, ip)) {
        error = kSocketSystem.invalidArgument;
        return false;
    }
    sockaddr_in local = Ipv4Address(ip, port);
    if (::bind(socket.Native(), reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) {
        error = LastSocketError();
        return false;
    }
    return true;
}

bool StartListening(const Socket& socket, int backlog, int& error) {
    error = 0;
    if (::listen(socket.Native(), backlog) != 0) {
        error = LastSocketError();
        return false;
    }
    return true;
}

Socket Accept(const Socket& listener, std::string& peerAddress) {
    sockaddr_in peer{};
    SocketLength length = sizeof peer;
    // An accepted connection gets its own no-delay option. On POSIX AcceptNative creates it
    // close-on-exec.
    Socket accepted = SendingAtOnce(
        Socket(AcceptNative(listener.Native(), reinterpret_cast<sockaddr*>(&peer), &length)));
    if (accepted.Valid()) {
        // On failure peerAddress is left as the caller had it.
        peerAddress = Ipv4Text(peer.sin_addr.s_addr);
    }
    return accepted;
}

// The address a socket is bound to; false when it cannot be learned.
static bool BoundAddress(const Socket& socket, sockaddr_in& local) {
    SocketLength length = sizeof local;
    return ::getsockname(socket.Native(), reinterpret_cast<sockaddr*>(&local), &length) == 0;
}

std::string LocalAddress(const Socket& socket) {
    sockaddr_in local{};
    // Only an IPv4 name is rendered; any other family gives an empty text.
    if (!BoundAddress(socket, local) || local.sin_family != AF_INET) {
        return std::string();
    }
    return Ipv4Text(local.sin_addr.s_addr);
}

Wait FinishConnect(const Socket& socket, int timeoutMs, int& error) {
    error = 0;
    fd_set writeSet;
    fd_set exceptionSet;
    timeval timeout = Duration(timeoutMs);
    // On POSIX only the write set is watched, because refusalInExceptionSet is false there.
    Wait wait = SelectOne(socket.Native(), nullptr, &writeSet,
                          kSocketSystem.refusalInExceptionSet ? &exceptionSet : nullptr, &timeout);
    if (wait != Wait::ready) {
        // A timeout leaves error at 0; only a failed select takes the last socket error.
        error = wait == Wait::failed ? LastSocketError() : 0;
        return wait;
    }
    if (!PendingError(socket, error)) {
        error = LastSocketError();
        return Wait::failed;
    }
    if (error != 0) {
        return Wait::failed; // refused, unreachable, ...
    }
    // A socket with no pending error but no peer yet is reported as notConnected (ENOTCONN on
    // POSIX).
    if (!IsConnected(socket)) {
        error = kSocketSystem.notConnected;
        return Wait::failed;
    }
    return Wait::ready;
}

bool IsConnectionRefused(int error) {
    return error == kSocketSystem.connectionRefused;
}

std::uint16_t LocalPort(const Socket& socket) {
    sockaddr_in local{};
    // A socket that is not yet bound reports port 0, the same as a failed lookup.
    return BoundAddress(socket, local) ? ntohs(local.sin_port) : 0;
}

std::uint16_t PeerPort(const Socket& socket) {
    sockaddr_in peer{};
    SocketLength length = sizeof peer;
    if (::getpeername(socket.Native(), reinterpret_cast<sockaddr*>(&peer), &length) != 0 ||
        peer.sin_family != AF_INET) {
        return 0;
    }
    return ntohs(peer.sin_port);
}

std::string PeerAddress(const Socket& socket) {
    sockaddr_in peer{};
    SocketLength length = sizeof peer;
    if (::getpeername(socket.Native(), reinterpret_cast<sockaddr*>(&peer), &length) != 0 ||
        peer.sin_family != AF_INET) {
        return std::string();
    }
    return Ipv4Text(peer.sin_addr.s_addr);
}

std::string LocalHostName() {
    char name[256] = {};
    // gethostname gets one byte less than the buffer, so the zeroed last byte still ends the text
    // if a long name is cut short without a terminator.
    if (::gethostname(name, sizeof name - 1) != 0) {
        return std::string();
    }
    return name;
}

bool IsAddressInUse(int error) {
    return error == kSocketSystem.addressInUse;
}

bool IsAddressNotAvailable(int error) {
    return error == kSocketSystem.addressNotAvailable;
}

bool IsWouldBlock(int error) {
    return error == kSocketSystem.wouldBlock;
}

} // namespace platform
