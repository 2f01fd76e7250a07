/*
 * Reads and writes the agent's settings as values under kServiceParametersKey in
 * HKEY_LOCAL_MACHINE. ReadNodeSettings starts from the probe port, reads Name, Console, Bind and
 * Port, clears and logs an address that is not dotted, and falls back to the computer's name;
 * ReadScreenPort reads ScreenPort alone. WriteNodeSettings creates the key when needed and writes
 * only the values a change gives, stopping at the first registry failure.
 */
#include "node/node_settings_win32.h"

#include "node/console_state.h"
#include "platform/owners_win32.h"
#include "room/room_protocol.h"

#include <cstring>
#include <ostream>

#include <windows.h>

namespace {

std::string ReadText(HKEY key, const char* value) {
    char text[256] = {};
    DWORD type = 0;
    // One byte is kept spare, so at most 255 bytes are read and the text always ends in a zero;
    // strnlen then drops any stored terminator.
    DWORD size = sizeof text - 1;
    // A missing value, one longer than the buffer, or one of a non-string type reads as empty.
    if (::RegQueryValueExA(key, value, nullptr, &type, reinterpret_cast<BYTE*>(text), &size) !=
            ERROR_SUCCESS ||
        (type != REG_SZ && type != REG_EXPAND_SZ)) {
        return std::string();
    }
    return std::string(text, ::strnlen(text, size));
}

// A port value of the agent's settings: 0 when it is missing, fallback (with a line in the
// log) when it is not a port.
std::uint16_t ReadPort(HKEY key, const char* value, std::uint16_t fallback, std::ostream& log) {
    DWORD port = 0;
    DWORD type = 0;
    DWORD size = sizeof port;
    // Any failed query gives 0, a value larger than four bytes included, so only a DWORD-sized
    // value of the wrong type or range is logged and replaced; Port 70000, for example, logs and
    // gives fallback.
    if (::RegQueryValueExA(key, value, nullptr, &type, reinterpret_cast<BYTE*>(&port), &size) !=
        ERROR_SUCCESS) {
        return 0;
    }
    if (type == REG_DWORD && port >= 1 && port <= 65535) {
        return static_cast<std::uint16_t>(port);
    }
    log << "cluma-agent: the " << value << " setting is not a number from 1 to 65535; using "
        << fallback << "\n";
    return fallback;
}

} // namespace

NodeSettings ReadNodeSettings(std::ostream& log) {
    NodeSettings settings;
    settings.port = kProbePort;
    platform::RegistryKey key;
    if (::RegOpenKeyExA(HKEY_LOCAL_MACHINE, kServiceParametersKey, 0, KEY_QUERY_VALUE, key.Out()) ==
        ERROR_SUCCESS) {
        settings.name = ReadText(key.Get(), "Name");
        settings.pinnedConsole = ReadText(key.Get(), "Console");
        settings.bindAddress = ReadText(key.Get(), "Bind");
        // ReadPort gives 0 only when the query fails, and then kProbePort stays.
        if (std::uint16_t port = ReadPort(key.Get(), "Port", kProbePort, log)) {
            settings.port = port;
        }
        // An empty Bind is left as it is, meaning all addresses; only a non-empty, non-dotted one
        // is logged.
        if (!settings.bindAddress.empty() && !IsDottedAddress(settings.bindAddress)) {
            log << "cluma-agent: the Bind setting '" << settings.bindAddress
                << "' is not an address such as 192.168.1.23; answering on all addresses\n";
            settings.bindAddress.clear();
        }
        if (!settings.pinnedConsole.empty() && !IsDottedAddress(settings.pinnedConsole)) {
            log << "cluma-agent: the Console setting '" << settings.pinnedConsole
                << "' is not an address such as 192.168.1.10; no console is pinned\n";
            settings.pinnedConsole.clear();
        }
    }
    // Also reached when the key cannot be opened or Name is empty; on success length counts the
    // characters without the terminator.
    if (settings.name.empty()) {
        char name[MAX_COMPUTERNAME_LENGTH + 1] = {};
        DWORD length = sizeof name;
        if (::GetComputerNameA(name, &length)) {
            settings.name.assign(name, length);
        }
    }
    return settings;
}

std::uint16_t ReadScreenPort(std::ostream& log) {
    platform::RegistryKey key;
    if (::RegOpenKeyExA(HKEY_LOCAL_MACHINE, kServiceParametersKey, 0, KEY_QUERY_VALUE, key.Out()) !=
        ERROR_SUCCESS) {
        return 0;
    }
    // A missing key or value gives 0; a bad value gives kScreenPort with a line in the log.
    return ReadPort(key.Get(), "ScreenPort", kScreenPort, log);
}

bool WriteNodeSettings(const NodeSettingsChange& change, std::string& error) {
    platform::RegistryKey key;
    // Opens the key when it exists, or creates it, with write access only.
    LONG result = ::RegCreateKeyExA(HKEY_LOCAL_MACHINE, kServiceParametersKey, 0, nullptr, 0,
                                    KEY_SET_VALUE, nullptr, key.Out(), nullptr);
    // The size counts the terminating zero, as a REG_SZ value stores it.
    auto setText = [&](const char* value, const std::string& text) {
        return ::RegSetValueExA(key.Get(), value, 0, REG_SZ,
                                reinterpret_cast<const BYTE*>(text.c_str()),
                                static_cast<DWORD>(text.size() + 1));
    };
    // Each write runs only while every earlier step succeeded, so a failed create skips all of
    // them; values written before a failure stay written.
    if (result == ERROR_SUCCESS && change.nameGiven) {
        result = setText("Name", change.name);
    }
    // An empty console or bind address, or port 0, means not given; only the name can be set to
    // empty, through nameGiven.
    if (result == ERROR_SUCCESS && !change.console.empty()) {
        result = setText("Console", change.console);
    }
    if (result == ERROR_SUCCESS && !change.bindAddress.empty()) {
        result = setText("Bind", change.bindAddress);
    }
    if (result == ERROR_SUCCESS && change.port != 0) {
        DWORD port = change.port;
        result = ::RegSetValueExA(key.Get(), "Port", 0, REG_DWORD,
                                  reinterpret_cast<const BYTE*>(&port), sizeof port);
    }
    if (result != ERROR_SUCCESS) {
        // The error is the text of the first failing call's code.
        error = platform::ErrorText(static_cast<DWORD>(result));
        return false;
    }
    return true;
}
