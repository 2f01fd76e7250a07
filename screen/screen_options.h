// The screen server's command line: cluma-screen [--port N].
#pragma once

#include "room/room_protocol.h"

#include <cstdint>
#include <string>
#include <vector>

struct ScreenOptions {
    std::uint16_t port = kScreenPort;
    bool help = false;
};

// Parses the words after the program name; on a mistake, error says what is wrong and the
// options are not to be used.
ScreenOptions ParseScreenOptions(const std::vector<std::string>& words, std::string& error);

const char* ScreenUsage();
