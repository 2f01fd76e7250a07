#include "platform/multicast.h"

namespace platform {

bool IsMulticastGroup(const std::string& group) {
    std::uint32_t address = 0;
    if (!ParseIpv4(group.c_str(), address))
        return false;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(&address); // network order
    return (bytes[0] & 0xf0) == 0xe0;
}

} // namespace platform
