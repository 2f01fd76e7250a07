// What the console asks a PC's agent on the key port, after its proof and its hello, and what
// the agent answers: each one sealed frame on the same channel, one answer each, at most
// kMaxAgentRequestsPerConnection of them after the hello (the agent then closes the
// connection), each within kAgentRequestWaitMs of the last answer (or the agent closes it).
// Only a console that proved itself reaches these; each connection has keys of its own and
// numbered frames, so a recorded request cannot be played again. A request longer than
// kMaxAgentRequestBytes ends the connection unanswered. The agent answers "open" within
// kOpenAnswerMs (it waits that long at most for the student's session), the others at once.
// A change here is a change of the room's protocol.
//
//   "mac"                       -> "mac AA:BB:CC:DD:EE:FF" (the adapter the console reached),
//                                  or "mac none"
//   "power shutdown SECONDS"    -> "power ok", or "power cannot: WHY"
//   "power restart SECONDS"        (SECONDS 0 to kMaxPowerDelaySeconds: the student's
//   "power logoff SECONDS"          count-down before it is done; 0 is at once)
//   "open URL"                  -> "open ok", "open refused" (not an http or https address
//                                  with a host), or "open failed: WHY"
//   anything else               -> "unknown request"
// A PC carries out at most kMaxPcActionsPerMinute power and open requests a minute, from all
// connections together; beyond that it answers "power cannot: too many requests, try again in
// a minute" or "open failed: too many requests, try again in a minute". A power request while
// another one counts down replaces it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// A request or an answer is at most this many bytes (one sealed frame).
inline constexpr std::size_t kMaxAgentRequestBytes = 2100;
// An address to open is at most this many bytes, as browsers take.
inline constexpr std::size_t kMaxOpenAddressBytes = 2048;
inline constexpr int kMaxPowerDelaySeconds = 600;
inline constexpr int kDefaultPowerDelaySeconds = 60;
inline constexpr int kMaxAgentRequestsPerConnection = 8;
inline constexpr int kAgentRequestWaitMs = 5000;
inline constexpr int kOpenAnswerMs = 10000;
inline constexpr int kMaxPcActionsPerMinute = 12;

enum class PowerAction { shutdown, restart, logoff };

struct AgentRequest {
    enum class Kind { mac, power, open } kind = Kind::mac;
    PowerAction power = PowerAction::shutdown;
    int delaySeconds = 0;
    std::string address; // the web address to open
};

std::string EncodeAgentRequest(const AgentRequest& request);
// nullopt for anything this agent does not take: an unknown word, a delay out of range, an
// address that is not a web address (ParseWebAddress).
std::optional<AgentRequest> ParseAgentRequest(std::string_view text);

// An address a browser may be sent to: "http://" or "https://" (any case), then a host of
// letters, digits, '-', '.' or a bracketed IPv6 address (hexadecimal digits and colons), an
// optional port (1 to 65535), then an optional path, query or fragment; no spaces, no control
// characters, no quotes, nothing over kMaxOpenAddressBytes, and no user name or password before the
// host. Everything else (file:, a program's name, a command line) is refused.
bool IsWebAddress(std::string_view address);

// "AA:BB:CC:DD:EE:FF" (capitals), and back; nullopt for anything else.
using HardwareAddress = std::array<std::uint8_t, 6>;
std::string HardwareAddressText(const HardwareAddress& address);
std::optional<HardwareAddress> ParseHardwareAddress(std::string_view text);
