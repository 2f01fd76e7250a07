// The keys a viewer sends, there and back, in the US layout: each key as Windows reports it to the
// viewer's window (virtual key, scan code, extended flag), the keysym the viewer sends for it, and
// the key the server presses for that keysym. The expectations come from Microsoft's lists (the
// virtual-key codes; the keyboard scan codes, set 1, where the keys sent with an E0 are the
// extended ones) and from X11's keysymdef.h, not from either side's tables.
#include "screen/key_stroke_win32.h"
#include "viewer/key_mapping.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

HKL UsLayout() {
    static const HKL layout = ::LoadKeyboardLayoutW(L"00000409", 0);
    return layout;
}

// The keysym the viewer sends for a key: its own table's, else the key's unshifted character in
// the layout, as the viewer's window asks for it.
std::uint32_t ViewerKeysym(unsigned virtualKey, bool extended, unsigned scanCode) {
    std::uint32_t keysym = KeysymForVirtualKey(virtualKey, extended, scanCode);
    if (keysym == 0) {
        keysym = KeysymForCharacter(::MapVirtualKeyExW(virtualKey, MAPVK_VK_TO_CHAR, UsLayout()) &
                                    0xFFFF);
    }
    return keysym;
}

std::string Describe(const KeyStroke& stroke) {
    char text[96];
    std::snprintf(text, sizeof text, "kind %d vk %02x scan %02x%s%s", static_cast<int>(stroke.kind),
                  stroke.virtualKey, stroke.scanCode, stroke.extended ? " extended" : "",
                  stroke.shift ? " shift" : "");
    return text;
}

struct RoundTrip {
    const char* key;
    unsigned virtualKey; // as the viewer's window gets it
    unsigned scanCode;
    bool extended;
    std::uint32_t keysym; // what the viewer sends (keysymdef.h)
    unsigned pressed;     // the virtual key the server presses: the same, or the side's own
};

