#include "node/console_key_setting.h"

#include "node/state_folder_win32.h"

std::string DefaultConsoleKeyPath() {
    return DefaultStateFolder() + "\\console-key";
}
