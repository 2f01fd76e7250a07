// A connection as the keyed handshake and the sealed channel see it: whole reads and whole
// writes that either finish or fail. A socket gives one (socket_stream.h); tests give others.
#pragma once

#include <cstddef>
#include <cstdint>

namespace keyed {

class ByteStream {
public:
    virtual ~ByteStream() = default;
    // Reads exactly size bytes; false when the peer closed, the connection failed or the
    // stream's time ran out first.
    virtual bool ReadExact(std::uint8_t* data, std::size_t size) = 0;
    // Writes all size bytes; false when they could not all be written.
    virtual bool WriteAll(const std::uint8_t* data, std::size_t size) = 0;
};

} // namespace keyed
