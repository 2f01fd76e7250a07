#include "screen/ctrl_alt_del_filter.h"

namespace {

constexpr std::uint32_t kDelete = 0xffff; // XK_Delete

// The modifiers that make the sequence, each a bit; released for it in this order, Alt first,
// as a hand lets go of the keys in the reverse of Ctrl, Alt.
struct Modifier {
    std::uint32_t keysym;
    unsigned bit;
};
constexpr Modifier kModifiers[] = {
    {0xffea, 1u << 0}, // Alt_R
    {0xffe9, 1u << 1}, // Alt_L
    {0xffe4, 1u << 2}, // Control_R
    {0xffe3, 1u << 3}, // Control_L
};
constexpr unsigned kAlts = (1u << 0) | (1u << 1);
constexpr unsigned kControls = (1u << 2) | (1u << 3);

unsigned ModifierBit(std::uint32_t keysym) {
    for (const Modifier& modifier : kModifiers) {
        if (modifier.keysym == keysym) {
            return modifier.bit;
        }
    }
    return 0;
}

} // namespace

KeyDecision CtrlAltDelFilter::Take(std::uint32_t keysym, bool down) {
    KeyDecision decision;
    if (const unsigned bit = ModifierBit(keysym); bit != 0) {
        if (down) {
            viewerHolds_ |= bit;
            releasedByUs_ &= ~bit;
        } else {
            viewerHolds_ &= ~bit;
            if ((releasedByUs_ & bit) != 0) {
                releasedByUs_ &= ~bit;
                return decision; // released already, for the sequence
            }
        }
        decision.pass.push_back({keysym, down});
        return decision;
    }
    if (keysym == kDelete && deleteTaken_) {
        deleteTaken_ = down; // a repeat of the Delete that asked, or its release
        return decision;
    }
    if (keysym == kDelete && down && (viewerHolds_ & kAlts) != 0 &&
        (viewerHolds_ & kControls) != 0) {
        for (const Modifier& modifier : kModifiers) {
            if ((viewerHolds_ & ~releasedByUs_ & modifier.bit) != 0) {
                decision.pass.push_back({modifier.keysym, false});
            }
        }
        releasedByUs_ = viewerHolds_;
        deleteTaken_ = true;
        decision.secureAttention = true;
        return decision;
    }
    decision.pass.push_back({keysym, down});
    return decision;
}
