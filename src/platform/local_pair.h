// Two connected sockets on this machine, for handing one end to a library that reads and
// writes a socket while this program works the other end (the keyed relay beneath the screen
// libraries). Windows has no socketpair, so both systems make it the same way: a listener on
// 127.0.0.1 that lives only until its own connection arrives. A connection from anyone else in
// that moment is closed unread; the listener takes only the one whose port it made.
#pragma once

#include "platform/net.h"

namespace platform {

// Both ends blocking; false (and both invalid) when the pair cannot be made.
bool MakeLocalPair(Socket& first, Socket& second);

} // namespace platform
