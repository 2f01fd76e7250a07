// Which key of a Windows keyboard a viewer's key (an X keysym, as RFB sends keys) presses: a
// virtual key and its place on a PC keyboard for the keys that mean the same on every layout
// (Shift, arrows, F1 ...), else the character it types, which the Windows side turns into the
// key of the user's layout or, when the layout has none, into the character itself.
#pragma once

#include <cstdint>

struct KeyTarget {
    enum class Kind { none, virtualKey, character };
    Kind kind = Kind::none;
    std::uint16_t code = 0; // the virtual key, or the character (UTF-16 code unit)
    // A virtual key's scan code (set 1, without the E0 of the extended keys): where the key sits,
    // the same on every layout, which programs that read scan codes go by. 0 for the keys no PC
    // keyboard has (Select, Execute, Help), which are pressed by their virtual key alone.
    std::uint8_t scanCode = 0;
    bool extended = false; // a key of the extended set (the right Ctrl, the arrow keys ...)
};

KeyTarget MapKeysym(std::uint32_t keysym);
