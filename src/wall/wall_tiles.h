// The wall's tiles, one per listed PC, in the list's order. The list is cleared and filled
// again at every rescan; a PC that stays listed keeps its tile, and so its connection and its
// picture. A PC whose screen cannot be had says why, and is tried again a few seconds later.
#pragma once

#include "remote/connection_outcome.h"
#include "room/screen_commands.h"

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

struct ListedPc {
    std::string address;
    std::string name;
};

enum class TileLook {
    waiting, // connecting: the name alone
    showing, // the PC's screen
    missing, // no picture, and why
};

// Whether a tile's PC answers the search: a PC the console knows (its pinned key and its
// hardware address) that does not is shown "off", greyed, with its last name, and can be woken.
enum class TilePower {
    on,         // listed by the last scan
    off,        // known, not listed
    waking,     // sent a wake, not listed yet
    didNotWake, // not listed within kWakeWait of its wake
};

// How long a woken PC has to answer the search before its tile says it did not wake.
inline constexpr std::chrono::minutes kWakeWait{2};
// How long a command's outcome stays under a tile.
inline constexpr std::chrono::seconds kWallNoteFor{15};

struct WallTile {
    std::string address;
    std::string name;
    TileLook look = TileLook::waiting;
    std::string why;     // while missing
    bool asking = false; // the PC asked the presenter to look, who has not answered yet
    std::chrono::steady_clock::time_point tryAgainAt;
    // What the PC's screen server last reported: nullopt while none has (a PC whose server
    // never reports, as a Linux PC's, can be watched but not locked nor sent a message).
    std::optional<ScreenState> state;
    bool pictured = false; // a picture came (a room's server reports before its first picture)
    bool selected = false;
    // The PC's server turned this console's key away once since the tile last showed a
    // picture: tried again soon, unseen, before the tile says so (a trial room's screen server
    // takes the key only once its agent has kept it, which the console's proof does beside).
    bool keyRefusedOnce = false;
    // What the console's proof to the PC's agent said of it, when the presenter should know
    // ("trial room: trusts the first console", "not proven yet"); empty for an accepted PC.
    std::string proof;
    // Chosen for the show on now (it is sent the show once its server says it takes shows),
    // or the source the room is shown.
    bool showChosen = false;
    bool showSource = false;
    TilePower power = TilePower::on;
    std::chrono::steady_clock::time_point wokenAt; // while waking
    // What the presenter's last command did on the PC ("shut down sent", "cannot restart",
    // "opened"), until noteUntil.
    std::string note;
    std::chrono::steady_clock::time_point noteUntil;
};

// "off", "waking", "did not wake"; empty for a PC that answers.
const char* PowerWords(TilePower power);

// The line beneath a tile: the PC's name, and what the presenter should know of it.
std::string WallCaption(const WallTile& tile);

// Which PCs a command of the wall goes to.
enum class WallTargets { all, selected };

// The wall holds one tile for each host of the console's /24, and no more: each tile costs a
// connection, a thread and a picture.
inline constexpr std::size_t kMostWallTiles = 254;

// How long a PC without a picture waits before it is tried again; a first refusal of the key
// is tried again sooner.
inline constexpr std::chrono::seconds kWallTryAgainAfter{5};
inline constexpr std::chrono::seconds kWallKeyRefusedTryAgainAfter{1};

// What a tile says when a connection ends without a picture, or loses it.
const char* WhyNoPicture(ConnectionOutcome outcome);

class WallTiles {
public:
    using Clock = std::chrono::steady_clock;

    struct Changes {
        std::vector<std::string> connect;    // PCs newly listed
        std::vector<std::string> disconnect; // PCs no longer listed
    };
    // The PCs listed now, in the list's order (an address listed twice counts once), then the
    // known PCs that are not, as tiles "off" (never connected) with their last names.
    Changes Follow(const std::vector<ListedPc>& listed, const std::vector<ListedPc>& known = {});

    // The PCs not answering (off, waking, or that did not wake), all or the selected ones.
    std::vector<std::string> Asleep(WallTargets which) const;
    // The PCs listed now, all or the selected ones, in the wall's order.
    std::vector<std::string> Listed(WallTargets which) const;
    // A wake was sent to these PCs now: those not answering say "waking".
    void WakeSent(const std::vector<std::string>& addresses, Clock::time_point now);
    // A command's outcome for the PC, shown until now + kWallNoteFor; false when not on the wall.
    bool Noted(const std::string& address, const std::string& note, Clock::time_point now);
    // The PCs whose wake waited kWakeWait in vain now say so; notes past their time go. The
    // indices of the tiles that changed.
    std::vector<int> Tick(Clock::time_point now);

    void Shown(const std::string& address);
    // The connection ended (or never was): the tile says why until it is tried again.
    void Ended(const std::string& address, ConnectionOutcome outcome, Clock::time_point now);
    // The PCs due to be tried again; their tiles wait again.
    std::vector<std::string> DueAgain(Clock::time_point now);
    // The PC is to be tried again now (its new key was accepted); false when it is not listed.
    bool TryNow(const std::string& address);
    // The PCs asking the presenter now; every other tile's mark goes.
    void MarkAsking(const std::vector<std::string>& addresses);
    // What the PC's server reported; false when the PC is not on the wall.
    bool Reported(const std::string& address, ScreenState state);
    void Pictured(const std::string& address);
    // What the PC's proof says now; false when it said so already (or the PC is not listed).
    bool Proved(const std::string& address, const std::string& proof);

    // A click selects the PC alone; a click with Ctrl adds it to the selection or takes it out.
    void Select(const std::string& address, bool adding);
    void SelectAll();
    // The PCs a command goes to: every one that can take it (its server reported), in the
    // wall's order; the others are left out, not sent what they cannot do.
    std::vector<std::string> Targets(WallTargets which) const;
    // How many PCs are selected.
    int SelectedCount() const;

    // A show starts: to every PC (and those that join the wall later) or to the selected ones,
    // never to the PC whose screen is shown (source, empty for the presenter's own).
    void StartShow(WallTargets which, const std::string& source);
    void EndShow();
    bool ShowOn() const { return showOn_; }
    // The PCs chosen for the show that can take it (their servers say they can), in the wall's
    // order.
    std::vector<std::string> ShowTargets() const;
    bool TakesShow(const std::string& address) const;

    const std::vector<WallTile>& Tiles() const { return tiles_; }
    int IndexOf(const std::string& address) const;

private:
    std::vector<WallTile> tiles_;
    bool showOn_ = false;
    bool showToAll_ = false;
    std::string showSource_;
};
