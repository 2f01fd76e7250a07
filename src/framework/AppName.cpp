#include "framework/AppName.h"

std::string AppNameFromModulePath(std::string_view modulePath) {
    const size_t separator = modulePath.find_last_of("\\/");
    std::string_view fileName =
        separator == std::string_view::npos ? modulePath : modulePath.substr(separator + 1);
    const size_t dot = fileName.rfind('.');
    if (dot != std::string_view::npos) {
        fileName = fileName.substr(0, dot);
    }
    return std::string(fileName);
}
