// What the shared sockets code (net.cpp) needs from each system's file: the few calls and
// values in which Winsock and POSIX sockets differ. Private to platform/; net_posix.cpp and
// net_win32.cpp define them.
#pragma once

#include "platform/net.h"

#include <cstddef>
#include <cstdint>
#include <string>

#if !defined(_WIN32)
#include <sys/socket.h>
#endif

struct sockaddr;
struct sockaddr_in;

namespace platform {

// The length types the socket calls take: of addresses and options, and of data.
#if defined(_WIN32)
using SocketLength = int;
using DataLength = int;
#else
using SocketLength = socklen_t;
using DataLength = std::size_t;
#endif

// The system's options, flags and error codes that the shared code passes or tells apart.
struct SocketSystem {
    int socketFlags;    // added to the type of every socket made
    int listenerOption; // switched on before a listener binds
    int sendFlags;
    int shutdownSend;
    int connectStarted; // a non-blocking connect that goes on in the background
    int invalidArgument;
    int notConnected;
    int connectionRefused;
    int addressInUse;
    int addressNotAvailable;
    int wouldBlock; // a non-blocking call that found nothing to do yet
    // Winsock reports a refused connect only in select's exception set; POSIX makes the
    // socket writable with SO_ERROR set.
    bool refusalInExceptionSet;
};
extern const SocketSystem kSocketSystem;

void CloseNative(NativeSocket socket);

// select's first argument for sets that hold only this socket; negative when select cannot
// watch it, and then the last socket error says why.
int SelectWidth(NativeSocket socket);

// Whether a select that failed was cut short by a signal and is to be made again.
bool SelectInterrupted();

// accept; the accepted socket is not inherited by child programs where the system lets us say.
NativeSocket AcceptNative(NativeSocket listener, sockaddr* peer, SocketLength* length);

// Keeps every other socket off the port this one will bind; false when the system refuses.
bool ForbidPortSharing(NativeSocket socket);

// The dotted text of an IPv4 address in network byte order.
std::string Ipv4Text(std::uint32_t networkOrder);

// The socket address of an IPv4 address (network byte order) and a port (host byte order).
sockaddr_in Ipv4Address(std::uint32_t networkOrder, std::uint16_t port);

// A multicast group (IsMulticastGroup) and one of this machine's addresses, both dotted, in
// network byte order; false, with the system's "invalid argument" in error, for anything else.
bool GroupAndLocal(const std::string& group, const std::string& local, std::uint32_t& groupAddress,
                   std::uint32_t& localAddress, int& error);

} // namespace platform
