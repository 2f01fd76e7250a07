// The wall: where the tiles go, and what each PC's tile says as the list is rebuilt at every
// rescan and connections come and go.
#include "wall/wall_layout.h"
#include "wall/wall_tiles.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace {

bool Overlap(const WallRect& a, const WallRect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height &&
           b.y < a.y + a.height;
}

WallRect Tile(const WallLayout& layout, int index) {
    const WallRect picture = WallPicture(layout, index);
    return {picture.x, picture.y, picture.width, picture.height + kWallNameHeight};
}

TEST(WallLayout, EveryTileFitsTheAreaInTheListsOrderWithoutOverlapAndAsLargeAsUseful) {
    const struct {
        WallRect area;
        int count;
        int atLeast; // the picture's width is at least this: the console's screens and room sizes
    } cases[] = {
        {{170, 80, 1110, 720}, 1, 400}, // a 1280 x 800 console: one PC, as wide as is useful
        {{170, 80, 1110, 720}, 3, 300},
        {{170, 80, 1750, 1000}, 30, 200}, // a 1920 x 1080 console and a full room
        {{170, 80, 854, 688}, 30, 100},   // 1024 x 768
        {{0, 0, 1110, 100}, 12, 50},      // a wide, low area: one row
        {{0, 0, 200, 900}, 5, 150},       // a tall, narrow one: one column
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.area.width) + "x" + std::to_string(c.area.height) + ", " +
                     std::to_string(c.count) + " PCs");
        const WallLayout layout = LayOutWall(c.area, c.count);
        EXPECT_GE(layout.pictureWidth, c.atLeast);
        EXPECT_LE(layout.pictureWidth, kWallLargestPicture);
        EXPECT_EQ(layout.pictureHeight, layout.pictureWidth * 10 / 16);
        for (int i = 0; i < c.count; ++i) {
            const WallRect tile = Tile(layout, i);
            EXPECT_GE(tile.x, c.area.x) << i;
            EXPECT_GE(tile.y, c.area.y) << i;
            EXPECT_LE(tile.x + tile.width, c.area.x + c.area.width) << i;
            EXPECT_LE(tile.y + tile.height, c.area.y + c.area.height) << i;
            if (i > 0) { // row by row, left to right
                const WallRect before = Tile(layout, i - 1);
                EXPECT_TRUE(tile.y > before.y || (tile.y == before.y && tile.x > before.x)) << i;
            }
            for (int j = 0; j < i; ++j) {
                EXPECT_FALSE(Overlap(tile, Tile(layout, j))) << i << " and " << j;
            }
            const int x = tile.x + tile.width / 2, y = tile.y + tile.height / 2;
            EXPECT_EQ(WallTileAt(layout, x, y), i);
        }
        EXPECT_EQ(WallTileAt(layout, c.area.x + kWallGap / 2, c.area.y + kWallGap / 2), -1)
            << "the gap is no tile's";
    }
}

TEST(WallLayout, NothingIsPlacedWithoutPCsOrRoom) {
    EXPECT_EQ(LayOutWall({0, 0, 1110, 720}, 0).pictureWidth, 0);
    EXPECT_EQ(LayOutWall({0, 0, 0, 720}, 3).pictureWidth, 0);
    EXPECT_EQ(LayOutWall({0, 0, 30, 30}, 3).pictureWidth, 0);
    EXPECT_EQ(WallTileAt(LayOutWall({0, 0, 30, 30}, 3), 15, 15), -1);
    EXPECT_EQ(WallPicture(LayOutWall({0, 0, 1110, 720}, 3), 3).width, 0) << "no fourth tile";
}

std::vector<std::string> Addresses(const WallTiles& tiles) {
    std::vector<std::string> addresses;
    for (const WallTile& tile : tiles.Tiles()) {
        addresses.push_back(tile.address + " " + tile.name);
    }
    return addresses;
}

using Strings = std::vector<std::string>;

