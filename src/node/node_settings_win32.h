// A student PC's settings in the registry, under the agent's service
// (HKLM\SYSTEM\CurrentControlSet\Services\ClumaDeckAgent\Parameters): written by the agent's
// installer or `cluma-agent service install`, read by the agent's service, the screen server
// and its launcher.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>

inline constexpr const char* kServiceParametersKey =
    "SYSTEM\\CurrentControlSet\\Services\\ClumaDeckAgent\\Parameters";

struct NodeSettings {
    std::string name;          // the display name; the computer's name when none is set
    std::string bindAddress;   // empty: all addresses
    std::uint16_t port = 0;    // the probe's port
    std::string pinnedConsole; // empty: none pinned
};

// The settings; what is missing takes its default, the computer's name for the display name.
// Mistakes are logged and the setting is ignored.
NodeSettings ReadNodeSettings(std::ostream& log);

// The screen server's port (ScreenPort); 0 when it is not set.
std::uint16_t ReadScreenPort(std::ostream& log);

// What `service install` was given: a name (also an empty one, when given), a console, an
// address and a port; what was not given is left as it is.
struct NodeSettingsChange {
    bool nameGiven = false;
    std::string name;
    std::string console;
    std::string bindAddress;
    std::uint16_t port = 0;
};

// Stores a change; false with error set when the registry refuses.
bool WriteNodeSettings(const NodeSettingsChange& change, std::string& error);
