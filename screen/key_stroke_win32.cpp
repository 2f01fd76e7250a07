#include "screen/key_stroke_win32.h"

#include "screen/key_map.h"

namespace {

// VkKeyScanEx's modifier bits: Shift, Ctrl, Alt.
constexpr int kShiftBit = 1;
constexpr int kCtrlOrAltBits = 6;
// The left Shift, as MapKeysym's table presses it.
constexpr WORD kLeftShift = VK_LSHIFT;
constexpr WORD kLeftShiftScan = 0x2a;

INPUT Keyboard(WORD virtualKey, WORD scanCode, DWORD flags) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = virtualKey;
    input.ki.wScan = scanCode;
    input.ki.dwFlags = flags;
    return input;
}

} // namespace

KeyStroke KeyStrokeFor(std::uint32_t keysym, HKL layout) {
    const KeyTarget target = MapKeysym(keysym);
    KeyStroke stroke;
    if (target.kind == KeyTarget::Kind::virtualKey) {
        stroke.kind = KeyStroke::Kind::key;
        stroke.virtualKey = target.code;
        stroke.scanCode = target.scanCode;
        stroke.extended = target.extended;
    } else if (target.kind == KeyTarget::Kind::character) {
        // The key of the layout that types it with Shift at most; a character that needs Ctrl
        // or Alt (AltGr) as well, or no key at all, is typed as itself.
        const SHORT scan = ::VkKeyScanExW(static_cast<WCHAR>(target.code), layout);
        if (scan == -1 || (HIBYTE(scan) & kCtrlOrAltBits) != 0) {
            stroke.kind = KeyStroke::Kind::character;
            stroke.scanCode = target.code;
        } else {
            stroke.kind = KeyStroke::Kind::key;
            stroke.virtualKey = LOBYTE(scan);
            stroke.scanCode =
                static_cast<WORD>(::MapVirtualKeyExW(stroke.virtualKey, MAPVK_VK_TO_VSC, layout));
            stroke.shift = (HIBYTE(scan) & kShiftBit) != 0;
        }
    }
    return stroke;
}

std::vector<INPUT> KeyInputs(const KeyStroke& stroke, bool down, bool shiftHeld) {
    const DWORD up = down ? 0 : KEYEVENTF_KEYUP;
    switch (stroke.kind) {
    case KeyStroke::Kind::none:
        return {};
    case KeyStroke::Kind::character:
        return {Keyboard(0, stroke.scanCode, KEYEVENTF_UNICODE | up)};
    case KeyStroke::Kind::key:
        break;
    }
    const INPUT key = Keyboard(stroke.virtualKey, stroke.scanCode,
                               up | (stroke.extended ? KEYEVENTF_EXTENDEDKEY : 0));
    if (!down || !stroke.shift || shiftHeld) {
        return {key};
    }
    return {Keyboard(kLeftShift, kLeftShiftScan, 0), key,
            Keyboard(kLeftShift, kLeftShiftScan, KEYEVENTF_KEYUP)};
}
