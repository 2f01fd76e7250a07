// Ctrl+Alt+Del from a viewer. Windows raises its secure attention sequence (the screen with Lock,
// Switch user and Task Manager) for the real keys or a service's request, never for injected
// keys: so a Delete pressed while the viewer holds a Ctrl and an Alt is taken out of the keys the
// server passes to the desktop, and the sequence is asked for instead. The Ctrl and Alt already
// passed on are released first, so that the session is not left holding them while the secure
// desktop has the keyboard; the viewer's own releases of them, and of that Delete, are then
// dropped. Every other key passes as it came.
#pragma once

#include <cstdint>
#include <vector>

struct KeyPass {
    std::uint32_t keysym = 0;
    bool down = false;

    bool operator==(const KeyPass&) const = default;
};

// What to do with one key of a viewer's: the keys to press or release on the desktop, in order,
// and whether to ask for the secure attention sequence after them.
struct KeyDecision {
    std::vector<KeyPass> pass;
    bool secureAttention = false;
};

class CtrlAltDelFilter {
public:
    KeyDecision Take(std::uint32_t keysym, bool down);

private:
    unsigned viewerHolds_ = 0;  // the Ctrl and Alt keys the viewer holds down (bits)
    unsigned releasedByUs_ = 0; // of those, the ones released on the desktop for the sequence
    bool deleteTaken_ = false;  // the Delete that asked is down: its repeats and release go too
};
