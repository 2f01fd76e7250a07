// A ByteStream over a connected socket, each read and write given a time limit, so that a peer
// that stops half-way holds nothing longer than that; and, for a whole exchange such as a
// handshake, a deadline that no read or write outlasts, so that a peer sending a byte now and
// then, each within the time limit, holds nothing longer either.
#pragma once

#include "keyed/byte_stream.h"
#include "platform/net.h"

#include <atomic>
#include <chrono>
#include <optional>

namespace keyed {

class SocketStream : public ByteStream {
public:
    // The socket stays the caller's; it is switched to non-blocking mode. A set stop ends any
    // wait within a tenth of a second, as a failure. wake, when given and valid, is a socket
    // that becomes readable as stop is set: a read then waits on both at once, without looking
    // at stop every tenth of a second (a still connection then costs no wake-ups).
    SocketStream(const platform::Socket& socket, int timeoutMs,
                 const std::atomic<bool>* stop = nullptr, const platform::Socket* wake = nullptr);

    bool ReadExact(std::uint8_t* data, std::size_t size) override;
    bool WriteAll(const std::uint8_t* data, std::size_t size) override;
    // A time limit of its own for the reads and writes that follow (negative: none).
    void SetTimeout(int timeoutMs) { timeoutMs_ = timeoutMs; }
    // A moment no read or write that follows waits past: it fails there (nullopt: none).
    void SetDeadline(std::optional<std::chrono::steady_clock::time_point> deadline) {
        deadline_ = deadline;
    }

private:
    bool WaitFor(bool readable);

    const platform::Socket& socket_;
    int timeoutMs_;
    const std::atomic<bool>* stop_;
    const platform::Socket* wake_;
    std::optional<std::chrono::steady_clock::time_point> deadline_;
};

} // namespace keyed
