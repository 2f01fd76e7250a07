#include "node/console_key_setting.h"

std::string DefaultConsoleKeyPath() {
    return "/etc/cluma-agent/console-key";
}
