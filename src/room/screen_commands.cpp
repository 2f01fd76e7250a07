/*
 * Builds and reads the screen server's command and state messages. A command is its type byte, its
 * kind, two zero bytes, a four-byte big-endian length and then its text. MaxScreenCommandBytes
 * caps that text for each kind. ReadScreenCommandHead checks the seven bytes after the type byte
 * against the same cap. A state report packs ScreenState's flags into one byte after its type
 * byte.
 */
#include "room/screen_commands.h"

std::string_view CutToWholeCharacters(std::string_view text, std::size_t maxBytes) {
    if (text.size() <= maxBytes) {
        return text;
    }
    std::size_t end = maxBytes;
    // A continuation byte (10xxxxxx) at the cut belongs to the character before it.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) {
        --end;
    }
    return text.substr(0, end);
}

std::size_t MaxScreenCommandBytes(ScreenCommandKind kind) {
    switch (kind) {
    case ScreenCommandKind::lock:
    case ScreenCommandKind::message:
        return kMaxScreenTextBytes;
    case ScreenCommandKind::showStart:
        return kMaxShowStartBytes;
    case ScreenCommandKind::showPacket:
        return kMaxShowPacketCommandBytes;
    case ScreenCommandKind::unlock:
    case ScreenCommandKind::showStop:
        // Unlock and showStop carry no text: any text given is cut to nothing.
        return 0;
    }
    return 0;
}

namespace {

bool Known(ScreenCommandKind kind) {
    return kind >= ScreenCommandKind::lock && kind <= ScreenCommandKind::showPacket;
}

bool Binary(ScreenCommandKind kind) {
    return kind == ScreenCommandKind::showStart || kind == ScreenCommandKind::showPacket;
}

} // namespace

std::string EncodeScreenCommand(const ScreenCommand& command) {
    const std::size_t most = MaxScreenCommandBytes(command.kind);
    // An unknown kind, or show data too long to cut without breaking it, gives an empty message.
    // Lock and message texts are cut to whole characters instead.
    if (!Known(command.kind) || (Binary(command.kind) && command.text.size() > most)) {
        return {};
    }
    const std::string_view text = CutToWholeCharacters(command.text, most);
    const auto length = static_cast<std::uint32_t>(text.size());
    std::string message;
    message.reserve(1 + kScreenCommandHeadBytes + text.size());
    message.push_back(static_cast<char>(kScreenCommandType));
    message.push_back(static_cast<char>(command.kind));
    message.append(2, '\0');
    for (int shift = 24; shift >= 0; shift -= 8) {
        message.push_back(static_cast<char>((length >> shift) & 0xFF));
    }
    message.append(text);
    return message;
}

// head holds the seven bytes after the type byte; bytes 1 and 2 are not checked.
std::optional<ScreenCommandHead> ReadScreenCommandHead(const std::uint8_t (&head)[7]) {
    const std::uint32_t length = (std::uint32_t{head[3]} << 24) | (std::uint32_t{head[4]} << 16) |
                                 (std::uint32_t{head[5]} << 8) | std::uint32_t{head[6]};
    const auto kind = static_cast<ScreenCommandKind>(head[0]);
    if (!Known(kind) || length > MaxScreenCommandBytes(kind)) {
        return std::nullopt;
    }
    return ScreenCommandHead{kind, length};
}

std::string EncodeScreenState(ScreenState state) {
    std::string report(kScreenStateBytes, '\0');
    report[0] = static_cast<char>(kScreenStateType);
    report[1] = static_cast<char>((state.locked ? 1 : 0) | (state.messageOpen ? 2 : 0) |
                                  (state.desktopSwitched ? 4 : 0) | (state.showing ? 8 : 0) |
                                  (state.showingOverConnection ? 16 : 0) |
                                  (state.cannotShow ? 32 : 0) | (state.takesShows ? 64 : 0));
    return report;
}

ScreenState ReadScreenState(std::uint8_t stateByte) {
    // Bit 0 fills ScreenState's first field and bit 6 its seventh, in declaration order; bit 7 is
    // ignored.
    return ScreenState{(stateByte & 1) != 0, (stateByte & 2) != 0,  (stateByte & 4) != 0,
                       (stateByte & 8) != 0, (stateByte & 16) != 0, (stateByte & 32) != 0,
                       (stateByte & 64) != 0};
}
