// Where the console sends a shown screen: the room's group and port unless the school set
// another pair at installation (the console's package writes SHOWGROUP into
// HKLM\SOFTWARE\ClumaDeck, value "ShowGroup"). A school whose network carries another program's
// group there, or two rooms on one network, picks its own.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace room {

struct ShowGroup {
    std::string group;
    std::uint16_t port = 0;

    bool operator==(const ShowGroup&) const = default;
};

// "GROUP" or "GROUP:PORT": GROUP four dotted numbers inside 239.0.0.0/8, the administratively
// scoped groups that stay inside an organisation (a global group would be sent past the
// school's routers); PORT 1024 to 65535, 12359 when left out. nullopt for anything else.
std::optional<ShowGroup> ParseShowGroup(std::string_view text);

// The group and port the console shows on: the setting when it is there and sound, otherwise
// the room's own (kShowGroup, kShowPort). A setting that is there but unsound is not used, and
// said in note (empty otherwise), for the console to tell the presenter.
ShowGroup ShowGroupSetting(std::string& note);

// The setting's text as the installers wrote it; nullopt when there is none (Windows only).
std::optional<std::string> StoredShowGroup();

} // namespace room
