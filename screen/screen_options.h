// The screen server's command line: cluma-screen [--port N] [--address A] [--sas-event HANDLE]
// [--show-no-multicast].
#pragma once

#include "room/room_protocol.h"

#include <cstdint>
#include <string>
#include <vector>

struct ScreenOptions {
    std::uint16_t port = kScreenPort;
    // The event the launcher service waits on to raise Ctrl+Alt+Del: a handle this process
    // inherited from it, by its value; 0 when the server was started otherwise.
    std::uint32_t secureAttentionEvent = 0;
    bool help = false;
    // Serve on this address of the PC alone (empty: all): for a room of PCs on one machine.
    std::string address;
    // For tests: drop the show's multicast packets, as a PC the room's multicast does not reach.
    bool showWithoutMulticast = false;
};

// Parses the words after the program name; on a mistake, error says what is wrong and the
// options are not to be used.
ScreenOptions ParseScreenOptions(const std::vector<std::string>& words, std::string& error);

const char* ScreenUsage();
