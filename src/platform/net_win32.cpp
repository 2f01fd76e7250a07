// Winsock behind platform/net.h: what it does differently from POSIX sockets (net_system.h)
// and the calls that have no shared form.
#include "platform/net.h"

#include "platform/net_system.h"

#include <winsock2.h>
#include <ws2tcpip.h>

#include <windows.h>

// After Winsock's headers, which must come before <windows.h>.
#include "platform/owners_win32.h"

namespace platform {

const SocketSystem kSocketSystem{
    .socketFlags = 0,
    // Without it another program could bind the same port with SO_REUSEADDR and take our
    // connections.
    .listenerOption = SO_EXCLUSIVEADDRUSE,
    .sendFlags = 0,
    .shutdownSend = SD_SEND,
    .connectStarted = WSAEWOULDBLOCK,
    .invalidArgument = WSAEINVAL,
    .notConnected = WSAENOTCONN,
    .connectionRefused = WSAECONNREFUSED,
    .addressInUse = WSAEADDRINUSE,
    .addressNotAvailable = WSAEADDRNOTAVAIL,
    .wouldBlock = WSAEWOULDBLOCK,
    .refusalInExceptionSet = true,
};

void CloseNative(NativeSocket socket) {
    ::closesocket(socket);
}

bool StartNetworking(int major, int minor) {
    WSADATA data;
    return ::WSAStartup(MAKEWORD(major, minor), &data) == 0;
}

void StopNetworking() {
    ::WSACleanup();
}

bool SetNonBlocking(const Socket& socket, bool on) {
    u_long mode = on ? 1 : 0;
    return ::ioctlsocket(socket.Native(), FIONBIO, &mode) == 0;
}

// Winsock ignores it, and its set is a list of handles, not a bit per number: any socket fits.
int SelectWidth(NativeSocket) {
    return 0;
}

bool SelectInterrupted() {
    return false; // no signal cuts a Winsock select short
}

Wait WaitAnyReadable(std::vector<SocketWatch>& watches, int timeoutMs) {
    if (watches.size() > FD_SETSIZE) {
        ::WSASetLastError(WSAEINVAL);
        return Wait::failed;
    }
    fd_set readSet;
    fd_set exceptionSet;
    FD_ZERO(&readSet);
    FD_ZERO(&exceptionSet);
    for (SocketWatch& watch : watches) {
        watch.readable = false;
        FD_SET(watch.socket, &readSet);
        FD_SET(watch.socket, &exceptionSet);
    }
    timeval timeout{timeoutMs / 1000, (timeoutMs % 1000) * 1000};
    int count = ::select(0, &readSet, nullptr, &exceptionSet, timeoutMs < 0 ? nullptr : &timeout);
    if (count == SOCKET_ERROR) {
        return Wait::failed; // an invalid socket among them, too
    }
    if (count == 0) {
        return Wait::timeout;
    }
    for (SocketWatch& watch : watches) {
        watch.readable = FD_ISSET(watch.socket, &readSet) != 0;
    }
    return Wait::ready;
}

NativeSocket AcceptNative(NativeSocket listener, sockaddr* peer, SocketLength* length) {
    return ::accept(listener, peer, length);
}

bool ForbidPortSharing(NativeSocket socket) {
    BOOL exclusive = TRUE;
    return ::setsockopt(socket, SOL_SOCKET, SO_EXCLUSIVEADDRUSE,
                        reinterpret_cast<const char*>(&exclusive), sizeof exclusive) == 0;
}

std::string Ipv4Text(std::uint32_t networkOrder) {
    in_addr address{};
    address.s_addr = networkOrder;
    return ::inet_ntoa(address);
}

int LastSocketError() {
    return ::WSAGetLastError();
}

std::string DescribeSocketError(int error) {
    return ErrorText(static_cast<DWORD>(error));
}

} // namespace platform
