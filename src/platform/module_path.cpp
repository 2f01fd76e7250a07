/*
 * Derives the executable's folder from ModuleFilePath by cutting at the last separator, both as a
 * string and in a zeroed fixed-size buffer.
 */
#include "platform/module_path.h"

#include <cstring>

namespace platform {

std::string ModuleFolder() {
    std::string path = ModuleFilePath();
    const std::size_t separator = path.find_last_of(kPathSeparator);
    return separator == std::string::npos ? std::string() : path.substr(0, separator);
}

} // namespace platform

void GetModuleDirectory(char (&buffer)[kPathBufferSize]) {
    std::memset(buffer, 0, sizeof buffer);
    std::string path = platform::ModuleFilePath();
    // A path of 260 bytes or more leaves the buffer all zeros, while one of 259 bytes still fits
    // with its terminator.
    if (path.size() >= sizeof buffer) {
        return;
    }
    std::memcpy(buffer, path.data(), path.size());
    // Unlike ModuleFolder, a path without a separator stays whole here.
    if (char* last = std::strrchr(buffer, platform::kPathSeparator)) {
        *last = '\0';
    }
}

std::string PathBesideModule(const char* fileName) {
    char directory[kPathBufferSize];
    GetModuleDirectory(directory);
    return std::string(directory) + platform::kPathSeparator + fileName;
}