constexpr RoundTrip kRoundTrips[] = {
    {"Backspace", 0x08, 0x0e, false, 0xff08, 0x08},
    {"Tab", 0x09, 0x0f, false, 0xff09, 0x09},
    {"Enter", 0x0d, 0x1c, false, 0xff0d, 0x0d},
    {"the pad's Enter", 0x0d, 0x1c, true, 0xff8d, 0x0d},
    {"left Shift", 0x10, 0x2a, false, 0xffe1, 0xa0},
    {"right Shift", 0x10, 0x36, false, 0xffe2, 0xa1},
    {"left Ctrl", 0x11, 0x1d, false, 0xffe3, 0xa2},
    {"right Ctrl", 0x11, 0x1d, true, 0xffe4, 0xa3},
    {"left Alt", 0x12, 0x38, false, 0xffe9, 0xa4},
    {"right Alt", 0x12, 0x38, true, 0xffea, 0xa5},
    {"VK_LSHIFT", 0xa0, 0x2a, false, 0xffe1, 0xa0},
    {"VK_RSHIFT", 0xa1, 0x36, false, 0xffe2, 0xa1},
    {"VK_LCONTROL", 0xa2, 0x1d, false, 0xffe3, 0xa2},
    {"VK_RCONTROL", 0xa3, 0x1d, true, 0xffe4, 0xa3},
    {"VK_LMENU", 0xa4, 0x38, false, 0xffe9, 0xa4},
    {"VK_RMENU", 0xa5, 0x38, true, 0xffea, 0xa5},
    {"Pause", 0x13, 0x45, false, 0xff13, 0x13},
    {"Ctrl+Break", 0x03, 0x46, true, 0xff6b, 0x03},
    {"Caps Lock", 0x14, 0x3a, false, 0xffe5, 0x14},
    {"Escape", 0x1b, 0x01, false, 0xff1b, 0x1b},
    {"Space", 0x20, 0x39, false, 0x0020, 0x20},
    {"Page Up", 0x21, 0x49, true, 0xff55, 0x21},
    {"Page Down", 0x22, 0x51, true, 0xff56, 0x22},
    {"End", 0x23, 0x4f, true, 0xff57, 0x23},
    {"Home", 0x24, 0x47, true, 0xff50, 0x24},
    {"Left", 0x25, 0x4b, true, 0xff51, 0x25},
    {"Up", 0x26, 0x48, true, 0xff52, 0x26},
    {"Right", 0x27, 0x4d, true, 0xff53, 0x27},
    {"Down", 0x28, 0x50, true, 0xff54, 0x28},
    {"Print Screen", 0x2c, 0x37, true, 0xff61, 0x2c},
    {"Insert", 0x2d, 0x52, true, 0xff63, 0x2d},
    {"Delete", 0x2e, 0x53, true, 0xffff, 0x2e},
    {"left Windows key", 0x5b, 0x5b, true, 0xffeb, 0x5b},
    {"right Windows key", 0x5c, 0x5c, true, 0xffec, 0x5c},
    {"Menu", 0x5d, 0x5d, true, 0xff67, 0x5d},
    {"Num Lock", 0x90, 0x45, true, 0xff7f, 0x90},
    {"Scroll Lock", 0x91, 0x46, false, 0xff14, 0x91},
    // The pad with Num Lock on; its 5 without Num Lock is Clear.
    {"pad 0", 0x60, 0x52, false, 0xffb0, 0x60},
    {"pad 1", 0x61, 0x4f, false, 0xffb1, 0x61},
    {"pad 2", 0x62, 0x50, false, 0xffb2, 0x62},
    {"pad 3", 0x63, 0x51, false, 0xffb3, 0x63},
    {"pad 4", 0x64, 0x4b, false, 0xffb4, 0x64},
    {"pad 5", 0x65, 0x4c, false, 0xffb5, 0x65},
    {"pad 6", 0x66, 0x4d, false, 0xffb6, 0x66},
    {"pad 7", 0x67, 0x47, false, 0xffb7, 0x67},
    {"pad 8", 0x68, 0x48, false, 0xffb8, 0x68},
    {"pad 9", 0x69, 0x49, false, 0xffb9, 0x69},
    {"pad *", 0x6a, 0x37, false, 0xffaa, 0x6a},
    {"pad +", 0x6b, 0x4e, false, 0xffab, 0x6b},
    {"pad separator (its comma)", 0x6c, 0x7e, false, 0xffac, 0x6c},
    {"pad -", 0x6d, 0x4a, false, 0xffad, 0x6d},
    {"pad .", 0x6e, 0x53, false, 0xffae, 0x6e},
    {"pad /", 0x6f, 0x35, true, 0xffaf, 0x6f},
    {"Clear", 0x0c, 0x4c, false, 0xff0b, 0x0c},
    // Keys no PC keyboard has: no scan code of set 1.
    {"Select", 0x29, 0x00, false, 0xff60, 0x29},
    {"Execute", 0x2b, 0x00, false, 0xff62, 0x2b},
    {"Help", 0x2f, 0x00, false, 0xff6a, 0x2f},
    {"F1", 0x70, 0x3b, false, 0xffbe, 0x70},
    {"F2", 0x71, 0x3c, false, 0xffbf, 0x71},
    {"F3", 0x72, 0x3d, false, 0xffc0, 0x72},
    {"F4", 0x73, 0x3e, false, 0xffc1, 0x73},
    {"F5", 0x74, 0x3f, false, 0xffc2, 0x74},
    {"F6", 0x75, 0x40, false, 0xffc3, 0x75},
    {"F7", 0x76, 0x41, false, 0xffc4, 0x76},
    {"F8", 0x77, 0x42, false, 0xffc5, 0x77},
    {"F9", 0x78, 0x43, false, 0xffc6, 0x78},
    {"F10", 0x79, 0x44, false, 0xffc7, 0x79},
    {"F11", 0x7a, 0x57, false, 0xffc8, 0x7a},
    {"F12", 0x7b, 0x58, false, 0xffc9, 0x7b},
    {"F13", 0x7c, 0x64, false, 0xffca, 0x7c},
    {"F14", 0x7d, 0x65, false, 0xffcb, 0x7d},
    {"F15", 0x7e, 0x66, false, 0xffcc, 0x7e},
    {"F16", 0x7f, 0x67, false, 0xffcd, 0x7f},
    {"F17", 0x80, 0x68, false, 0xffce, 0x80},
    {"F18", 0x81, 0x69, false, 0xffcf, 0x81},
    {"F19", 0x82, 0x6a, false, 0xffd0, 0x82},
    {"F20", 0x83, 0x6b, false, 0xffd1, 0x83},
    {"F21", 0x84, 0x6c, false, 0xffd2, 0x84},
    {"F22", 0x85, 0x6d, false, 0xffd3, 0x85},
    {"F23", 0x86, 0x6e, false, 0xffd4, 0x86},
    {"F24", 0x87, 0x76, false, 0xffd5, 0x87},
    // Letters and digits travel as their keys (Shift on its own), the rest of the layout's keys
    // as their unshifted characters.
    {"A", 0x41, 0x1e, false, 0x61, 0x41},
    {"B", 0x42, 0x30, false, 0x62, 0x42},
    {"C", 0x43, 0x2e, false, 0x63, 0x43},
    {"D", 0x44, 0x20, false, 0x64, 0x44},
    {"E", 0x45, 0x12, false, 0x65, 0x45},
    {"F", 0x46, 0x21, false, 0x66, 0x46},
    {"G", 0x47, 0x22, false, 0x67, 0x47},
    {"H", 0x48, 0x23, false, 0x68, 0x48},
    {"I", 0x49, 0x17, false, 0x69, 0x49},
    {"J", 0x4a, 0x24, false, 0x6a, 0x4a},
    {"K", 0x4b, 0x25, false, 0x6b, 0x4b},
    {"L", 0x4c, 0x26, false, 0x6c, 0x4c},
    {"M", 0x4d, 0x32, false, 0x6d, 0x4d},
    {"N", 0x4e, 0x31, false, 0x6e, 0x4e},
    {"O", 0x4f, 0x18, false, 0x6f, 0x4f},
    {"P", 0x50, 0x19, false, 0x70, 0x50},
    {"Q", 0x51, 0x10, false, 0x71, 0x51},
    {"R", 0x52, 0x13, false, 0x72, 0x52},
    {"S", 0x53, 0x1f, false, 0x73, 0x53},
    {"T", 0x54, 0x14, false, 0x74, 0x54},
    {"U", 0x55, 0x16, false, 0x75, 0x55},
    {"V", 0x56, 0x2f, false, 0x76, 0x56},
    {"W", 0x57, 0x11, false, 0x77, 0x57},
    {"X", 0x58, 0x2d, false, 0x78, 0x58},
    {"Y", 0x59, 0x15, false, 0x79, 0x59},
    {"Z", 0x5a, 0x2c, false, 0x7a, 0x5a},
    {"0", 0x30, 0x0b, false, 0x30, 0x30},
    {"1", 0x31, 0x02, false, 0x31, 0x31},
    {"2", 0x32, 0x03, false, 0x32, 0x32},
    {"3", 0x33, 0x04, false, 0x33, 0x33},
    {"4", 0x34, 0x05, false, 0x34, 0x34},
    {"5", 0x35, 0x06, false, 0x35, 0x35},
    {"6", 0x36, 0x07, false, 0x36, 0x36},
    {"7", 0x37, 0x08, false, 0x37, 0x37},
    {"8", 0x38, 0x09, false, 0x38, 0x38},
    {"9", 0x39, 0x0a, false, 0x39, 0x39},
    {"; (VK_OEM_1)", 0xba, 0x27, false, 0x3b, 0xba},
    {"= (VK_OEM_PLUS)", 0xbb, 0x0d, false, 0x3d, 0xbb},
    {", (VK_OEM_COMMA)", 0xbc, 0x33, false, 0x2c, 0xbc},
    {"- (VK_OEM_MINUS)", 0xbd, 0x0c, false, 0x2d, 0xbd},
    {". (VK_OEM_PERIOD)", 0xbe, 0x34, false, 0x2e, 0xbe},
    {"/ (VK_OEM_2)", 0xbf, 0x35, false, 0x2f, 0xbf},
    {"` (VK_OEM_3)", 0xc0, 0x29, false, 0x60, 0xc0},
    {"[ (VK_OEM_4)", 0xdb, 0x1a, false, 0x5b, 0xdb},
    {"\\ (VK_OEM_5)", 0xdc, 0x2b, false, 0x5c, 0xdc},
    {"] (VK_OEM_6)", 0xdd, 0x1b, false, 0x5d, 0xdd},
    {"' (VK_OEM_7)", 0xde, 0x28, false, 0x27, 0xde},
};

