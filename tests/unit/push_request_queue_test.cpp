// The queue between the listener and the presenter, step by step: one request per address
// until the presenter has answered it, first read first asked, and its bounds: the found PCs'
// part, and the part that addresses the console has not found share among themselves.
#include "push/push_request_queue.h"

#include <memory>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

namespace {

struct Step {
    std::string op;      // admit (a found PC), admit-unknown, add, next, answered, close
    std::string address; // for admit, admit-unknown, add, answered
    std::string result;  // admit: admitted, same, full, unknown-full; next: the address, or none
};

struct QueueCase {
    const char* what;
    std::vector<Step> steps;
    std::size_t maxWaiting = 3;        // the found PCs' part
    std::size_t maxUnknownWaiting = 2; // the part of the addresses not found
    bool productBounds = false;        // the queue as the product makes it, bounds untold
};

std::string Admission(PushAdmission admission) {
    switch (admission) {
    case PushAdmission::admitted:
        return "admitted";
    case PushAdmission::sameAddress:
        return "same";
    case PushAdmission::full:
        return "full";
    case PushAdmission::unknownFull:
        return "unknown-full";
    }
    return "?";
}

PushRequest RequestFrom(const std::string& address) {
    PushRequest request;
    std::memset(&request, 0, sizeof request);
    std::snprintf(request.peerAddress, sizeof request.peerAddress, "%s", address.c_str());
    return request;
}

// The addresses prefix + first ... prefix + last, one op each with the result given for each.
std::vector<Step> Each(const std::string& op, const std::string& prefix, int first, int last,
                       const std::string& result) {
    std::vector<Step> steps;
    for (int i = first; i <= last; ++i) {
        const std::string address = prefix + std::to_string(i);
        steps.push_back({op, op == "next" ? "" : address, op == "next" ? address : result});
    }
    return steps;
}

std::vector<Step> Join(std::initializer_list<std::vector<Step>> parts) {
    std::vector<Step> steps;
    for (const std::vector<Step>& part : parts) {
        steps.insert(steps.end(), part.begin(), part.end());
    }
    return steps;
}

// A laptop's flood: addresses L1 ... L70, none found by the console, ask at once; the first
// `admitted` of them are admitted and read, the rest refused.
std::vector<Step> Flood(int admitted) {
    return Join({Each("admit-unknown", "L", 1, admitted, "admitted"),
                 Each("admit-unknown", "L", admitted + 1, 70, "unknown-full"),
                 Each("add", "L", 1, admitted, "")});
}

TEST(PushRequestQueue, OneRequestPerAddressFirstReadFirstAskedWithinItsBound) {
    const QueueCase cases[] = {
        {"an address is held from its accept until the presenter answers",
         {{"admit", "A", "admitted"},
          {"admit", "A", "same"}, // being read
          {"add", "A", ""},
          {"admit", "A", "same"}, // waiting
          {"next", "", "A"},
          {"admit", "A", "same"}, // shown
          {"answered", "A", ""},
          {"admit", "A", "admitted"}}},
        {"the one read first is asked first, whichever was accepted first",
         {{"admit", "A", "admitted"},
          {"admit", "B", "admitted"},
          {"add", "B", ""},
          {"add", "A", ""},
          {"next", "", "B"},
          {"next", "", "A"}}},
        {"at most three wait, counting those being read, not the one shown",
         {{"admit", "A", "admitted"},
          {"add", "A", ""},
          {"admit", "B", "admitted"},
          {"add", "B", ""},
          {"admit", "C", "admitted"},
          {"admit", "D", "full"},
          {"next", "", "A"},
          {"admit", "D", "admitted"},
          {"admit", "E", "full"}}},
        {"a closed queue still hands out what waits, then nothing",
         {{"admit", "A", "admitted"},
          {"add", "A", ""},
          {"close", "", ""},
          {"next", "", "A"},
          {"next", "", "none"}}},
        {"an address not found is served like a PC while its part has room",
         {{"admit-unknown", "x", "admitted"},
          {"admit-unknown", "x", "same"},
          {"add", "x", ""},
          {"admit", "A", "admitted"},
          {"add", "A", ""},
          {"next", "", "x"},
          {"admit-unknown", "x", "same"}, // shown
          {"answered", "x", ""},
          {"admit-unknown", "x", "admitted"},
          {"add", "x", ""},
          {"next", "", "A"},
          {"next", "", "x"}}},
        {"the addresses not found share two places; one shown frees one",
         {{"admit-unknown", "x", "admitted"},
          {"add", "x", ""},
          {"admit-unknown", "y", "admitted"},
          {"admit-unknown", "z", "unknown-full"},
          {"next", "", "x"},
          {"admit-unknown", "z", "admitted"},
          {"admit-unknown", "w", "unknown-full"},
          {"admit", "A", "admitted"}}},
        {"a flood from 70 addresses not found, then a PC: admitted, and asked after those "
         "read before it",
         Join({Flood(2),
               {{"admit", "A", "admitted"}, {"add", "A", ""}},
               {{"next", "", "L1"}, {"next", "", "L2"}, {"next", "", "A"}}})},
        // The bounds the deployment guide promises ("at most 64 in all", "16 places of their
        // own"), typed here rather than taken from the queue's constants.
        {"with the product's bounds a flood from 70 addresses not found leaves all 64 places "
         "to the room's PCs",
         Join({Flood(16),
               Each("admit", "PC", 1, 64, "admitted"),
               {{"admit", "PC65", "full"}, {"admit-unknown", "L71", "unknown-full"}},
               Each("add", "PC", 1, 64, ""),
               Each("next", "L", 1, 16, ""),
               Each("next", "PC", 1, 64, "")}),
         0, 0, true},
        {"the PCs' part full leaves the other part to addresses not found",
         {{"admit", "A", "admitted"},
          {"admit", "B", "admitted"},
          {"admit", "C", "admitted"},
          {"admit", "D", "full"},
          {"admit-unknown", "x", "admitted"},
          {"add", "x", ""},
          {"next", "", "x"}}},
    };
    for (const QueueCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<PushRequestQueue> made =
            c.productBounds ? std::make_unique<PushRequestQueue>()
                            : std::make_unique<PushRequestQueue>(c.maxWaiting, c.maxUnknownWaiting);
        PushRequestQueue& queue = *made;
        // The case ends at its first unexpected result: the steps after it build on it.
        for (const Step& step : c.steps) {
            std::string got;
            if (step.op == "admit") {
                got = Admission(queue.Admit(step.address, PushSender::found));
            } else if (step.op == "admit-unknown") {
                got = Admission(queue.Admit(step.address, PushSender::unknown));
            } else if (step.op == "add") {
                queue.Add(RequestFrom(step.address));
            } else if (step.op == "next") {
                std::optional<PushRequest> next = queue.NextToAsk();
                got = next ? std::string(next->peerAddress) : "none";
            } else if (step.op == "answered") {
                queue.Answered(step.address);
            } else {
                ASSERT_EQ(step.op, "close");
                queue.Close();
            }
            if (got != step.result) {
                ADD_FAILURE() << step.op << " " << step.address << ": " << got << ", expected "
                              << step.result;
                break;
            }
        }
    }
}

} // namespace
