/*
 * Checks the show's group setting and picks the group and port the console shows on.
 * ParseShowGroup splits off an optional port after the first colon, then reads four dotted decimal
 * numbers, and the first of them must be 239. ShowGroupSetting reads the stored text and uses it
 * when it parses; otherwise it falls back to the room's own pair and explains why in note.
 */
#include "room/show_group_setting.h"

#include "room/room_protocol.h"

namespace room {

namespace {

// A decimal number of 1 to digits digits without a leading zero, at most max.
std::optional<unsigned> Number(std::string_view text, std::size_t digits, unsigned max) {
    // Empty text, too many digits or a leading zero fails, so "07" is refused while "0" is taken.
    if (text.empty() || text.size() > digits || (text.size() > 1 && text[0] == '0')) {
        return std::nullopt;
    }
    unsigned value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        // At most five digits reach this sum, so the value stays under 100000 and cannot overflow
        // unsigned.
        value = value * 10 + static_cast<unsigned>(c - '0');
    }
    return value <= max ? std::optional<unsigned>(value) : std::nullopt;
}

} // namespace

std::optional<ShowGroup> ParseShowGroup(std::string_view text) {
    ShowGroup parsed{std::string(), kShowPort};
    const std::size_t colon = text.find(':');
    if (colon != std::string_view::npos) {
        const std::optional<unsigned> port = Number(text.substr(colon + 1), 5, 65535);
        if (!port || *port < 1024) {
            return std::nullopt;
        }
        parsed.port = static_cast<std::uint16_t>(*port);
        text = text.substr(0, colon);
    }
    std::string_view rest = text;
    for (int part = 0; part < 4; ++part) {
        // The fourth part takes all that is left, so "239.1.2.3.4" fails: its last part "3.4"
        // holds a non-digit.
        const std::size_t dot = part < 3 ? rest.find('.') : rest.size();
        if (dot == std::string_view::npos) {
            return std::nullopt;
        }
        const std::optional<unsigned> value = Number(rest.substr(0, dot), 3, 255);
        if (!value || (part == 0 && *value != 239)) {
            return std::nullopt;
        }
        rest = part < 3 ? rest.substr(dot + 1) : std::string_view();
    }
    parsed.group = std::string(text);
    return parsed;
}

ShowGroup ShowGroupSetting(std::string& note) {
    note.clear();
    const std::optional<std::string> stored = StoredShowGroup();
    if (stored) {
        if (std::optional<ShowGroup> set = ParseShowGroup(*stored)) {
            return *set;
        }
        // The stored text is cut to 64 bytes so the note stays short.
        note = "The show's group setting \"" + stored->substr(0, 64) +
               "\" is not a group of 239.x.x.x with an optional port from 1024: the room's "
               "own, " +
               std::string(kShowGroup) + ":" + std::to_string(kShowPort) + ", is used.";
    }
    return ShowGroup{kShowGroup, kShowPort};
}

} // namespace room
