#include "platform/udp_broadcast.h"

#include "platform/net.h"
#include "platform/net_system.h"

#if defined(_WIN32)
#include <winsock2.h>
#else
#include <netinet/in.h>
#include <sys/socket.h>
#endif

namespace platform {

bool SendBroadcast(const std::string& address, std::uint16_t port, const std::uint8_t* data,
                   std::size_t size, int& error) {
    std::uint32_t networkOrder = 0;
    // 255.255.255.255 is no address to ParseIpv4, and the console never sends there.
    if (!ParseIpv4(address.c_str(), networkOrder)) {
        error = 0;
        return false;
    }
    const sockaddr_in to = Ipv4Address(networkOrder, port);
    Socket socket(::socket(AF_INET, SOCK_DGRAM, 0));
    const int on = 1;
    if (!socket.Valid() || ::setsockopt(socket.Native(), SOL_SOCKET, SO_BROADCAST,
                                        reinterpret_cast<const char*>(&on), sizeof on) != 0) {
        error = LastSocketError();
        return false;
    }
    const auto sent =
        ::sendto(socket.Native(), reinterpret_cast<const char*>(data), static_cast<int>(size), 0,
                 reinterpret_cast<const sockaddr*>(&to), sizeof to);
    if (sent < 0 || static_cast<std::size_t>(sent) != size) {
        error = LastSocketError();
        return false;
    }
    return true;
}

} // namespace platform
