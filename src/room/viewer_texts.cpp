/*
 * Builds the viewer's command line and window title by appending fixed text, and matches its
 * window class by exact comparison.
 */
#include "room/viewer_texts.h"

#include <cstring>

std::string ViewerParameters(const char* address) {
    return std::string(address) + kViewerFixedArguments;
}

std::string ViewerWindowTitle(const char* nodeName) {
    return std::string(nodeName) + " ";
}

bool IsViewerWindowClass(const char* className) {
    return std::strcmp(className, kViewerWindowClass) == 0;
}
