#include "screen/input_desktop_win32.h"

#include <vector>

namespace {

// What the screen server does on a desktop: read it (capture), send input to it, and switch it.
constexpr ACCESS_MASK kDesktopRights =
    DESKTOP_READOBJECTS | DESKTOP_WRITEOBJECTS | DESKTOP_JOURNALPLAYBACK | DESKTOP_SWITCHDESKTOP;

std::optional<std::string> NameOf(HDESK desktop) {
    DWORD needed = 0;
    ::GetUserObjectInformationW(desktop, UOI_NAME, nullptr, 0, &needed);
    if (needed == 0 || needed > 4096) {
        return std::nullopt;
    }
    std::vector<wchar_t> name(needed / sizeof(wchar_t) + 1, L'\0');
    if (!::GetUserObjectInformationW(desktop, UOI_NAME, name.data(),
                                     static_cast<DWORD>(name.size() * sizeof(wchar_t)), &needed)) {
        return std::nullopt;
    }
    // Desktop names are ASCII in practice; any other character is kept as '?', which no name
    // the lock compares with contains.
    std::string narrow;
    for (const wchar_t* c = name.data(); *c != L'\0'; ++c) {
        narrow.push_back(*c < 0x80 ? static_cast<char>(*c) : '?');
    }
    return narrow;
}

} // namespace

std::optional<std::string> InputDesktopName() {
    OwnedDesktop input(::OpenInputDesktop(0, FALSE, DESKTOP_READOBJECTS));
    if (!input) {
        return std::nullopt;
    }
    return NameOf(input.Get());
}

bool SwitchToDefaultDesktop() {
    OwnedDesktop desktop(::OpenDesktopW(L"Default", 0, FALSE, DESKTOP_SWITCHDESKTOP));
    return desktop && ::SwitchDesktop(desktop.Get());
}

void InputDesktopFollower::Follow() {
    const std::uint64_t now = ::GetTickCount64();
    if (lookedAt_ != 0 && now - lookedAt_ < kLookMs) {
        return;
    }
    lookedAt_ = now;
    OwnedDesktop input(::OpenInputDesktop(0, FALSE, kDesktopRights));
    if (!input) {
        return;
    }
    std::optional<std::string> name = NameOf(input.Get());
    if (!name || *name == name_) {
        return;
    }
    if (name_.empty()) {
        // Not moved yet: the thread is on the desktop it started on, perhaps this one.
        std::optional<std::string> own = NameOf(::GetThreadDesktop(::GetCurrentThreadId()));
        if (own && *own == *name) {
            name_ = *name;
            return;
        }
    }
    if (::SetThreadDesktop(input.Get())) {
        held_ = std::move(input); // the one before closes: the thread is no longer on it
        name_ = *name;
    }
}