TEST(WallTiles, APCThatStaysListedThroughARescanKeepsItsTileAndConnection) {
    WallTiles tiles;
    WallTiles::Changes changes = tiles.Follow({{"127.0.0.7", "PC 7"}, {"127.0.0.8", "PC 8"}});
    EXPECT_EQ(changes.connect, Strings({"127.0.0.7", "127.0.0.8"}));
    EXPECT_TRUE(changes.disconnect.empty());
    tiles.Shown("127.0.0.8");

    // The list cleared and filled again: the same PCs, one renamed, in another order, with
    // one listed twice. Nothing reconnects; the wall follows the list's order and names.
    changes = tiles.Follow({{"127.0.0.8", "PC eight"}, {"127.0.0.7", "PC 7"}, {"127.0.0.8", "x"}});
    EXPECT_TRUE(changes.connect.empty());
    EXPECT_TRUE(changes.disconnect.empty());
    EXPECT_EQ(Addresses(tiles), Strings({"127.0.0.8 PC eight", "127.0.0.7 PC 7"}));
    EXPECT_EQ(tiles.Tiles()[0].look, TileLook::showing);

    // A rescan that found one gone and another new.
    changes = tiles.Follow({{"127.0.0.9", "PC 9"}, {"127.0.0.8", "PC eight"}});
    EXPECT_EQ(changes.connect, Strings({"127.0.0.9"}));
    EXPECT_EQ(changes.disconnect, Strings({"127.0.0.7"}));
    EXPECT_EQ(tiles.Tiles()[1].look, TileLook::showing);

    changes = tiles.Follow({});
    EXPECT_EQ(changes.disconnect, Strings({"127.0.0.9", "127.0.0.8"}));
    EXPECT_TRUE(tiles.Tiles().empty());
}

TEST(WallTiles, APCWithoutAPictureSaysWhyAndIsTriedAgainFiveSecondsLater) {
    using O = ConnectionOutcome;
    const struct {
        O outcome;
        const char* why;
    } cases[] = {
        {O::refused, "no screen server"},
        {O::unreachable, "not answering"},
        {O::lost, "not answering"},
        {O::wrongPassword, "refused"},
        {O::pcKeyChanged, "this PC's key changed"},
        {O::tooLarge, "screen not made small"},
        {O::noConsoleKey, "cannot read the room's key"},
        {O::tooSlow, "too slow"},
        {O::unsteady, "screen size keeps changing"},
    };
    const auto start = WallTiles::Clock::now();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        WallTiles tiles;
        tiles.Follow({{"127.0.0.7", "PC 7"}, {"127.0.0.8", "PC 8"}});
        tiles.Shown("127.0.0.7");
        tiles.Ended("127.0.0.7", c.outcome, start);
        EXPECT_EQ(tiles.Tiles()[0].look, TileLook::missing);
        EXPECT_EQ(tiles.Tiles()[0].why, c.why);
        EXPECT_TRUE(tiles.DueAgain(start + std::chrono::milliseconds(4999)).empty());
        EXPECT_EQ(tiles.DueAgain(start + std::chrono::seconds(5)), Strings({"127.0.0.7"}));
        EXPECT_EQ(tiles.Tiles()[0].look, TileLook::waiting);
        EXPECT_TRUE(tiles.DueAgain(start + std::chrono::seconds(60)).empty()) << "once";
    }
}

