#include "show/replay_window.h"

namespace show {

bool ReplayWindow::Seen(std::uint64_t number) const {
    std::uint64_t bit = number % kSpan;
    return (bits_[bit / 64] >> (bit % 64)) & 1u;
}

bool ReplayWindow::Fresh(std::uint64_t number) const {
    if (number == 0)
        return false;
    if (number > newest_)
        return true;
    if (newest_ - number >= kSpan)
        return false;
    return !Seen(number);
}

void ReplayWindow::Take(std::uint64_t number) {
    if (number > newest_) {
        // Clears the bits of the numbers the window moves over, which stand for numbers that
        // fall out of it.
        std::uint64_t steps = number - newest_;
        if (steps >= kSpan) {
            bits_.fill(0);
        } else {
            for (std::uint64_t n = newest_ + 1; n <= number; ++n) {
                std::uint64_t bit = n % kSpan;
                bits_[bit / 64] &= ~(std::uint64_t(1) << (bit % 64));
            }
        }
        newest_ = number;
    }
    std::uint64_t bit = number % kSpan;
    bits_[bit / 64] |= std::uint64_t(1) << (bit % 64);
}

} // namespace show
