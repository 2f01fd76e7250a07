/*
 * Wraps a nonblocking socket as a byte stream whose waits are cut into slices, so that a stop flag
 * is noticed while the stream waits. ReadExact and WriteAll loop on Receive and Send, and call
 * WaitFor only when a call would block. WaitFor respects the per-call timeout, an optional
 * deadline_ and the stop flag. When a valid wake socket is given, reads wait on it as well, so a
 * wake ends the wait at once.
 */
#include "keyed/socket_stream.h"

#include <algorithm>
#include <climits>
#include <vector>

namespace keyed {

namespace {

constexpr int kStopLookMs = 100;
// With a wake socket, stop wakes the read itself: the slice is only a safeguard.
constexpr int kWokenStopLookMs = 5000;

} // namespace

SocketStream::SocketStream(const platform::Socket& socket, int timeoutMs,
                           const std::atomic<bool>* stop, const platform::Socket* wake)
    : socket_(socket), timeoutMs_(timeoutMs), stop_(stop), wake_(wake) {
    // Nonblocking, so Receive and Send report would-block instead of stalling past the timeout or
    // the stop flag.
    platform::SetNonBlocking(socket_, true);
}

bool SocketStream::WaitFor(bool readable) {
    // The wake socket is watched only when reading.
    const bool woken = readable && wake_ != nullptr && wake_->Valid();
    const int look = woken ? kWokenStopLookMs : kStopLookMs;
    int left = timeoutMs_;
    if (deadline_) {
        // Rounding up means a deadline 0.3 ms away counts as 1 ms, not 0, so the stream still
        // waits instead of failing at once.
        const auto untilDeadline = std::chrono::ceil<std::chrono::milliseconds>(
                                       *deadline_ - std::chrono::steady_clock::now())
                                       .count();
        if (untilDeadline <= 0) {
            return false;
        }
        const int capped = static_cast<int>(std::min<long long>(untilDeadline, INT_MAX));
        // A negative timeoutMs_ means no limit, so the deadline alone applies; otherwise the
        // tighter of the two is used.
        left = left < 0 ? capped : std::min(left, capped);
    }
    for (;;) {
        if (stop_ != nullptr && stop_->load()) {
            return false;
        }
        // Without a stop flag there is one wait for the whole time. With one, the wait is cut into
        // slices of look; for example, timeout 250 and look 100 give slices of 100, 100 and 50,
        // then false.
        int slice = stop_ == nullptr ? left : (left < 0 ? look : std::min(left, look));
        platform::Wait wait = platform::Wait::timeout;
        if (woken) {
            std::vector<platform::SocketWatch> watches{{socket_.Native(), false},
                                                       {wake_->Native(), false}};
            wait = platform::WaitAnyReadable(watches, slice);
            if (wait == platform::Wait::ready && !watches[0].readable) {
                continue; // the wake: stop is set (or only the exception set woke it)
            }
        } else {
            wait = readable ? platform::WaitReadable(socket_, slice)
                            : platform::WaitWritable(socket_, slice);
        }
        if (wait != platform::Wait::timeout) {
            // Ready returns true; an error returns false.
            return wait == platform::Wait::ready;
        }
        // A wait with no limit keeps looping until the socket is ready, an error occurs or stop is
        // set.
        if (left >= 0) {
            left -= slice;
            if (left <= 0) {
                return false;
            }
        }
    }
}

bool SocketStream::ReadExact(std::uint8_t* data, std::size_t size) {
    while (size > 0) {
        // The chunk is capped at INT_MAX because the platform calls take an int length.
        int chunk = static_cast<int>(std::min<std::size_t>(size, INT_MAX));
        int got = platform::Receive(socket_, reinterpret_cast<char*>(data), chunk);
        if (got > 0) {
            data += got;
            size -= static_cast<std::size_t>(got);
            continue;
        }
        // got == 0 is the peer's orderly end. Any error other than would-block fails. Would-block
        // waits for data and then retries.
        if (got == 0 || !platform::IsWouldBlock(platform::LastSocketError()) || !WaitFor(true)) {
            return false;
        }
    }
    return true;
}

bool SocketStream::WriteAll(const std::uint8_t* data, std::size_t size) {
    while (size > 0) {
        int chunk = static_cast<int>(std::min<std::size_t>(size, INT_MAX));
        int sent = platform::Send(socket_, reinterpret_cast<const char*>(data), chunk);
        if (sent > 0) {
            data += sent;
            size -= static_cast<std::size_t>(sent);
            continue;
        }
        // A send error other than would-block, or a wait that times out, fails the whole write.
        if (!platform::IsWouldBlock(platform::LastSocketError()) || !WaitFor(false)) {
            return false;
        }
    }
    return true;
}

} // namespace keyed