// A trial room's screen server takes the console's key only once its agent has kept it, which
// the console's proof does beside the wall: the first refusal is tried again after a second,
// unseen; only a refusal that stays is shown, and a picture in between starts the count again.
TEST(WallTiles, AKeyRefusedIsShownOnlyWhenItStays) {
    const auto start = WallTiles::Clock::now();
    const auto at = [&](int ms) { return start + std::chrono::milliseconds(ms); };
    WallTiles tiles;
    tiles.Follow({{"127.0.0.7", "PC 7"}});
    const WallTile& tile = tiles.Tiles()[0];
    const struct {
        int ms;
        bool shown, refused; // the connection: showed the screen, or refused the key
        TileLook look;
        const char* why;
        std::vector<std::string> due; // at ms, then at ms + 500
    } steps[] = {
        {0, false, true, TileLook::waiting, "", {}},
        {1000, false, false, TileLook::waiting, "", {"127.0.0.7"}},
        {1100, false, true, TileLook::missing, "trusts another console", {}},
        {6100, false, false, TileLook::waiting, "trusts another console", {"127.0.0.7"}},
        {6200, true, false, TileLook::showing, "", {}},
        {9000, false, true, TileLook::waiting, "", {}},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.ms);
        if (step.shown) {
            tiles.Shown("127.0.0.7");
        }
        if (step.refused) {
            tiles.Ended("127.0.0.7", ConnectionOutcome::keyRefused, at(step.ms));
        }
        EXPECT_EQ(tiles.DueAgain(at(step.ms)), step.due);
        EXPECT_TRUE(tiles.DueAgain(at(step.ms + 500)).empty()) << "tried twice";
        EXPECT_EQ(tile.look, step.look);
        EXPECT_EQ(tile.why, step.why);
    }
}

TEST(WallTiles, OnlyThePCsAskingNowAreMarked) {
    WallTiles tiles;
    tiles.Follow({{"127.0.0.7", "PC 7"}, {"127.0.0.8", "PC 8"}, {"127.0.0.9", "PC 9"}});
    tiles.MarkAsking({"127.0.0.8", "127.0.0.66"});
    EXPECT_FALSE(tiles.Tiles()[0].asking);
    EXPECT_TRUE(tiles.Tiles()[1].asking);
    tiles.MarkAsking({});
    EXPECT_FALSE(tiles.Tiles()[1].asking) << "answered";
}

// A command goes to the PCs that can take it: the selected ones or all, never one whose server
// never reported (it can be watched, not locked), nor one whose connection ended since.
TEST(WallTiles, CommandsGoToTheSelectedOrAllThatCanTakeThem) {
    WallTiles tiles;
    tiles.Follow({{"127.0.0.7", "PC 7"},
                  {"127.0.0.8", "Linux 8"},
                  {"127.0.0.9", "PC 9"},
                  {"127.0.0.10", "PC 10"}});
    for (const char* address : {"127.0.0.7", "127.0.0.8", "127.0.0.9", "127.0.0.10"}) {
        tiles.Shown(address);
        tiles.Pictured(address);
    }
    EXPECT_TRUE(tiles.Reported("127.0.0.7", {}));
    EXPECT_TRUE(tiles.Reported("127.0.0.9", {}));
    EXPECT_TRUE(tiles.Reported("127.0.0.10", {}));
    EXPECT_FALSE(tiles.Reported("127.0.0.66", {})) << "not on the wall";
    tiles.Ended("127.0.0.10", ConnectionOutcome::lost, WallTiles::Clock::now());
    struct Step {
        const char* what;
        std::function<void()> act;
        std::vector<std::string> selected;
        int count;
    };
    const Step steps[] = {
        {"nothing selected", [] {}, {}, 0},
        {"a click", [&] { tiles.Select("127.0.0.9", false); }, {"127.0.0.9"}, 1},
        {"another click", [&] { tiles.Select("127.0.0.7", false); }, {"127.0.0.7"}, 1},
        {"Ctrl adds", [&] { tiles.Select("127.0.0.9", true); }, {"127.0.0.7", "127.0.0.9"}, 2},
        {"Ctrl adds a watch-only PC",
         [&] { tiles.Select("127.0.0.8", true); },
         {"127.0.0.7", "127.0.0.9"},
         3},
        {"Ctrl takes out", [&] { tiles.Select("127.0.0.7", true); }, {"127.0.0.9"}, 2},
        {"all", [&] { tiles.SelectAll(); }, {"127.0.0.7", "127.0.0.9"}, 4},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        EXPECT_EQ(tiles.Targets(WallTargets::selected), step.selected);
        EXPECT_EQ(tiles.SelectedCount(), step.count);
        EXPECT_EQ(tiles.Targets(WallTargets::all), Strings({"127.0.0.7", "127.0.0.9"}));
    }
}

