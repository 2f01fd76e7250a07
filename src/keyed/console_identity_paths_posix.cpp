#include "keyed/console_identity.h"

#include <cstdlib>

namespace keyed {

std::string InstalledConsoleKeyPath() {
    return "/etc/cluma-console/console-secret-key";
}

std::string UserConsoleKeyPath() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config != nullptr && config[0] == '/') {
        return std::string(config) + "/cluma-console/console-secret-key";
    }
    const char* home = std::getenv("HOME");
    return std::string(home != nullptr ? home : ".") + "/.config/cluma-console/console-secret-key";
}

} // namespace keyed
