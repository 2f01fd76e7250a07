#include "keyed/console_identity.h"

#include <windows.h>

#include <shlobj.h>

namespace keyed {

namespace {

std::string KnownFolder(int which) {
    char path[MAX_PATH] = {};
    if (FAILED(::SHGetFolderPathA(nullptr, which, nullptr, SHGFP_TYPE_CURRENT, path))) {
        return {};
    }
    return path;
}

std::string InFolder(int which) {
    std::string folder = KnownFolder(which);
    return folder.empty() ? std::string() : folder + "\\ClumaDeck\\console-secret-key";
}

} // namespace

std::string InstalledConsoleKeyPath() {
    return InFolder(CSIDL_COMMON_APPDATA);
}

std::string UserConsoleKeyPath() {
    return InFolder(CSIDL_LOCAL_APPDATA);
}

} // namespace keyed
