/*
 * Reads the executable's path from the /proc/self/exe link; a failed read gives an empty text.
 */
#include "platform/module_path.h"

#include <climits>
#include <unistd.h>

namespace platform {

std::string ModuleFilePath() {
    char path[PATH_MAX] = {};
    ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
    return length > 0 ? std::string(path, static_cast<size_t>(length)) : std::string();
}

} // namespace platform
