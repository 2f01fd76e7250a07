// What a screen server may ask of the viewer, bounded before anything is allocated or shown: a
// server is whatever answers on the PC's port, and the viewer must survive any of them.
#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

// The largest screen the viewer holds: 16384 pixels on a side and 128 MiB of frame (four 4K
// monitors). The connection keeps two frames (the one it reads into and the picture the window
// reads), so a server claiming the most costs 256 MiB, never more.
inline constexpr std::uint64_t kMaxFrameSide = 16384;
inline constexpr std::uint64_t kFrameBytesPerPixel = 4;
inline constexpr std::uint64_t kMaxFrameBytes = 128ull * 1024 * 1024;

// The bytes of a width x height frame in Size, the type the build allocates with (32 bits on
// i686): nullopt for a negative side, a side or an area above the limits, or a size Size cannot
// hold. An empty screen needs no bytes.
template <typename Size> std::optional<Size> FrameBytes(long long width, long long height) {
    if (width < 0 || height < 0) {
        return std::nullopt;
    }
    const auto w = static_cast<std::uint64_t>(width);
    const auto h = static_cast<std::uint64_t>(height);
    if (w > kMaxFrameSide || h > kMaxFrameSide) {
        return std::nullopt;
    }
    const std::uint64_t bytes = w * h * kFrameBytesPerPixel; // sides of 2^14 at most: no overflow
    if (bytes > kMaxFrameBytes || bytes > std::numeric_limits<Size>::max()) {
        return std::nullopt;
    }
    return static_cast<Size>(bytes);
}

// The server's desktop name as the viewer may show it: at most the agent name's 63 bytes, with
// control bytes (below 0x20, and 0x7F) left out.
std::string ShownDesktopName(std::string_view name);
