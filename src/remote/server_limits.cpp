#include "remote/server_limits.h"

#include "room/room_protocol.h"

std::string ShownDesktopName(std::string_view name) {
    std::string shown;
    for (char c : name) {
        if (shown.size() == static_cast<std::size_t>(kMaxNodeNameBytes)) {
            break;
        }
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte != 0x7F) {
            shown.push_back(c);
        }
    }
    return shown;
}
