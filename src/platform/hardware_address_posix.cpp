// Linux: the interfaces' IPv4 addresses and hardware addresses through ioctls on an IPv4
// socket, which the agent's unit allows (it may open no netlink or packet socket).
#include "platform/hardware_address.h"

#include <arpa/inet.h>
#include <net/if.h>
#include <net/if_arp.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <vector>

namespace platform {

namespace {

// A socket closed when it goes out of scope.
struct IoctlSocket {
    int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    ~IoctlSocket() {
        if (fd >= 0) {
            ::close(fd);
        }
    }
};

} // namespace

std::optional<std::array<std::uint8_t, 6>> HardwareAddressOf(const std::string& localAddress) {
    in_addr wanted{};
    if (::inet_pton(AF_INET, localAddress.c_str(), &wanted) != 1) {
        return std::nullopt;
    }
    IoctlSocket probe;
    if (probe.fd < 0) {
        return std::nullopt;
    }
    // Room for far more interfaces than a classroom PC has; a machine with more is asked for
    // its first 256.
    std::vector<ifreq> requests(256);
    ifconf list{};
    list.ifc_len = static_cast<int>(requests.size() * sizeof(ifreq));
    list.ifc_req = requests.data();
    if (::ioctl(probe.fd, SIOCGIFCONF, &list) != 0) {
        return std::nullopt;
    }
    const std::size_t count = static_cast<std::size_t>(list.ifc_len) / sizeof(ifreq);
    for (std::size_t i = 0; i < count && i < requests.size(); ++i) {
        sockaddr_in address{};
        std::memcpy(&address, &requests[i].ifr_addr, sizeof address);
        if (address.sin_family != AF_INET || address.sin_addr.s_addr != wanted.s_addr) {
            continue;
        }
        ifreq hardware{};
        std::memcpy(hardware.ifr_name, requests[i].ifr_name, sizeof hardware.ifr_name);
        if (::ioctl(probe.fd, SIOCGIFHWADDR, &hardware) != 0 ||
            hardware.ifr_hwaddr.sa_family != ARPHRD_ETHER) {
            return std::nullopt;
        }
        std::array<std::uint8_t, 6> bytes{};
        std::memcpy(bytes.data(), hardware.ifr_hwaddr.sa_data, bytes.size());
        if (bytes == std::array<std::uint8_t, 6>{}) {
            return std::nullopt; // an adapter without an address of its own (a tunnel)
        }
        return bytes;
    }
    return std::nullopt;
}

} // namespace platform
