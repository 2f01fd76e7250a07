// Who gets a place at a door while proving itself: two per source, the last place the
// console's, the oldest stranger dropped for the console, and a refusal said once a minute.
#include "node/door_admission.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace {

constexpr const char* kPinned = "10.0.0.1";

// One step of a case: 'a' a connection arrives from source, 'p' or 'e' the connection of the
// case's arrival number index proves itself or ends, 's' a refusal of kind index from source
// is to be said, 't' the clock moves on index seconds. expect: for 'a', "in", "in, drops N"
// (arrival N dropped), "source full" or "door full"; for 's', "said" or "quiet".
struct Step {
    char what;
    const char* source;
    int index;
    const char* expect;
};

std::string Outcome(const DoorAdmission::Arrival& arrival,
                    const std::map<DoorAdmission::Ticket, int>& arrivals) {
    if (arrival.refused == DoorRefusal::sourceFull) {
        return "source full";
    }
    if (arrival.refused == DoorRefusal::doorFull) {
        return "door full";
    }
    return arrival.dropped ? "in, drops " + std::to_string(arrivals.at(*arrival.dropped)) : "in";
}

TEST(DoorAdmission, PlacesPerSourceTheConsolesPlaceAndOneLinePerSourceAMinute) {
    struct Case {
        const char* what;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {"two per source",
         {{'a', "10.0.0.5", 0, "in"},
          {'a', "10.0.0.5", 0, "in"},
          {'a', "10.0.0.5", 0, "source full"},
          {'a', "10.0.0.6", 0, "in"},
          {'e', "", 0, ""},
          {'a', "10.0.0.5", 0, "in"}}},
        {"the last place is kept for the pinned console",
         {{'a', "10.0.0.5", 0, "in"},
          {'a', "10.0.0.6", 0, "in"},
          {'a', "10.0.0.7", 0, "in"},
          {'a', "10.0.0.8", 0, "door full"},
          {'a', kPinned, 0, "in"}}},
        {"the console drops the oldest stranger, never its own",
         {{'a', kPinned, 0, "in"},
          {'a', "10.0.0.5", 0, "in"},
          {'a', "10.0.0.6", 0, "in"},
          {'a', kPinned, 0, "in"},
          {'a', kPinned, 0, "in, drops 1"},
          {'a', kPinned, 0, "in, drops 2"},
          {'a', kPinned, 0, "door full"},
          {'a', "10.0.0.7", 0, "door full"}}},
        {"a proven connection gives back its place and makes its source the console's",
         {{'a', "10.0.0.5", 0, "in"},
          {'a', "10.0.0.6", 0, "in"},
          {'a', "10.0.0.7", 0, "in"},
          {'p', "", 0, ""},
          {'a', "10.0.0.8", 0, "in"},
          {'a', "10.0.0.9", 0, "door full"},
          {'a', "10.0.0.5", 0, "in"},
          {'a', "10.0.0.5", 0, "in, drops 1"},
          {'a', "10.0.0.5", 0, "in, drops 2"}}},
        {"a refusal is said once a minute for each source and kind",
         {{'s', "10.0.0.5", 0, "said"},
          {'s', "10.0.0.5", 0, "quiet"},
          {'s', "10.0.0.5", 1, "said"},
          {'s', "10.0.0.6", 0, "said"},
          {'t', "", 59, ""},
          {'s', "10.0.0.5", 0, "quiet"},
          {'t', "", 1, ""},
          {'s', "10.0.0.5", 0, "said"},
          {'s', "10.0.0.5", 0, "quiet"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DoorClock::time_point now{};
        DoorAdmission door(4, kPinned, [&] { return now; });
        std::vector<DoorAdmission::Ticket> tickets;
        std::map<DoorAdmission::Ticket, int> arrivals;
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            const Step& step = c.steps[i];
            SCOPED_TRACE("step " + std::to_string(i));
            if (step.what == 'a') {
                const DoorAdmission::Arrival arrival = door.Arrive(step.source);
                EXPECT_EQ(Outcome(arrival, arrivals), step.expect);
                arrivals[arrival.ticket] = static_cast<int>(tickets.size());
                tickets.push_back(arrival.ticket);
            } else if (step.what == 'p') {
                door.Proven(tickets.at(step.index));
            } else if (step.what == 'e') {
                door.Ended(tickets.at(step.index));
            } else if (step.what == 's') {
                EXPECT_EQ(door.MaySay(step.source, step.index == 0 ? "door" : "key") ? "said"
                                                                                     : "quiet",
                          std::string(step.expect));
            } else {
                now += std::chrono::seconds(step.index);
            }
        }
    }
}

} // namespace