// A show goes to the chosen PCs whose servers take it (not one of an older build, nor one that
// cannot make its windows, nor a watch-only one), never to the PC that is shown, and to a PC
// that joins the wall during a show to all.
TEST(WallTiles, AShowGoesToTheChosenPCsThatTakeIt) {
    ScreenState takes;
    takes.takesShows = true;
    ScreenState cannot = takes;
    cannot.cannotShow = true;
    WallTiles tiles;
    auto list = [&](std::vector<ListedPc> listed) {
        tiles.Follow(listed);
        for (const ListedPc& pc : listed) {
            tiles.Shown(pc.address);
            tiles.Pictured(pc.address);
        }
        tiles.Reported("127.0.0.7", takes);
        tiles.Reported("127.0.0.8", {}); // a server of an older build
        tiles.Reported("127.0.0.9", takes);
        tiles.Reported("127.0.0.10", cannot);
        tiles.Reported("127.0.0.11", takes);
    };
    const std::vector<ListedPc> four = {{"127.0.0.7", "PC 7"},
                                        {"127.0.0.8", "PC 8"},
                                        {"127.0.0.9", "PC 9"},
                                        {"127.0.0.10", "PC 10"}};
    list(four);
    struct Step {
        const char* what;
        std::function<void()> act;
        std::vector<std::string> targets;
    };
    const Step steps[] = {
        {"to all", [&] { tiles.StartShow(WallTargets::all, ""); }, {"127.0.0.7", "127.0.0.9"}},
        {"a PC joins",
         [&] {
             std::vector<ListedPc> five = four;
             five.push_back({"127.0.0.11", "PC 11"});
             list(five);
         },
         {"127.0.0.7", "127.0.0.9", "127.0.0.11"}},
        {"PC 9 shown",
         [&] { tiles.StartShow(WallTargets::all, "127.0.0.9"); },
         {"127.0.0.7", "127.0.0.11"}},
        {"to the selected",
         [&] {
             tiles.Select("127.0.0.9", false);
             tiles.Select("127.0.0.8", true);
             tiles.StartShow(WallTargets::selected, "");
         },
         {"127.0.0.9"}},
        {"a PC joins a show to some",
         [&] {
             list(four);
             std::vector<ListedPc> five = four;
             five.push_back({"127.0.0.11", "PC 11"});
             list(five);
         },
         {"127.0.0.9"}},
        {"the end", [&] { tiles.EndShow(); }, {}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        EXPECT_EQ(tiles.ShowTargets(), step.targets);
    }
}

TEST(WallCaption, SaysWhatThePresenterShouldKnowBeneathTheName) {
    struct Case {
        TileLook look;
        bool pictured;
        std::optional<ScreenState> state;
        const char* caption;
        const char* proof = "";
        bool chosen = false; // for the show on now
        bool source = false; // the PC shown to the room
    };
    ScreenState takes;
    takes.takesShows = true;
    ScreenState showing = takes;
    showing.showing = true;
    ScreenState over = showing;
    over.showingOverConnection = true;
    ScreenState cannot = takes;
    cannot.cannotShow = true;
    const Case cases[] = {
        {TileLook::showing, true, ScreenState{true, true},
         "PC 7 (locked, message open, trial room: trusts the first console)",
         "trial room: trusts the first console"},
        {TileLook::missing, false, std::nullopt, "PC 7 (not proven yet)", "not proven yet"},
        {TileLook::missing, false, std::nullopt, "PC 7", "trusts another console"}, // its why
        {TileLook::showing, true, ScreenState{}, "PC 7"},
        {TileLook::showing, true, ScreenState{true, false}, "PC 7 (locked)"},
        {TileLook::showing, true, ScreenState{false, true}, "PC 7 (message open)"},
        {TileLook::showing, true, ScreenState{true, true}, "PC 7 (locked, message open)"},
        {TileLook::showing, true, ScreenState{true, false, true},
         "PC 7 (locked: the student switched desktops)"},
        {TileLook::showing, true, std::nullopt, "PC 7 (watch only: cannot be locked)"},
        {TileLook::showing, false, std::nullopt, "PC 7"}, // its report is still on its way
        {TileLook::missing, true, ScreenState{true, false}, "PC 7"}, // the why says it all
        {TileLook::waiting, false, std::nullopt, "PC 7"},
        {TileLook::showing, true, showing, "PC 7 (showing)", "", true},
        {TileLook::showing, true, over, "PC 7 (showing over its connection)", "", true},
        {TileLook::showing, true, takes, "PC 7", "", true},    // its show is on its way
        {TileLook::showing, true, showing, "PC 7", "", false}, // not chosen: another show's
        {TileLook::showing, true, ScreenState{}, "PC 7 (cannot show)", "", true}, // older build
        {TileLook::showing, true, cannot, "PC 7 (cannot show)", "", true},
        {TileLook::showing, true, std::nullopt, "PC 7 (watch only: cannot be locked, cannot show)",
         "", true},
        {TileLook::missing, true, std::nullopt, "PC 7", "", true}, // the why says it all
        {TileLook::showing, true, takes, "PC 7 (shown to the room)", "", false, true},
    };
    for (const Case& c : cases) {
        WallTile tile;
        tile.name = "PC 7";
        tile.look = c.look;
        tile.pictured = c.pictured;
        tile.state = c.state;
        tile.proof = c.proof;
        tile.showChosen = c.chosen;
        tile.showSource = c.source;
        tile.why = tile.look == TileLook::missing ? "trusts another console" : "";
        EXPECT_EQ(WallCaption(tile), c.caption);
    }
}

// A known PC that stops answering stays as a tile "off" (never connected), "waking" once woken
// until the search lists it again, or "did not wake" when two minutes pass first.
TEST(WallTiles, AKnownPcNotAnsweringIsOffThenWakingUntilListedOrTwoMinutesPass) {
    const std::vector<ListedPc> pc7{{"10.0.0.7", "PC 7"}}, none;
    const struct {
        char step; // Listed, Known only, Woken, Ticked, Noted (at second s), Gone
        int s;
        const char* caption; // empty: no tile
        bool connect, disconnect, asleep;
    } steps[] = {
        {'L', 0, "PC 7", true, false, false},
        {'K', 0, "PC 7 (off)", false, true, true},
        {'W', 0, "PC 7 (waking)", false, false, true},
        {'K', 0, "PC 7 (waking)", false, false, true},
        {'T', 119, "PC 7 (waking)", false, false, true},
        {'T', 120, "PC 7 (did not wake)", false, false, true},
        {'L', 0, "PC 7", true, false, false},
        {'T', 3600, "PC 7", false, false, false}, // a woken PC stays on
        {'N', 0, "PC 7 (shut down sent)", false, false, false},
        {'T', 15, "PC 7", false, false, false},
        {'G', 0, "", false, true, false}, // neither listed nor known
    };
    WallTiles tiles;
    for (const auto& s : steps) {
        SCOPED_TRACE(&s - steps);
        const WallTiles::Clock::time_point at{std::chrono::seconds(s.s)};
        WallTiles::Changes changes;
        if (s.step == 'L' || s.step == 'K' || s.step == 'G') {
            changes = tiles.Follow(s.step == 'L' ? pc7 : none, s.step == 'G' ? none : pc7);
        } else if (s.step == 'W') {
            tiles.WakeSent({"10.0.0.7", "10.0.0.8"}, at);
        } else {
            s.step == 'T' ? void(tiles.Tick(at))
                          : void(tiles.Noted("10.0.0.7", "shut down sent", at));
        }
        EXPECT_EQ(changes.connect.size(), s.connect ? 1u : 0u);
        EXPECT_EQ(changes.disconnect.size(), s.disconnect ? 1u : 0u);
        EXPECT_EQ(tiles.Asleep(WallTargets::all).size(), s.asleep ? 1u : 0u);
        EXPECT_EQ(tiles.Listed(WallTargets::all).size(), *s.caption && !s.asleep ? 1u : 0u);
        const int index = tiles.IndexOf("10.0.0.7");
        EXPECT_EQ(index >= 0 ? WallCaption(tiles.Tiles()[index]) : "", s.caption);
    }
}

} // namespace
