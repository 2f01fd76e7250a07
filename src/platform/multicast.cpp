#include "platform/multicast.h"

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

} // namespace platform