TEST(KeyRoundTrip, EveryKeyTheViewerSendsPressesTheSameKeyOnTheServer) {
    ASSERT_EQ(LOWORD(reinterpret_cast<std::uintptr_t>(UsLayout())), 0x0409);
    for (const RoundTrip& trip : kRoundTrips) {
        SCOPED_TRACE(trip.key);
        const std::uint32_t keysym = ViewerKeysym(trip.virtualKey, trip.extended, trip.scanCode);
        EXPECT_EQ(keysym, trip.keysym) << std::hex << keysym;
        KeyStroke same{KeyStroke::Kind::key, static_cast<WORD>(trip.pressed),
                       static_cast<WORD>(trip.scanCode), trip.extended, false};
        EXPECT_EQ(Describe(KeyStrokeFor(trip.keysym, UsLayout())), Describe(same));
    }
}

// Viewers that send the shifted character's keysym: the key that types it, with Shift.
TEST(KeyRoundTrip, ACharacterThatNeedsShiftIsItsKeyWithShift) {
    // ( and ) are left out: Wine 8's US layout, read from the X keyboard, gives them no key.
    const struct {
        std::uint32_t keysym;
        unsigned virtualKey;
        unsigned scanCode;
    } cases[] = {
        {0x41, 0x41, 0x1e}, // A
        {0x5a, 0x5a, 0x2c}, // Z
        {0x21, 0x31, 0x02}, // exclam: 1
        {0x40, 0x32, 0x03}, // at: 2
        {0x23, 0x33, 0x04}, // numbersign: 3
        {0x24, 0x34, 0x05}, // dollar: 4
        {0x25, 0x35, 0x06}, // percent: 5
        {0x5e, 0x36, 0x07}, // asciicircum: 6
        {0x26, 0x37, 0x08}, // ampersand: 7
        {0x2a, 0x38, 0x09}, // asterisk: 8
        {0x3a, 0xba, 0x27}, // colon
        {0x22, 0xde, 0x28}, // quotedbl
        {0x7e, 0xc0, 0x29}, // asciitilde
        {0x5f, 0xbd, 0x0c}, // underscore
        {0x2b, 0xbb, 0x0d}, // plus
        {0x7b, 0xdb, 0x1a}, // braceleft
        {0x7d, 0xdd, 0x1b}, // braceright
        {0x7c, 0xdc, 0x2b}, // bar
        {0x3e, 0xbe, 0x34}, // greater
        {0x3f, 0xbf, 0x35}, // question
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "keysym " << std::hex << c.keysym);
        KeyStroke shifted{KeyStroke::Kind::key, static_cast<WORD>(c.virtualKey),
                          static_cast<WORD>(c.scanCode), false, true};
        EXPECT_EQ(Describe(KeyStrokeFor(c.keysym, UsLayout())), Describe(shifted));
    }
}

