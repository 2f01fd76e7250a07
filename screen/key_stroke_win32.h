// How SendInput presses a viewer's key on this PC: a key of MapKeysym's table as it is; a
// character as the key of the given layout that types it, with Shift when the layout needs it;
// and a character no key of the layout types (with Shift at most) as the character itself.
#pragma once

#include <cstdint>
#include <vector>

#include <windows.h>

struct KeyStroke {
    enum class Kind { none, key, character };
    Kind kind = Kind::none;
    WORD virtualKey = 0;
    WORD scanCode = 0; // for Kind::character, the character (UTF-16 code unit)
    bool extended = false;
    bool shift = false; // the layout types the character with Shift

    bool operator==(const KeyStroke&) const = default;
};

KeyStroke KeyStrokeFor(std::uint32_t keysym, HKL layout);

// The inputs for one press (down) or release of stroke. A character that needs Shift is pressed
// between a press and a release of the left Shift when the keyboard holds no Shift (shiftHeld),
// so that a viewer's "A" types A whether or not the viewer sent its Shift first.
std::vector<INPUT> KeyInputs(const KeyStroke& stroke, bool down, bool shiftHeld);
