// What the console tells a PC's screen server on the wall's connection, beside RFB's own
// messages, and what the server reports back. A change here is a change of the room's protocol.
//
// The console to the server, one message:
//   type (1 byte, kScreenCommandType), what (1: lock, 2: unlock, 3: message, 4: show start,
//   5: show stop, 6: show packet), 2 bytes of zero, the text's length (4 bytes, big-endian, at
//   most MaxScreenCommandBytes(what)), the text: the lock's line or the message (UTF-8); the
//   show's ticket (binary); one packet of the show's stream (binary), forwarded to a PC that
//   the room's multicast does not reach. An unlock and a show stop carry none.
// The server to the console, once the console has listed kScreenStateEncoding among its
// encodings (a server of the room that knows the commands reports at once, and after every
// change; a server that does not, as on a Linux PC, never reports):
//   type (1 byte, kScreenStateType), state (1 byte: bit 0 locked, bit 1 the message open,
//   bit 2 the student switched to another desktop, which the lock could not switch back from;
//   bit 3 a show is on this screen; bit 4 its packets come over this connection, since the
//   room's multicast did not arrive; bit 5 this PC cannot show (its windows could not be made);
//   bit 6 this server takes the show's commands (a server of an older build does not, and ends
//   the connection of a command it does not know: the console sends it none); the other bits
//   zero), 2 bytes of zero.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Message types no RFB message of the library's uses, either way.
inline constexpr std::uint8_t kScreenCommandType = 0xC4;
inline constexpr std::uint8_t kScreenStateType = 0xC4;
// A pseudo-encoding: "this viewer takes the server's state reports".
inline constexpr std::int32_t kScreenStateEncoding = 0x436C4D01;
// The lock's line and the message carry at most this many bytes.
inline constexpr std::size_t kMaxScreenTextBytes = 256;
// A show's ticket, and one packet of its stream (one UDP datagram's worth), at most.
inline constexpr std::size_t kMaxShowStartBytes = 256;
inline constexpr std::size_t kMaxShowPacketCommandBytes = 1400;
// What follows the type byte of a command before its text.
inline constexpr std::size_t kScreenCommandHeadBytes = 7;
inline constexpr std::size_t kScreenStateBytes = 4;

enum class ScreenCommandKind : std::uint8_t {
    lock = 1,
    unlock = 2,
    message = 3,
    showStart = 4,
    showStop = 5,
    showPacket = 6,
};

// The most bytes a command of this kind carries after its head.
std::size_t MaxScreenCommandBytes(ScreenCommandKind kind);

struct ScreenCommand {
    ScreenCommandKind kind = ScreenCommandKind::unlock;
    std::string text;

    bool operator==(const ScreenCommand&) const = default;
};

struct ScreenState {
    bool locked = false;
    bool messageOpen = false;
    // Locked, but the student's input went to another desktop than the lock's and Windows did
    // not let the server switch back: the lock does not hold.
    bool desktopSwitched = false;
    // A show is on the student's screen, its packets over this connection (the room's
    // multicast did not arrive), or the PC cannot show one.
    bool showing = false;
    bool showingOverConnection = false;
    bool cannotShow = false;
    // The server takes the show's commands.
    bool takesShows = false;

    bool operator==(const ScreenState&) const = default;
};

// The whole message, its type first; a lock's line or a message longer than the wire allows is
// cut at the last whole UTF-8 character that fits. A ticket or packet over its limit cannot be
// cut: the result is empty, and nothing is to be sent.
std::string EncodeScreenCommand(const ScreenCommand& command);

// The command's kind and text length from the bytes after its type; nullopt for a kind this
// server does not know, a text over the kind's limit or an unlock or a show stop that carries
// one (the server then
// ends the connection: it cannot tell where the next message begins).
struct ScreenCommandHead {
    ScreenCommandKind kind;
    std::uint32_t textBytes;
};
std::optional<ScreenCommandHead> ReadScreenCommandHead(const std::uint8_t (&head)[7]);

// The report, its type first, and the state from the byte after its type.
std::string EncodeScreenState(ScreenState state);
ScreenState ReadScreenState(std::uint8_t stateByte);

// The longest start of text of at most maxBytes that does not end inside a UTF-8 character.
std::string_view CutToWholeCharacters(std::string_view text, std::size_t maxBytes);
