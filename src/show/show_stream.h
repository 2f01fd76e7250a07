// Showing one screen to the whole room: the console encodes the picture once into sealed UDP
// packets, vouched for by signed lists, for the room's multicast group; each PC takes them with the
// ticket it got over its keyed connection and rebuilds the picture. The same packets can travel
// over a PC's TCP connection when multicast does not reach it.
//
// A packet is dropped (and counted) unless it is well formed, vouched for by the show's own
// key, new (not replayed) and inside the picture; nothing from a dropped packet reaches a pixel.
// A sender or a receiver is used by one thread at a time (its caller locks if it shares one);
// Shown() is the receiver's own picture, valid until its next Take. One moved from may only be
// destroyed or assigned to.
#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace show {

// 32-bit pixels as Windows' DIB sections and the screen library's frames hold them (blue,
// green, red, unused), rows top-down, no padding.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
    bool operator==(const Picture&) const = default;
};

// Every packet fits one Ethernet frame (with the IP and UDP headers), so no packet is
// fragmented: a lost fragment would lose the whole packet.
inline constexpr std::size_t kMaxShowPacketBytes = 1400;
// A PC ends a show it hears nothing valid of for this long (the console crashed, the cable was
// pulled): the student gets the desktop back by itself.
inline constexpr int kShowEndsAfterSilenceMs = 10000;
// The largest picture a receiver accepts, each side and in pixels.
inline constexpr int kMaxShowSide = 8192;
inline constexpr std::size_t kMaxShowPixels = std::size_t(8192) * 4608;

// What one PC needs for one show, given to it over its keyed (sealed) connection; it is
// useless once the show ends.
struct ShowTicket {
    std::uint64_t showId = 0;
    std::array<std::uint8_t, 32> streamKey{};       // every packet is encrypted with it
    std::array<std::uint8_t, 32> senderPublicKey{}; // the show's own key signs the lists that
                                                    // vouch for every packet: a PC holding the
                                                    // ticket can read but cannot forge
    std::string group;                              // the multicast group, dotted
    std::uint16_t port = 0;
    bool inWindow = false; // shown in a window the student may move, instead of full-screen
    bool operator==(const ShowTicket&) const = default;
};

// A ticket as bytes (binary, at most kMaxShowTicketBytes) and back; nullopt for anything
// malformed: a wrong length, a group that is no dotted multicast address, port 0.
inline constexpr std::size_t kMaxShowTicketBytes = 128;
std::string EncodeShowTicket(const ShowTicket& ticket);
std::optional<ShowTicket> ParseShowTicket(std::string_view bytes);

class ShowSender {
public:
    using Sink = std::function<void(const std::uint8_t* packet, std::size_t size)>;
    // Makes the show's fresh keys and id.
    explicit ShowSender(Sink sink);
    ~ShowSender();
    ShowSender(ShowSender&&) noexcept;
    ShowSender& operator=(ShowSender&&) noexcept;

    ShowTicket Ticket(const std::string& group, std::uint16_t port, bool inWindow) const;
    // Sends what changed since the last frame, plus its share of the whole-picture refresh, and
    // a heartbeat; any size change sends all. Call it at a steady rate (15 a second) whether or
    // not the screen changed: the repair of lost packets and the heartbeat ride on it, and a PC
    // gets the whole picture within RefreshFrames() calls. A picture over the limits above, or
    // whose pixels do not match its size, is not sent (false).
    bool Frame(const Picture& picture);
    // A sealed "show ended" packet (sent a few times).
    void End();

    // Frames after which every tile has been sent again at least once (the refresh period),
    // for a picture whose tiles code to at most 640 KB (text, slides, a desktop); a larger one
    // (photographs) is refreshed 64 KB a frame.
    int RefreshFrames() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

// What a PC did with the packets it took. shown: tiles drawn; unverified: sealed tile packets
// dropped because no signed list of the show vouched for them while they were kept (their list
// was lost).
struct ShowCounters {
    std::uint64_t shown = 0, malformed = 0, forged = 0, replayed = 0, throttled = 0;
    std::uint64_t unverified = 0;
    bool operator==(const ShowCounters&) const = default;
};

class ShowReceiver {
public:
    explicit ShowReceiver(const ShowTicket& ticket);
    ~ShowReceiver();
    ShowReceiver(ShowReceiver&&) noexcept;
    ShowReceiver& operator=(ShowReceiver&&) noexcept;

    // One packet as it arrived (from the group, or forwarded over the PC's TCP connection);
    // true when a pixel changed (or the size). A packet failing any check is dropped and
    // counted, never shown.
    bool Take(const std::uint8_t* packet, std::size_t size,
              std::chrono::steady_clock::time_point now);
    // The picture so far (0x0 until the first whole size is known).
    const Picture& Shown() const;
    // Every part of the picture has arrived at least once.
    bool Complete() const;
    // The end packet came, or kShowEndsAfterSilenceMs passed without a valid packet (counted
    // from the receiver's making when none came yet).
    bool Ended(std::chrono::steady_clock::time_point now) const;
    ShowCounters Counters() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace show
