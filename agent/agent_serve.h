// The agent's answer to the console's probe: its display name, sent as soon as a connection
// is accepted, then the connection is closed. Beside it, on the key port, the keyed
// connections (key_service.h): a console that proves itself there may be remembered as this
// machine's console, for `ask` and the screen server, as ConsoleTrust decides.
#pragma once

#include "agent/pc_actions.h"
#include "keyed/signing_keys.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>

struct ServeSettings {
    std::string name;
    std::string bindAddress; // empty: all addresses
    std::uint16_t port = 0;
    bool verbose = false;      // a line on out for every probe answered
    std::string statePath;     // where the console is remembered; empty: nowhere
    std::string pinnedConsole; // when set, only this console is remembered
    // The key port; 0: no keyed connections (and no console is ever remembered).
    std::uint16_t keyPort = 0;
    // The console key an administrator gave; without one the first that proves itself is kept
    // beside the state file (trusted-console-key), as is this PC's own key (pc-key).
    std::optional<keyed::PublicKey> consoleKey;
    // The file consoleKey was read from (empty: none), read again at each proof so that a new
    // key rolled out by policy counts without a restart; given: named on the command line.
    std::string consoleKeyPath;
    bool consoleKeyGiven = false;
    // The screen's door (Linux, where x11vnc serves the screen on loopback): the agent takes
    // screenPort and lets a console that proves itself through, sealed, to screenRelayPort on
    // 127.0.0.1. 0: no door.
    std::uint16_t screenPort = 0;
    std::uint16_t screenRelayPort = 0;
    std::function<void()> onListening; // called once the port is taken, before the first wait
    // The clock the console's trust and the state file's rate go by; empty: the steady clock.
    std::function<std::chrono::steady_clock::time_point()> clock;
    int bindRetryMs = 5000; // how often an address not (yet) on this machine is tried again
    // What a console's requests do on this PC (the program's MakeSystemPcActions); it outlives
    // the serving. nullptr: power and open requests are refused.
    PcActions* actions = nullptr;
};

// Serves until stop is set. Returns the process exit code: 0 after a stop, 2 when a port
// cannot be taken (in use, for example); an address not on this machine is waited for. When
// this PC's key can be neither read nor made, the probe is answered all the same, without
// keyed connections. Progress and errors go to the given streams.
int ServeProbes(const ServeSettings& settings, const std::atomic<bool>& stop, std::ostream& out,
                std::ostream& err);
