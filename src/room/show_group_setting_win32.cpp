#include "room/show_group_setting.h"

#include <windows.h>

namespace room {

std::optional<std::string> StoredShowGroup() {
    char text[128] = {};
    DWORD size = sizeof text - 1;
    // RRF_RT_REG_SZ: a value of another type, or one too long, reads as a setting that is
    // there but no group.
    const LSTATUS read = ::RegGetValueA(HKEY_LOCAL_MACHINE, "SOFTWARE\\ClumaDeck", "ShowGroup",
                                        RRF_RT_REG_SZ, nullptr, text, &size);
    if (read == ERROR_FILE_NOT_FOUND) {
        return std::nullopt;
    }
    return read == ERROR_SUCCESS ? std::string(text) : std::string("?");
}

} // namespace room
