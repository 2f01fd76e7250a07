// Which packet numbers a receiver has taken: the newest and a window of those before it.
// Private to show/.
#pragma once

#include <array>
#include <cstdint>

namespace show {

class ReplayWindow {
public:
    static constexpr std::uint64_t kSpan = 4096; // packets: a whole slide's worth and more

    // True when the number may still be taken: never taken, and not older than the window.
    bool Fresh(std::uint64_t number) const;
    // Marks a number taken (after the packet proved itself); moves the window when it is newer.
    void Take(std::uint64_t number);

private:
    bool Seen(std::uint64_t number) const;
    std::uint64_t newest_ = 0; // 0: none yet (packet numbers start at 1)
    std::array<std::uint64_t, kSpan / 64> bits_{};
};

} // namespace show
