/*
 * Keeps the door's unproven places in a deque, oldest first, and the refusal log memory in a map,
 * both behind one mutex that every public method takes. Arrive admits or refuses a source and may
 * name an older connection to drop for the console; Proven and Ended give a place back by its
 * ticket, and Proven also makes that place's source the console's. MaySay works apart from the
 * places and only limits how often a refusal is said.
 */
#include "node/door_admission.h"

#include <algorithm>
#include <utility>

namespace {

// The refusals remembered for the once-a-minute rule: beyond this many sources within a minute
// (a whole /24 and more), new ones are not said at all rather than remembered without bound.
constexpr std::size_t kSaidLimit = 1024;

} // namespace

// Refusal none, like any value not listed, gives empty words.
const char* DoorRefusalWords(DoorRefusal refusal) {
    switch (refusal) {
    case DoorRefusal::sourceFull:
        return "it has 2 connections proving themselves already";
    case DoorRefusal::doorFull:
        return "too many connections are proving themselves already";
    default:
        return "";
    }
}

DoorAdmission::DoorAdmission(int unproven, std::string pinnedConsole,
                             std::function<DoorClock::time_point()> now)
    : unproven_(unproven), pinnedConsole_(std::move(pinnedConsole)), now_(std::move(now)) {
    // An empty clock falls back to the steady clock, so now_ can always be called.
    if (!now_) {
        now_ = [] { return DoorClock::now(); };
    }
}

// Called with lock_ already held. An empty pinned or proven address matches nothing, so before any
// proof only the pinned address counts as the console.
bool DoorAdmission::IsConsole(const std::string& source) const {
    return (!pinnedConsole_.empty() && source == pinnedConsole_) ||
           (!provenConsole_.empty() && source == provenConsole_);
}

DoorAdmission::Arrival DoorAdmission::Arrive(const std::string& source) {
    std::lock_guard<std::mutex> hold(lock_);
    Arrival arrival;
    const bool console = IsConsole(source);
    // The console is exempt from the per-source cap; anyone else already holding
    // kUnprovenPerSource (2) places is refused before the door's total is looked at.
    if (!console && std::count_if(places_.begin(), places_.end(), [&](const Place& place) {
                        return place.source == source;
                    }) >= kUnprovenPerSource) {
        arrival.refused = DoorRefusal::sourceFull;
        return arrival;
    }
    // The last place is the console's: others fill the rest.
    const std::size_t open = static_cast<std::size_t>(console ? unproven_ : unproven_ - 1);
    // With unproven 8, another source is refused once 7 places are held, while the console may
    // still take the eighth.
    if (places_.size() >= open) {
        // Only the console displaces, and only the oldest place held by a source that is not the
        // console; when every place is a console's, it is refused as well.
        auto oldest = std::find_if(places_.begin(), places_.end(),
                                   [&](const Place& place) { return !IsConsole(place.source); });
        if (!console || oldest == places_.end()) {
            arrival.refused = DoorRefusal::doorFull;
            return arrival;
        }
        // The dropped place is erased here, but its connection is only named in the Arrival; the
        // caller must stop it.
        arrival.dropped = oldest->ticket;
        arrival.droppedSource = oldest->source;
        places_.erase(oldest);
    }
    // Tickets start at 1 and only grow, so 0 never names an admitted place and a ticket is not
    // reused.
    arrival.ticket = next_++;
    places_.push_back({arrival.ticket, source});
    return arrival;
}

void DoorAdmission::Proven(Ticket ticket) {
    std::lock_guard<std::mutex> hold(lock_);
    auto place = std::find_if(places_.begin(), places_.end(),
                              [&](const Place& p) { return p.ticket == ticket; });
    // An unknown ticket (already ended, proven or dropped) changes nothing, so the console address
    // only comes from a connection still holding its place.
    if (place != places_.end()) {
        provenConsole_ = place->source;
        places_.erase(place);
    }
}

void DoorAdmission::Ended(Ticket ticket) {
    std::lock_guard<std::mutex> hold(lock_);
    // Ending a ticket that holds no place, for instance after Proven, is harmless: nothing
    // matches.
    places_.erase(std::remove_if(places_.begin(), places_.end(),
                                 [&](const Place& p) { return p.ticket == ticket; }),
                  places_.end());
}

bool DoorAdmission::MaySay(const std::string& source, const std::string& kind) {
    std::lock_guard<std::mutex> hold(lock_);
    const DoorClock::time_point now = now_();
    // Joining source and kind gives each source one timer per kind of refusal.
    const std::string key = source + " " + kind;
    auto found = said_.find(key);
    if (found != said_.end()) {
        // A repeat within kRefusalSayPeriod is silent and does not restart the timer; a later one
        // restarts it and is said.
        if (now - found->second < kRefusalSayPeriod) {
            return false;
        }
        found->second = now;
        return true;
    }
    // When the memory is full, entries older than the period are swept first; if it is still full,
    // a new key is neither said nor remembered.
    if (said_.size() >= kSaidLimit) {
        std::erase_if(said_,
                      [&](const auto& entry) { return now - entry.second >= kRefusalSayPeriod; });
        if (said_.size() >= kSaidLimit) {
            return false;
        }
    }
    said_.emplace(key, now);
    return true;
}