// What no key of the layout types is typed as the character itself; what is no character, or
// none that one UTF-16 unit holds, is not pressed at all.
TEST(KeyRoundTrip, OtherCharactersAreTypedAsThemselvesAndTheRestIsDropped) {
    const struct {
        const char* what;
        std::uint32_t keysym;
        KeyStroke stroke;
    } cases[] = {
        {"eacute (Latin-1)", 0xe9, {KeyStroke::Kind::character, 0, 0xe9, false, false}},
        {"sterling", 0xa3, {KeyStroke::Kind::character, 0, 0xa3, false, false}},
        {"the euro sign (Unicode keysym)",
         0x010020ac,
         {KeyStroke::Kind::character, 0, 0x20ac, false, false}},
        {"a CJK character", 0x01004e2d, {KeyStroke::Kind::character, 0, 0x4e2d, false, false}},
        {"no keysym", 0, {}},
        {"a control character", 0x1f, {}},
        {"DEL as a character", 0x7f, {}},
        {"a keysym no Windows key has (ISO_Level3_Shift)", 0xfe03, {}},
        {"beyond 16 bits", 0x0101f600, {}},
        {"half of a surrogate pair", 0x0100d83d, {}},
        {"the largest value", 0xffffffff, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Describe(KeyStrokeFor(c.keysym, UsLayout())), Describe(c.stroke));
    }
}

std::vector<std::string> Described(const std::vector<INPUT>& inputs) {
    std::vector<std::string> out;
    for (const INPUT& input : inputs) {
        char text[64];
        std::snprintf(text, sizeof text, "vk %02x scan %02x%s%s%s", input.ki.wVk, input.ki.wScan,
                      (input.ki.dwFlags & KEYEVENTF_EXTENDEDKEY) != 0 ? " extended" : "",
                      (input.ki.dwFlags & KEYEVENTF_UNICODE) != 0 ? " unicode" : "",
                      (input.ki.dwFlags & KEYEVENTF_KEYUP) != 0 ? " up" : "");
        out.push_back(input.type == INPUT_KEYBOARD ? text : "not a key");
    }
    return out;
}

TEST(KeyInputs, ShiftIsPressedAroundAPressThatNeedsItUnlessItIsHeld) {
    const KeyStroke upperA{KeyStroke::Kind::key, 0x41, 0x1e, false, true};
    const KeyStroke del{KeyStroke::Kind::key, 0x2e, 0x53, true, false};
    const KeyStroke eacute{KeyStroke::Kind::character, 0, 0xe9, false, false};
    const struct {
        const char* what;
        KeyStroke stroke;
        bool down;
        bool shiftHeld;
        std::vector<std::string> inputs;
    } cases[] = {
        {"A, no Shift held",
         upperA,
         true,
         false,
         {"vk a0 scan 2a", "vk 41 scan 1e", "vk a0 scan 2a up"}},
        {"A with the viewer's Shift held", upperA, true, true, {"vk 41 scan 1e"}},
        {"A's release", upperA, false, false, {"vk 41 scan 1e up"}},
        {"an extended key", del, true, false, {"vk 2e scan 53 extended"}},
        {"its release", del, false, true, {"vk 2e scan 53 extended up"}},
        {"a character", eacute, true, false, {"vk 00 scan e9 unicode"}},
        {"its release", eacute, false, false, {"vk 00 scan e9 unicode up"}},
        {"nothing", KeyStroke{}, true, false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Described(KeyInputs(c.stroke, c.down, c.shiftHeld)), c.inputs);
    }
}

} // namespace
