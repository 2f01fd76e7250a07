// Who gets a place at a door while proving itself: two per source, the last place the
// console's, the oldest stranger dropped for the console, and a refusal said once a minute.
#include "node/door_admission.h"

#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <sstream>
#include <vector>

namespace {

// Each case is a line of steps, one word each, on a door of 4 places pinned to 10.0.0.1:
//   A=OUT    a connection arrives from 10.0.0.A; OUT is the door's answer: "in", "in-N"
//            (arrival N, counted from 0, is dropped for it), "source" or "door" (full)
//   pN, eN   arrival N proves itself, or ends
//   sA.K=Y   a refusal of kind K from 10.0.0.A may be said (Y: 1) or not (0) now
//   tS       the clock moves on S seconds
TEST(DoorAdmission, PlacesPerSourceTheConsolesPlaceAndOneLinePerSourceAMinute) {
    const std::pair<const char*, const char*> cases[] = {
        {"two per source; an ended one gives its place back", "5=in 5=in 5=source 6=in e0 5=in"},
        {"the last place is kept for the pinned console", "5=in 6=in 7=in 8=door 1=in"},
        {"the console drops the oldest stranger, never its own",
         "1=in 5=in 6=in 1=in 1=in-1 1=in-2 1=door 7=door"},
        {"a proven one gives its place back and its source is the console's",
         "5=in 6=in 7=in p0 8=in 9=door 5=in 5=in-1 5=in-2"},
        {"a refusal is said once a minute for each source and kind",
         "s5.door=1 s5.door=0 s5.key=1 s6.door=1 t59 s5.door=0 t1 s5.door=1 s5.door=0"},
    };
    for (const auto& [what, steps] : cases) {
        SCOPED_TRACE(what);
        DoorClock::time_point now{};
        DoorAdmission door(4, "10.0.0.1", [&] { return now; });
        std::vector<DoorAdmission::Ticket> tickets;
        std::map<DoorAdmission::Ticket, std::size_t> arrivals;
        std::istringstream words(steps);
        for (std::string word; words >> word;) {
            SCOPED_TRACE(word);
            const std::size_t is = word.find('=');
            const std::string expected = is == std::string::npos ? "" : word.substr(is + 1);
            const std::string source =
                "10.0.0." +
                word.substr(0, word.find_first_of(".=")).substr(std::isdigit(word[0]) ? 0 : 1);
            if (std::isdigit(word[0])) {
                const DoorAdmission::Arrival arrival = door.Arrive(source);
                const char* refused[] = {"", "source", "door"};
                EXPECT_EQ(arrival.refused == DoorRefusal::none
                              ? (arrival.dropped
                                     ? "in-" + std::to_string(arrivals.at(*arrival.dropped))
                                     : std::string("in"))
                              : refused[static_cast<int>(arrival.refused)],
                          expected);
                arrivals[arrival.ticket] = tickets.size();
                tickets.push_back(arrival.ticket);
            } else if (word[0] == 'p' || word[0] == 'e') {
                const DoorAdmission::Ticket ticket = tickets.at(std::stoul(word.substr(1)));
                word[0] == 'p' ? door.Proven(ticket) : door.Ended(ticket);
            } else if (word[0] == 's') {
                const std::string kind = word.substr(word.find('.') + 1, is - word.find('.') - 1);
                EXPECT_EQ(door.MaySay(source, kind) ? "1" : "0", expected);
            } else {
                now += std::chrono::seconds(std::stoi(word.substr(1)));
            }
        }
    }
}

} // namespace
