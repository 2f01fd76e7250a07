// How the console and the viewer speak of a viewer: its command line and its window's title
// and class.
#pragma once

#include "room/room_protocol.h"

#include <string>

// The viewer's parameters: the address, then the fixed arguments. Any address text fits.
std::string ViewerParameters(const char* address);

// The title of the viewer window showing a node: its name and exactly one space.
std::string ViewerWindowTitle(const char* nodeName);

// Whether a window class name is the viewer's, compared as whole byte strings.
bool IsViewerWindowClass(const char* className);
