#include "platform/module_path.h"

#include <windows.h>

namespace platform {

std::string ModuleFilePath() {
    // GetModuleFileNameA cuts the path silently to the buffer; grow until the path fits.
    for (DWORD size = MAX_PATH; size <= 32768; size *= 2) {
        std::string buffer(size, '\0');
        const DWORD length = ::GetModuleFileNameA(nullptr, buffer.data(), size);
        if (length == 0) {
            return {};
        }
        if (length < size) {
            buffer.resize(length);
            return buffer;
        }
    }
    return {};
}

} // namespace platform
