// What every program of the room agrees on: the ports, the limits of what crosses them and the
// fixed texts the console, the viewer, the agent and the screen server share. A change here is
// a change of the room's protocol: PCs and consoles of another build would no longer agree.
#pragma once

#include <cstdint>

// The agent answers the console's probe on this port with its display name.
inline constexpr std::uint16_t kProbePort = 12357;
// The console takes screen-push requests on this port.
inline constexpr std::uint16_t kPushPort = 12341;
// The agent takes keyed connections on this port: a console proves itself with the room's
// console key, the PC with its own, and they talk sealed.
inline constexpr std::uint16_t kKeyPort = 12358;
// A PC's screen server serves its screen on this port unless its settings give another.
inline constexpr std::uint16_t kScreenPort = 5900;
// A shown screen travels to the room as UDP multicast to this group and port. The group is
// administratively scoped (239.255.0.0/16, the organisation-local scope): routers keep it inside
// the school, and the school's firewall and switches can be told one address. The port sits
// beside the room's other ports.
inline constexpr const char* kShowGroup = "239.255.72.57";
inline constexpr std::uint16_t kShowPort = 12359;

// A display name is at most this many bytes wherever it is read or shown.
inline constexpr int kMaxNodeNameBytes = 63;
// The console reads a push request's reason once, at most this many bytes.
inline constexpr int kMaxReasonBytes = 128;

// The screen password every console knows; a room password, when set, takes its place.
inline constexpr const char* kFixedScreenPassword = "fernway_417";

// The viewer the console starts beside itself, and how the console knows its windows.
inline constexpr const char* kViewerFileName = "korvidVi.exe";
// Every viewer window has this class; compared whole and case-sensitively.
inline constexpr const char* kViewerWindowClass = "VNCMDI_Window";
// Follows the address on the viewer's command line; begins with one space.
inline constexpr const char* kViewerFixedArguments = " /password fernway_417 /encoding ultra2";
