#include "platform/multicast.h"

#include "platform/net_system.h"

namespace platform {

// Four decimal numbers of at most 255, nothing else: the system's own parser also takes
// shorter forms ("239.255.72" is 239.255.0.72 to it), which no one means as a group.
bool IsMulticastGroup(const std::string& group) {
    int parts = 0;
    int value = -1;
    int first = 0;
    for (char c : group) {
        if (c >= '0' && c <= '9') {
            value = (value < 0 ? 0 : value * 10) + (c - '0');
            if (value > 255)
                return false;
        } else if (c == '.' && value >= 0 && parts < 3) {
            if (parts++ == 0)
                first = value;
            value = -1;
        } else {
            return false;
        }
    }
    return parts == 3 && value >= 0 && first >= 224 && first <= 239;
}

bool GroupAndLocal(const std::string& group, const std::string& local, std::uint32_t& groupAddress,
                   std::uint32_t& localAddress, int& error) {
    if (!IsMulticastGroup(group) || !ParseIpv4(group.c_str(), groupAddress) ||
        !ParseIpv4(local.c_str(), localAddress)) {
        error = kSocketSystem.invalidArgument;
        return false;
    }
    return true;
}

} // namespace platform
