// The two keys one keyed connection encrypts with, one for each direction, made new for every
// connection and wiped when it ends.
#pragma once

#include <array>
#include <cstdint>

namespace keyed {

inline constexpr std::size_t kSessionKeyBytes = 32;

struct SessionKeys {
    SessionKeys() = default;
    ~SessionKeys();
    SessionKeys(const SessionKeys&) = default;
    SessionKeys& operator=(const SessionKeys&) = default;

    std::array<std::uint8_t, kSessionKeyBytes> toPc{};
    std::array<std::uint8_t, kSessionKeyBytes> toConsole{};
};

} // namespace keyed
