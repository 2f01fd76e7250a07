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

std::string EncodeScreenCommand(const ScreenCommand& command) {
    const std::string_view text = command.kind == ScreenCommandKind::unlock
                                      ? std::string_view{}
                                      : CutToWholeCharacters(command.text, kMaxScreenTextBytes);
    const auto length = static_cast<std::uint32_t>(text.size());
    std::string message;
    message.push_back(static_cast<char>(kScreenCommandType));
    message.push_back(static_cast<char>(command.kind));
    message.append(2, '\0');
    for (int shift = 24; shift >= 0; shift -= 8) {
        message.push_back(static_cast<char>((length >> shift) & 0xFF));
    }
    message.append(text);
    return message;
}

std::optional<ScreenCommandHead> ReadScreenCommandHead(const std::uint8_t (&head)[7]) {
    const std::uint32_t length = (std::uint32_t{head[3]} << 24) | (std::uint32_t{head[4]} << 16) |
                                 (std::uint32_t{head[5]} << 8) | std::uint32_t{head[6]};
    if (length > kMaxScreenTextBytes) {
        return std::nullopt;
    }
    switch (static_cast<ScreenCommandKind>(head[0])) {
    case ScreenCommandKind::unlock:
        if (length != 0) {
            return std::nullopt;
        }
        return ScreenCommandHead{ScreenCommandKind::unlock, 0};
    case ScreenCommandKind::lock:
    case ScreenCommandKind::message:
        return ScreenCommandHead{static_cast<ScreenCommandKind>(head[0]), length};
    }
    return std::nullopt;
}

std::string EncodeScreenState(ScreenState state) {
    std::string report(kScreenStateBytes, '\0');
    report[0] = static_cast<char>(kScreenStateType);
    report[1] = static_cast<char>((state.locked ? 1 : 0) | (state.messageOpen ? 2 : 0) |
                                  (state.desktopSwitched ? 4 : 0));
    return report;
}

ScreenState ReadScreenState(std::uint8_t stateByte) {
    return ScreenState{(stateByte & 1) != 0, (stateByte & 2) != 0, (stateByte & 4) != 0};
}
