#include "wall/wall_tiles.h"

#include <algorithm>
#include <cstddef>
#include <vector>

const char* WhyNoPicture(ConnectionOutcome outcome) {
    switch (outcome) {
    case ConnectionOutcome::refused:
        return "no screen server"; // nothing listens, or not this room's screen server
    case ConnectionOutcome::unreachable:
    case ConnectionOutcome::lost:
        return "not answering";
    case ConnectionOutcome::tooSlow:
        return "too slow"; // it could not send one message within its deadline
    case ConnectionOutcome::tooLarge:
        return "screen not made small"; // its server does not scale its screen to the tile
    case ConnectionOutcome::unsteady:
        return "screen size keeps changing";
    case ConnectionOutcome::keyRefused:
        return "trusts another console";
    case ConnectionOutcome::pcKeyChanged:
        return "this PC's key changed";
    case ConnectionOutcome::noConsoleKey:
        return "cannot read the room's key"; // the presenter is not in the presenters' group
    case ConnectionOutcome::connected:
        return "";
    default: // the PC turned this console away: the password
        return "refused";
    }
}

WallTiles::Changes WallTiles::Follow(const std::vector<ListedPc>& listed,
                                     const std::vector<ListedPc>& known) {
    Changes changes;
    std::vector<WallTile> next;
    const auto placed = [&next](const std::string& address) {
        return std::any_of(next.begin(), next.end(),
                           [&](const WallTile& tile) { return tile.address == address; });
    };
    for (const ListedPc& pc : listed) {
        if (placed(pc.address)) {
            continue;
        }
        if (next.size() >= kMostWallTiles) {
            break; // a search answered by more than a subnet holds
        }
        const int kept = IndexOf(pc.address);
        if (kept >= 0 && tiles_[kept].power == TilePower::on) {
            next.push_back(tiles_[kept]);
        } else {
            WallTile tile; // new, or back from off: a connection of its own
            tile.address = pc.address;
            if (kept >= 0) {
                tile.selected = tiles_[kept].selected;
                tile.note = tiles_[kept].note;
                tile.noteUntil = tiles_[kept].noteUntil;
            }
            tile.showChosen = showOn_ && pc.address != showSource_ &&
                              (showToAll_ || (kept >= 0 && tiles_[kept].showChosen));
            next.push_back(std::move(tile));
            changes.connect.push_back(pc.address);
        }
        next.back().name = pc.name;
    }
    for (const ListedPc& pc : known) {
        if (placed(pc.address) || next.size() >= kMostWallTiles) {
            continue;
        }
        const int kept = IndexOf(pc.address);
        WallTile tile;
        tile.address = pc.address;
        tile.power = TilePower::off;
        if (kept >= 0) {
            tile.selected = tiles_[kept].selected;
            tile.note = tiles_[kept].note;
            tile.noteUntil = tiles_[kept].noteUntil;
            if (tiles_[kept].power != TilePower::on) {
                tile.power = tiles_[kept].power;
                tile.wokenAt = tiles_[kept].wokenAt;
            }
        }
        next.push_back(std::move(tile));
        next.back().name = pc.name;
    }
    for (const WallTile& tile : tiles_) {
        const bool stays = std::any_of(next.begin(), next.end(), [&](const WallTile& kept) {
            return kept.address == tile.address && kept.power == TilePower::on;
        });
        if (tile.power == TilePower::on && !stays) {
            changes.disconnect.push_back(tile.address);
        }
    }
    tiles_ = std::move(next);
    return changes;
}

std::vector<std::string> WallTiles::Asleep(WallTargets which) const {
    std::vector<std::string> asleep;
    for (const WallTile& tile : tiles_) {
        if (tile.power != TilePower::on && (which == WallTargets::all || tile.selected)) {
            asleep.push_back(tile.address);
        }
    }
    return asleep;
}

std::vector<std::string> WallTiles::Listed(WallTargets which) const {
    std::vector<std::string> listed;
    for (const WallTile& tile : tiles_) {
        if (tile.power == TilePower::on && (which == WallTargets::all || tile.selected)) {
            listed.push_back(tile.address);
        }
    }
    return listed;
}

