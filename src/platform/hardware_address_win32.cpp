// Windows: the adapters and their unicast addresses from GetAdaptersAddresses.
#include "platform/hardware_address.h"

// clang-format off
#include <winsock2.h>
#include <ws2tcpip.h>
#include <iphlpapi.h>
// clang-format on

#include <cstring>
#include <vector>

namespace platform {

std::optional<std::array<std::uint8_t, 6>> HardwareAddressOf(const std::string& localAddress) {
    in_addr wanted{};
    if (::inet_pton(AF_INET, localAddress.c_str(), &wanted) != 1) {
        return std::nullopt;
    }
    // AF_INET below limits the list to IPv4, and these flags leave out address lists that are
    // never read, which keeps the buffer smaller.
    const ULONG flags = GAA_FLAG_SKIP_ANYCAST | GAA_FLAG_SKIP_MULTICAST | GAA_FLAG_SKIP_DNS_SERVER;
    // The documented way: start with 15 KB and grow to what the call asks for.
    ULONG size = 15 * 1024;
    std::vector<unsigned char> buffer;
    ULONG result = ERROR_BUFFER_OVERFLOW;
    // Each ERROR_BUFFER_OVERFLOW writes the size the call needs into size, so the next pass
    // resizes to it. The retries cover adapters added between calls; after three overflows, result
    // still fails the check below.
    for (int attempt = 0; attempt < 3 && result == ERROR_BUFFER_OVERFLOW; ++attempt) {
        buffer.resize(size);
        result = ::GetAdaptersAddresses(
            AF_INET, flags, nullptr, reinterpret_cast<IP_ADAPTER_ADDRESSES*>(buffer.data()), &size);
    }
    if (result != NO_ERROR) {
        return std::nullopt;
    }
    // The adapters form a linked list whose pointers lead into buffer itself, so buffer must stay
    // unchanged during the walk.
    for (auto* adapter = reinterpret_cast<IP_ADAPTER_ADDRESSES*>(buffer.data()); adapter != nullptr;
         adapter = adapter->Next) {
        for (auto* unicast = adapter->FirstUnicastAddress; unicast != nullptr;
             unicast = unicast->Next) {
            const sockaddr* address = unicast->Address.lpSockaddr;
            if (address == nullptr || address->sa_family != AF_INET) {
                continue;
            }
            sockaddr_in ipv4{};
            // The address is copied into a sockaddr_in rather than read through a cast pointer.
            std::memcpy(&ipv4, address, sizeof ipv4);
            if (ipv4.sin_addr.s_addr != wanted.s_addr) {
                continue;
            }
            // The first adapter holding the address decides the result: if it is loopback or has
            // no six-byte address, the answer is nullopt and no other adapter is searched.
            if (adapter->PhysicalAddressLength != 6 ||
                adapter->IfType == IF_TYPE_SOFTWARE_LOOPBACK) {
                return std::nullopt;
            }
            std::array<std::uint8_t, 6> bytes{};
            std::memcpy(bytes.data(), adapter->PhysicalAddress, bytes.size());
            return bytes;
        }
    }
    return std::nullopt;
}

} // namespace platform
