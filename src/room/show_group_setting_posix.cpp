#include "room/show_group_setting.h"

namespace room {

// The console runs on Windows alone; its native tests take the room's own group.
std::optional<std::string> StoredShowGroup() {
    return std::nullopt;
}

} // namespace room