void WallTiles::WakeSent(const std::vector<std::string>& addresses, Clock::time_point now) {
    for (const std::string& address : addresses) {
        const int index = IndexOf(address);
        if (index >= 0 && tiles_[index].power != TilePower::on) {
            tiles_[index].power = TilePower::waking;
            tiles_[index].wokenAt = now;
        }
    }
}

bool WallTiles::Noted(const std::string& address, const std::string& note, Clock::time_point now) {
    const int index = IndexOf(address);
    if (index < 0) {
        return false;
    }
    tiles_[index].note = note;
    tiles_[index].noteUntil = now + kWallNoteFor;
    return true;
}

std::vector<int> WallTiles::Tick(Clock::time_point now) {
    std::vector<int> changed;
    for (std::size_t i = 0; i < tiles_.size(); ++i) {
        WallTile& tile = tiles_[i];
        bool change = false;
        if (tile.power == TilePower::waking && now - tile.wokenAt >= kWakeWait) {
            tile.power = TilePower::didNotWake;
            change = true;
        }
        if (!tile.note.empty() && now >= tile.noteUntil) {
            tile.note.clear();
            change = true;
        }
        if (change) {
            changed.push_back(static_cast<int>(i));
        }
    }
    return changed;
}

int WallTiles::IndexOf(const std::string& address) const {
    for (std::size_t i = 0; i < tiles_.size(); ++i) {
        if (tiles_[i].address == address) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

void WallTiles::Shown(const std::string& address) {
    const int index = IndexOf(address);
    if (index >= 0) {
        tiles_[index].look = TileLook::showing;
        tiles_[index].why.clear();
        tiles_[index].keyRefusedOnce = false;
    }
}

void WallTiles::Ended(const std::string& address, ConnectionOutcome outcome,
                      Clock::time_point now) {
    const int index = IndexOf(address);
    if (index < 0) {
        return;
    }
    WallTile& tile = tiles_[index];
    tile.state.reset(); // told again once connected again
    tile.pictured = false;
    if (outcome == ConnectionOutcome::keyRefused && !tile.keyRefusedOnce) {
        tile.keyRefusedOnce = true;
        tile.look = TileLook::waiting;
        tile.tryAgainAt = now + kWallKeyRefusedTryAgainAfter;
        return;
    }
    tile.look = TileLook::missing;
    tile.why = WhyNoPicture(outcome);
    tile.tryAgainAt = now + kWallTryAgainAfter;
}

std::vector<std::string> WallTiles::DueAgain(Clock::time_point now) {
    std::vector<std::string> due;
    for (WallTile& tile : tiles_) {
        const bool retrying = tile.look == TileLook::missing ||
                              (tile.look == TileLook::waiting && tile.keyRefusedOnce);
        if (retrying && tile.tryAgainAt <= now) {
            due.push_back(tile.address);
            tile.look = TileLook::waiting;
            tile.tryAgainAt = Clock::time_point::max(); // once: its connection is under way
        }
    }
    return due;
}

bool WallTiles::TryNow(const std::string& address) {
    const int index = IndexOf(address);
    if (index < 0) {
        return false;
    }
    tiles_[index].look = TileLook::waiting;
    tiles_[index].why.clear();
    tiles_[index].tryAgainAt = Clock::time_point::max(); // its connection is under way
    return true;
}

void WallTiles::MarkAsking(const std::vector<std::string>& addresses) {
    for (WallTile& tile : tiles_) {
        tile.asking =
            std::find(addresses.begin(), addresses.end(), tile.address) != addresses.end();
    }
}

bool WallTiles::Reported(const std::string& address, ScreenState state) {
    const int index = IndexOf(address);
    if (index < 0) {
        return false;
    }
    tiles_[index].state = state;
    return true;
}

void WallTiles::Pictured(const std::string& address) {
    const int index = IndexOf(address);
    if (index >= 0) {
        tiles_[index].pictured = true;
    }
}

bool WallTiles::Proved(const std::string& address, const std::string& proof) {
    const int index = IndexOf(address);
    if (index < 0 || tiles_[index].proof == proof) {
        return false;
    }
    tiles_[index].proof = proof;
    return true;
}

void WallTiles::Select(const std::string& address, bool adding) {
    for (WallTile& tile : tiles_) {
        if (tile.address == address) {
            tile.selected = adding ? !tile.selected : true;
        } else if (!adding) {
            tile.selected = false;
        }
    }
}

void WallTiles::SelectAll() {
    for (WallTile& tile : tiles_) {
        tile.selected = true;
    }
}

std::vector<std::string> WallTiles::Targets(WallTargets which) const {
    std::vector<std::string> targets;
    for (const WallTile& tile : tiles_) {
        if (tile.state && (which == WallTargets::all || tile.selected)) {
            targets.push_back(tile.address);
        }
    }
    return targets;
}

int WallTiles::SelectedCount() const {
    return static_cast<int>(
        std::count_if(tiles_.begin(), tiles_.end(), [](const WallTile& t) { return t.selected; }));
}

void WallTiles::StartShow(WallTargets which, const std::string& source) {
    showOn_ = true;
    showToAll_ = which == WallTargets::all;
    showSource_ = source;
    for (WallTile& tile : tiles_) {
        tile.showSource = !source.empty() && tile.address == source;
        tile.showChosen = !tile.showSource && (showToAll_ || tile.selected);
    }
}

void WallTiles::EndShow() {
    showOn_ = false;
    showSource_.clear();
    for (WallTile& tile : tiles_) {
        tile.showChosen = tile.showSource = false;
    }
}

bool WallTiles::TakesShow(const std::string& address) const {
    const int index = IndexOf(address);
    if (index < 0) {
        return false;
    }
    const WallTile& tile = tiles_[index];
    return tile.showChosen && tile.state && tile.state->takesShows && !tile.state->cannotShow;
}

std::vector<std::string> WallTiles::ShowTargets() const {
    std::vector<std::string> targets;
    for (const WallTile& tile : tiles_) {
        if (TakesShow(tile.address)) {
            targets.push_back(tile.address);
        }
    }
    return targets;
}

namespace {

// What a tile says of the show on now: a PC whose server never reports (a Linux PC's), one of
// an older build and one that cannot make its windows cannot show.
void NoteShow(const WallTile& tile, std::vector<std::string>& notes) {
    if (tile.showSource) {
        notes.push_back("shown to the room");
        return;
    }
    if (!tile.showChosen || tile.look != TileLook::showing) {
        return;
    }
    if (tile.state && tile.state->takesShows && !tile.state->cannotShow) {
        if (tile.state->showingOverConnection) {
            notes.push_back("showing over its connection");
        } else if (tile.state->showing) {
            notes.push_back("showing");
        }
    } else if (tile.state || tile.pictured) {
        notes.push_back("cannot show");
    }
}

} // namespace

const char* PowerWords(TilePower power) {
    switch (power) {
    case TilePower::off:
        return "off";
    case TilePower::waking:
        return "waking";
    case TilePower::didNotWake:
        return "did not wake";
    case TilePower::on:
        break;
    }
    return "";
}

std::string WallCaption(const WallTile& tile) {
    std::vector<std::string> notes;
    if (tile.look == TileLook::showing && tile.state) {
        if (tile.state->desktopSwitched) {
            // Its picture is of a desktop the lock does not cover: what the presenter sees may
            // be stale, and the student may be working.
            notes.push_back("locked: the student switched desktops");
        } else {
            if (tile.state->locked) {
                notes.push_back("locked");
            }
            if (tile.state->messageOpen) {
                notes.push_back("message open");
            }
        }
    } else if (tile.look == TileLook::showing && tile.pictured) {
        notes.push_back("watch only: cannot be locked");
    }
    NoteShow(tile, notes);
    if (tile.power == TilePower::on && !tile.proof.empty() &&
        !(tile.look == TileLook::missing && tile.why == tile.proof)) {
        notes.push_back(tile.proof);
    }
    if (tile.power != TilePower::on) {
        notes.insert(notes.begin(), PowerWords(tile.power));
    }
    if (!tile.note.empty()) {
        notes.push_back(tile.note);
    }
    std::string caption = tile.name;
    for (std::size_t i = 0; i < notes.size(); ++i) {
        caption += (i == 0 ? " (" : ", ") + notes[i];
    }
    return notes.empty() ? caption : caption + ")";
}
