/*
 * Turns the agent's requests to and from their text form and checks the values they carry.
 * ParseAgentRequest reads "mac", "open URL" and "power WORD SECONDS": it hands the URL to
 * IsWebAddress and the delay to SmallNumber. EncodeAgentRequest writes the same forms back.
 * IsWebAddress takes the scheme, screens every byte, then splits what comes before the first '/',
 * '?' or '#' into a host and an optional port. Hardware addresses travel as six colon-separated
 * hex pairs, written in capitals and read in either case.
 */
#include "room/agent_requests.h"

#include <cstdio>

namespace {

// Prefixes compare case-sensitively, and "power " and "open " keep their space, so a bare "power"
// matches neither.
constexpr std::string_view kMac = "mac";
constexpr std::string_view kPower = "power ";
constexpr std::string_view kOpen = "open ";

// Any value the switch does not list falls through to "shutdown", as shutdown itself does.
const char* PowerWord(PowerAction action) {
    switch (action) {
    case PowerAction::restart:
        return "restart";
    case PowerAction::logoff:
        return "logoff";
    case PowerAction::shutdown:
        break;
    }
    return "shutdown";
}

bool StartsWithNoCase(std::string_view text, std::string_view start) {
    if (text.size() < start.size()) {
        return false;
    }
    for (std::size_t i = 0; i < start.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
        if (c != start[i]) {
            return false;
        }
    }
    return true;
}

bool IsHostCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.';
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

bool IsHexDigit(char c) {
    return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// A decimal number of 1 to 3 digits without a leading zero (0 itself allowed), at most max.
std::optional<int> SmallNumber(std::string_view text, int max) {
    // Refusing more than three digits first keeps value small. "060" fails on its leading zero,
    // and "601" fails against a max of 600.
    if (text.empty() || text.size() > 3 || (text.size() > 1 && text[0] == '0')) {
        return std::nullopt;
    }
    int value = 0;
    for (char c : text) {
        if (!IsDigit(c)) {
            return std::nullopt;
        }
        value = value * 10 + (c - '0');
    }
    return value <= max ? std::optional<int>(value) : std::nullopt;
}

} // namespace

// A kind the switch does not list writes "mac", as Kind::mac does. Restart with 30 seconds gives
// "power restart 30".
std::string EncodeAgentRequest(const AgentRequest& request) {
    switch (request.kind) {
    case AgentRequest::Kind::power:
        return std::string(kPower) + PowerWord(request.power) + " " +
               std::to_string(request.delaySeconds);
    case AgentRequest::Kind::open:
        return std::string(kOpen) + request.address;
    case AgentRequest::Kind::mac:
        break;
    }
    return std::string(kMac);
}

std::optional<AgentRequest> ParseAgentRequest(std::string_view text) {
    AgentRequest request;
    // request starts as Kind::mac, so only the exact text "mac" returns it unchanged; "MAC" or
    // "mac " is refused.
    if (text == kMac) {
        return request;
    }
    // The address is everything after "open ", spaces included; IsWebAddress then refuses any
    // space or control byte.
    if (text.substr(0, kOpen.size()) == kOpen) {
        request.kind = AgentRequest::Kind::open;
        request.address = std::string(text.substr(kOpen.size()));
        return IsWebAddress(request.address) ? std::optional<AgentRequest>(request) : std::nullopt;
    }
    if (text.substr(0, kPower.size()) != kPower) {
        return std::nullopt;
    }
    text.remove_prefix(kPower.size());
    const std::size_t space = text.find(' ');
    if (space == std::string_view::npos) {
        return std::nullopt;
    }
    const std::string_view word = text.substr(0, space);
    if (word == "shutdown") {
        request.power = PowerAction::shutdown;
    } else if (word == "restart") {
        request.power = PowerAction::restart;
    } else if (word == "logoff") {
        request.power = PowerAction::logoff;
    } else {
        return std::nullopt;
    }
    // The delay is the whole rest after the first space, so "power restart 60 " fails on its
    // trailing space. kind is set only after every part has parsed.
    const std::optional<int> delay = SmallNumber(text.substr(space + 1), kMaxPowerDelaySeconds);
    if (!delay) {
        return std::nullopt;
    }
    request.kind = AgentRequest::Kind::power;
    request.delaySeconds = *delay;
    return request;
}

bool IsWebAddress(std::string_view address) {
    if (address.size() > kMaxOpenAddressBytes) {
        return false;
    }
    std::string_view rest;
    // The byte screen below runs over the whole address, scheme included, while rest keeps only
    // what follows the scheme.
    if (StartsWithNoCase(address, "https://")) {
        rest = address.substr(8);
    } else if (StartsWithNoCase(address, "http://")) {
        rest = address.substr(7);
    } else {
        return false;
    }
    for (char c : address) {
        const auto byte = static_cast<unsigned char>(c);
        // Printable ASCII only, and none of the characters a shell or a command line would
        // take as the end of an argument or a quote.
        if (byte <= 0x20 || byte >= 0x7F || c == '"' || c == '\'' || c == '<' || c == '>' ||
            c == '\\' || c == '^' || c == '`' || c == '|' || c == '{' || c == '}') {
            return false;
        }
    }
    const std::size_t end = rest.find_first_of("/?#");
    const std::string_view authority = rest.substr(0, end);
    // An '@' would put a user name or password before the host.
    if (authority.find('@') != std::string_view::npos) {
        return false;
    }
    std::string_view host = authority;
    std::string_view port;
    if (!host.empty() && host[0] == '[') {
        const std::size_t close = host.find(']');
        // close < 3 needs at least two characters between the brackets, as in "[::]". The inside
        // must then hold a colon and nothing but hex digits and colons.
        if (close == std::string_view::npos || close < 3) {
            return false;
        }
        const std::string_view inside = host.substr(1, close - 1);
        if (inside.find(':') == std::string_view::npos) {
            return false;
        }
        for (char c : inside) {
            if (!IsHexDigit(c) && c != ':') {
                return false;
            }
        }
        port = host.substr(close + 1);
        if (!port.empty() && port[0] != ':') {
            return false;
        }
    } else {
        // The first colon ends the host: "example.org:8080" gives host "example.org" and port
        // ":8080". A second colon lands in the port and fails there as a non-digit.
        const std::size_t colon = host.find(':');
        if (colon != std::string_view::npos) {
            port = host.substr(colon);
            host = host.substr(0, colon);
        }
        if (host.empty() || host.front() == '.' || host.front() == '-' ||
            host.find("..") != std::string_view::npos) {
            return false;
        }
        for (char c : host) {
            if (!IsHostCharacter(c)) {
                return false;
            }
        }
    }
    if (!port.empty()) {
        // Drops the colon, so "host:" leaves an empty port, which is refused. At most five digits
        // keep number within a long before the 1 to 65535 check.
        port.remove_prefix(1);
        if (port.empty() || port.size() > 5) {
            return false;
        }
        long number = 0;
        for (char c : port) {
            if (!IsDigit(c)) {
                return false;
            }
            number = number * 10 + (c - '0');
        }
        if (number < 1 || number > 65535) {
            return false;
        }
    }
    return true;
}

std::string HardwareAddressText(const HardwareAddress& address) {
    // 17 characters plus the terminator; each byte is printed as two capital hex digits.
    char text[18];
    std::snprintf(text, sizeof text, "%02X:%02X:%02X:%02X:%02X:%02X", address[0], address[1],
                  address[2], address[3], address[4], address[5]);
    return text;
}

std::optional<HardwareAddress> ParseHardwareAddress(std::string_view text) {
    // Exactly 17 bytes: six pairs with colons at offsets 2, 5, 8, 11 and 14, each checked as its
    // pair is reached.
    if (text.size() != 17) {
        return std::nullopt;
    }
    HardwareAddress address{};
    for (std::size_t i = 0; i < 6; ++i) {
        if (i > 0 && text[i * 3 - 1] != ':') {
            return std::nullopt;
        }
        int value = 0;
        // Each pair is read high digit first, in either case: "0a" gives 0x0A.
        for (std::size_t j = 0; j < 2; ++j) {
            const char c = text[i * 3 + j];
            value *= 16;
            if (IsDigit(c)) {
                value += c - '0';
            } else if (c >= 'A' && c <= 'F') {
                value += c - 'A' + 10;
            } else if (c >= 'a' && c <= 'f') {
                value += c - 'a' + 10;
            } else {
                return std::nullopt;
            }
        }
        address[i] = static_cast<std::uint8_t>(value);
    }
    return address;
}
