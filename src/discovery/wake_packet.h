// Waking a PC that is off: the "magic packet" its network adapter watches for (six bytes of
// 0xFF, then the adapter's hardware address sixteen times), and the one place the console may
// send it: the broadcast address of the /24 it scans, so that the adapters of the room's
// subnet see it. A router does not pass such a broadcast on, so nothing leaves the subnet.
#pragma once

#include "room/agent_requests.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

inline constexpr std::size_t kWakePacketBytes = 102;
// Sent to both: port 9 ("discard") is what adapters and most tools use, 7 ("echo") the older.
inline constexpr std::uint16_t kWakePorts[] = {9, 7};
// Each packet goes this many times, this far apart: a broadcast may be lost.
inline constexpr int kWakeSends = 3;
inline constexpr int kWakeSendGapMs = 100;

std::array<std::uint8_t, kWakePacketBytes> WakePacket(const HardwareAddress& adapter);

// "a.b.c.255" for the console's own dotted address a.b.c.d (as the local address file holds
// it); nullopt for anything else: a text that is not four numbers of 0 to 255, or an address
// no subnet of PCs has (0.x.x.x, multicast 224.x.x.x and above).
std::optional<std::string> WakeDestination(const std::string& consoleAddress);

// Sends each adapter's packet to destination on each of kWakePorts, kWakeSends times
// kWakeSendGapMs apart (sleepMs waits); returns how many sends failed. It waits: the console
// runs it on a thread of its own, never its window's.
int SendWakePackets(const std::string& destination, const std::vector<HardwareAddress>& adapters,
                    const std::function<void(int)>& sleepMs);
