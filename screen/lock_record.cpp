#include "screen/lock_record.h"

#include "room/screen_commands.h"

namespace {

constexpr std::string_view kLockedPrefix = "cluma-screen-lock: on ";
constexpr std::string_view kUnlocked = "cluma-screen-lock: off";
constexpr char kDigits[] = "0123456789abcdef";

int DigitValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    return -1;
}

} // namespace

std::string LockRecordLine(const std::optional<std::string>& lockText) {
    if (!lockText) {
        return std::string(kUnlocked);
    }
    std::string line(kLockedPrefix);
    for (unsigned char byte : CutToWholeCharacters(*lockText, kMaxScreenTextBytes)) {
        line.push_back(kDigits[byte >> 4]);
        line.push_back(kDigits[byte & 0xF]);
    }
    return line;
}

std::optional<std::optional<std::string>> ReadLockRecordLine(std::string_view line) {
    if (line == kUnlocked) {
        return std::optional<std::string>{};
    }
    if (line.substr(0, kLockedPrefix.size()) != kLockedPrefix) {
        return std::nullopt;
    }
    const std::string_view hex = line.substr(kLockedPrefix.size());
    if (hex.size() % 2 != 0 || hex.size() > 2 * kMaxScreenTextBytes) {
        return std::nullopt;
    }
    std::string text;
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        const int high = DigitValue(hex[i]), low = DigitValue(hex[i + 1]);
        if (high < 0 || low < 0) {
            return std::nullopt;
        }
        text.push_back(static_cast<char>(high << 4 | low));
    }
    return std::optional<std::string>{std::move(text)};
}

std::optional<std::string> LockFromRecordFile(std::string_view contents) {
    const std::size_t end = contents.find_first_of("\r\n");
    const auto record = ReadLockRecordLine(contents.substr(0, end));
    return record ? *record : std::nullopt;
}
