// One UDP datagram to a broadcast address (SO_BROADCAST), as the console wakes PCs with.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

// Sends size bytes to address:port from a socket of its own allowed to broadcast; false with
// error set to the system's code when the socket cannot be made or the send fails.
bool SendBroadcast(const std::string& address, std::uint16_t port, const std::uint8_t* data,
                   std::size_t size, int& error);

} // namespace platform
