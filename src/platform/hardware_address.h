// The hardware (MAC) address of the network adapter that holds one of this machine's IPv4
// addresses: what a console needs to wake this machine over the network later.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace platform {

// The six bytes of the Ethernet (or Wi-Fi) adapter holding localAddress (dotted IPv4);
// nullopt when no adapter holds it or the one that does has no six-byte address (loopback).
std::optional<std::array<std::uint8_t, 6>> HardwareAddressOf(const std::string& localAddress);

} // namespace platform
