/*
 * Checks two things: that ActivationGuard accepts a double click only when at least 500 ticks have
 * passed since the previous one, and that the viewer's launch parameters, window title and class
 * test build or match their strings exactly.
 */
#include "console/activation_guard.h"
#include "room/viewer_texts.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

struct Click {
    std::uint32_t tick;
    bool accepted;
};

// Each call starts a fresh guard, so the cases don't share state; accepted or not, every click
// must become the last activation.
void ExpectClicks(const std::vector<Click>& clicks) {
    ActivationGuard guard;
    int n = 0;
    for (const Click& click : clicks) {
        SCOPED_TRACE("double click " + std::to_string(++n) + " at tick " +
                     std::to_string(click.tick));
        EXPECT_EQ(guard.Accept(click.tick), click.accepted);
        EXPECT_EQ(guard.LastActivation(), static_cast<std::int64_t>(click.tick));
    }
}

TEST(ActivationGuard, CountsFromTheLatestDoubleClickAcceptedOrNot) {
    // 100300 is refused 300 after 100000, and 100600 only 300 after 100300; 101200 is 600 after
    // that.
    ExpectClicks({{100000, true}, {100300, false}, {100600, false}, {101200, true}});
}

TEST(ActivationGuard, ExactlyFiveHundredMillisecondsIsEnough) {
    ExpectClicks({{10000, true}, {10499, false}, {10999, true}});
}

TEST(ActivationGuard, TheFirstDoubleClickActsUnlessTheTickIsBelowFiveHundred) {
    ExpectClicks({{500, true}});
    // A new guard counts from zero, so tick 499 is too early.
    ExpectClicks({{499, false}, {1000, true}});
}

TEST(ActivationGuard, AWrappedTickCountIgnoresOneDoubleClickThenActsAgain) {
    // At 50 the tick falls below the last one and is refused; 600 is 550 later.
    ExpectClicks({{0xFFFFFF00u, true}, {50, false}, {600, true}});
}

TEST(ViewerTexts, ParametersAreTheAddressThenTheFixedArguments) {
    EXPECT_EQ(ViewerParameters("192.168.1.23"),
              "192.168.1.23 /password fernway_417 /encoding ultra2");
    EXPECT_EQ(ViewerParameters(""), " /password fernway_417 /encoding ultra2");
    std::string longAddress(300, '9');
    // The fixed arguments add 39 characters.
    EXPECT_EQ(ViewerParameters(longAddress.c_str()).size(), 300 + 39u);
}

TEST(ViewerTexts, TitleIsTheNameAndOneSpace) {
    EXPECT_EQ(ViewerWindowTitle("PC-07"), "PC-07 ");
    EXPECT_EQ(ViewerWindowTitle(""), " ");
    EXPECT_EQ(ViewerWindowTitle("Lab\r\n"), "Lab\r\n ");
}

TEST(ViewerTexts, ViewerClassComparedWholeAndCaseSensitively) {
    const std::pair<const char*, bool> cases[] = {
        {"VNCMDI_Window", true},   {"vncmdi_window", false}, {"VNCMDI_WINDOW", false},
        {"VNCMDI_Window ", false}, {"VNCMDI_Windo", false},  {"", false},
    };
    for (const auto& [name, expected] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(IsViewerWindowClass(name), expected);
    }
}

} // namespace
