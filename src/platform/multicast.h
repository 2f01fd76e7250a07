// UDP multicast for showing a screen to the room: one sender to the room's group through a
// chosen interface, receivers joined to the group. IPv4 only, as the room is.
#pragma once

#include "platform/net.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

// Sends datagrams to group:port out of the interface that has localAddress (TTL 1: the picture
// stays on the room's segment; loop on: a receiver on the sending machine hears it too). The
// send buffer is kept small and a full one waits, so that a capped link slows the sender
// instead of dropping packets silently.
class MulticastSender {
public:
    MulticastSender() = default;
    // False with error set to the system's code (and the sender unusable) when the socket
    // cannot be made or the interface or group is refused.
    bool Open(const std::string& group, std::uint16_t port, const std::string& localAddress,
              int& error);
    bool Valid() const { return socket_.Valid(); }
    // Sends one datagram, waiting up to timeoutMs while the send buffer is full; false when it
    // could not be sent in time or the system refused it.
    bool Send(const std::uint8_t* data, std::size_t size, int timeoutMs = 1000);

private:
    Socket socket_;
    std::uint32_t group_ = 0; // network order
    std::uint16_t port_ = 0;
};

// A socket joined to group:port on the interface that has localAddress. Several receivers on
// one machine may share the port (address reuse).
class MulticastReceiver {
public:
    MulticastReceiver() = default;
    bool Open(const std::string& group, std::uint16_t port, const std::string& localAddress,
              int& error);
    bool Valid() const { return socket_.Valid(); }
    // Waits up to timeoutMs for one datagram of at most capacity bytes (a longer one is dropped
    // and the wait goes on). Returns its size, 0 when none came in time or stop became true
    // (checked at least every 100 ms), -1 on a socket error.
    int Receive(std::uint8_t* buffer, std::size_t capacity, int timeoutMs,
                const std::atomic<bool>* stop = nullptr);

private:
    Socket socket_;
};

// True for a dotted IPv4 address in 224.0.0.0/4.
bool IsMulticastGroup(const std::string& group);

} // namespace platform
