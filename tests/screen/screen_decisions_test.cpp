// The screen server's decisions: what changed on the screen, how often it is read, the command
// line, which keys make Ctrl+Alt+Del, and whether the policy lets the service raise it.
#include "screen/change_finder.h"
#include "screen/ctrl_alt_del_filter.h"
#include "screen/lock_keeper.h"
#include "screen/lock_record.h"
#include "screen/poll_pace.h"
#include "screen/screen_options.h"
#include "screen/software_sas_policy.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

// The cases pin the wait as doubling for every ten quiet reads and stopping at eight times the
// interval: 9 quiet reads keep 50 ms, 10 give 100, 20 give 200, and 30 or a million both give 400.
// A negative count waits like zero.
TEST(PollWait, AStillScreenIsReadLessOftenUpToEightTimesTheInterval) {
    using std::chrono::milliseconds;
    const std::pair<int, int> cases[] = {{-1, 50},  {0, 50},   {9, 50},   {10, 100},
                                         {19, 100}, {20, 200}, {30, 400}, {1000000, 400}};
    for (auto [quietReads, expected] : cases) {
        SCOPED_TRACE(quietReads);
        EXPECT_EQ(PollWait(milliseconds(50), quietReads), milliseconds(expected));
    }
}

// One case for either change-finder test: the pixels to flip and the rects expected, in order. The
// cases show each rect as x, y, width, height; pixel (69, 39) gives {64, 32, 6, 8}.
struct ChangeCase {
    const char* what;
    std::vector<std::pair<int, int>> changedPixels;
    std::vector<ChangedRect> rects;
};

// A frame with the given pixels changed.
std::vector<std::uint32_t> Changed(std::vector<std::uint32_t> frame, int width,
                                   const std::vector<std::pair<int, int>>& pixels) {
    // XOR with 1 flips the lowest bit, so a listed pixel always differs from its before value. A
    // pixel listed twice would flip back and show no change.
    for (auto [x, y] : pixels) {
        frame[y * width + x] ^= 1;
    }
    return frame;
}

// Tiles are 32 by 32, clipped at the right and bottom edges. Changed tiles that touch in one tile
// row merge into one rect, and a tile left unchanged between them splits them. Rects come out top
// row first whatever order the pixels were changed in: the last case lists (5, 35) before (40, 2)
// and still expects the y 0 rect first.
TEST(ChangeFinder, GivesTheChangedTilesRunsMerged) {
    constexpr int kWidth = 70; // tiles at x 0, 32 and 64 (6 wide); rows at y 0 and 32 (8 high)
    constexpr int kHeight = 40;
    const ChangeCase cases[] = {
        {"nothing changed", {}, {}},
        {"the first pixel", {{0, 0}}, {{0, 0, 32, 32}}},
        {"the last pixel, in the cut corner tile", {{69, 39}}, {{64, 32, 6, 8}}},
        {"a tile's last pixel", {{31, 31}}, {{0, 0, 32, 32}}},
        {"two neighbours in a row", {{1, 1}, {33, 1}}, {{0, 0, 64, 32}}},
        {"a gap between", {{1, 1}, {65, 1}}, {{0, 0, 32, 32}, {64, 0, 6, 32}}},
        {"two rows of tiles", {{5, 35}, {40, 2}}, {{32, 0, 32, 32}, {0, 32, 32, 8}}},
    };
    for (const ChangeCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Every pixel starts equal, so only the flipped pixels count as changes.
        std::vector<std::uint32_t> before(kWidth * kHeight, 0x123456);
        std::vector<std::uint32_t> after = Changed(before, kWidth, c.changedPixels);
        EXPECT_EQ(FindChangedRects(before.data(), after.data(), kWidth, kHeight), c.rects);
    }
    // A 0 by 0 frame gives no rects. A real pixel's address is passed so that neither pointer is
    // null.
    std::uint32_t pixel = 0;
    EXPECT_TRUE(FindChangedRects(&pixel, &pixel, 0, 0).empty());
}

// Only one sample row in each 32-high band is compared. When it differs, that band and the bands
// above and below it are returned, from the first to the last changed tile column. A change on any
// other row is not found on this look.
TEST(ChangeFinder, ReadsWholeOnlyAroundTheSampleRowsThatChanged) {
    constexpr int kWidth = 70;   // tiles at x 0, 32 and 64 (6 wide)
    constexpr int kHeight = 100; // bands at y 0, 32, 64 and 96 (4 high)
    // The row within each band that is sampled on this look, so rows 2, 34, 66 and 98 are the rows
    // compared here. That is why (3, 3) finds nothing and (40, 34) finds band 1.
    constexpr int kSampleRow = 2;
    const ChangeCase cases[] = {
        {"nothing changed", {}, {}},
        {"a change off the sample rows is left to a later look", {{3, 3}}, {}},
        {"the first band: it and the one below", {{3, 2}}, {{0, 0, 32, 32}, {0, 32, 32, 32}}},
        {"a middle band: the bands above and below too",
         {{40, 34}},
         {{32, 0, 32, 32}, {32, 32, 32, 32}, {32, 64, 32, 32}}},
        {"the first to the last changed column",
         {{1, 2}, {69, 2}},
         {{0, 0, 70, 32}, {0, 32, 70, 32}}},
        {"the short last band", {{69, 98}}, {{64, 64, 6, 32}, {64, 96, 6, 4}}},
    };
    for (const ChangeCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::uint32_t> before(kWidth * kHeight, 0x123456);
        std::vector<std::uint32_t> after = Changed(before, kWidth, c.changedPixels);
        EXPECT_EQ(
            AreasAroundChangedSamples(before.data(), after.data(), kWidth, kHeight, kSampleRow),
            c.rects);
    }
    // Which row of a band a given look samples. The pairs listed match the look's low five bits
    // reversed: look 3 is 00011 and gives 11000, row 24. Look 32 starts over at row 0, so
    // successive looks spread over all 32 rows.
    const std::pair<int, int> rows[] = {{0, 0}, {1, 16},  {2, 8}, {3, 24},
                                        {4, 4}, {31, 31}, {32, 0}};
    for (auto [look, row] : rows) {
        EXPECT_EQ(SampleRowInBand(look), row) << "look " << look;
    }
}

// The port, event and help flag are checked only when no error is expected.
struct OptionsCase {
    std::vector<std::string> words;
    std::uint16_t port;
    std::uint32_t event;
    bool help;
    bool error;
};

// The cases fix these rules: the defaults are port 5900 and event 0, a port must be 1 to 65535,
// and an event must be 1 to 4294967295. Both take plain decimal only, with no sign, hex or
// letters. --address takes a numeric address and refuses a name. An option missing its value, a
// value that is itself an option, a bare value or an unknown option is refused.
TEST(ScreenOptions, TakesAPortAndTheLaunchersEventAndRefusesAnythingElse) {
    const OptionsCase cases[] = {
        {{}, 5900, 0, false, false},
        {{"--port", "5901"}, 5901, 0, false, false},
        {{"--port", "65535"}, 65535, 0, false, false},
        {{"--help"}, 5900, 0, true, false},
        {{"/?"}, 5900, 0, true, false},
        {{"--sas-event", "708"}, 5900, 708, false, false},
        {{"--port", "5902", "--sas-event", "4294967295"}, 5902, 4294967295u, false, false},
        {{"--port"}, 5900, 0, false, true},
        {{"--port", "0"}, 5900, 0, false, true},
        {{"--port", "65536"}, 5900, 0, false, true},
        {{"--port", "59o1"}, 5900, 0, false, true},
        {{"--port", "-1"}, 5900, 0, false, true},
        {{"5901"}, 5900, 0, false, true},
        {{"--bind", "10.0.0.1"}, 5900, 0, false, true},
        {{"--address", "127.0.0.7", "--show-no-multicast"}, 5900, 0, false, false},
        {{"--address"}, 5900, 0, false, true},
        {{"--address", "pc7.school"}, 5900, 0, false, true},
        {{"--sas-event"}, 5900, 0, false, true},
        {{"--sas-event", "0"}, 5900, 0, false, true},
        {{"--sas-event", "4294967296"}, 5900, 0, false, true},
        {{"--sas-event", "99999999999999999999"}, 5900, 0, false, true},
        {{"--sas-event", "0x2c4"}, 5900, 0, false, true},
        {{"--sas-event", "-4"}, 5900, 0, false, true},
        {{"--sas-event", "--port"}, 5900, 0, false, true},
    };
    for (const OptionsCase& c : cases) {
        // The words joined with spaces label any failure with the command line that caused it.
        std::string joined;
        for (const std::string& word : c.words) {
            joined += word + " ";
        }
        SCOPED_TRACE(joined);
        std::string error;
        ScreenOptions options = ParseScreenOptions(c.words, error);
        // A refusal shows only as a non-empty error string, so that string is what is compared
        // with the expected error flag.
        EXPECT_EQ(!error.empty(), c.error) << error;
        if (!c.error) {
            EXPECT_EQ(options.port, c.port);
            EXPECT_EQ(options.secureAttentionEvent, c.event);
            EXPECT_EQ(options.help, c.help);
        }
    }
}

// Keysyms from X11's keysymdef.h.
constexpr std::uint32_t kCtrlL = 0xffe3, kCtrlR = 0xffe4, kAltL = 0xffe9, kAltR = 0xffea,
                        kShiftL = 0xffe1, kDel = 0xffff, kKpDel = 0xff9f, kLetterA = 0x61,
                        kSuperL = 0xffeb;

struct Key {
    std::uint32_t keysym;
    bool down;
};

// What the filter makes of a sequence: each key passed on as "ffe3 down", and "SAS" where the
// sequence is asked for.
std::vector<std::string> Filtered(const std::vector<Key>& keys) {
    // A fresh filter for each sequence, so keys held in one case cannot carry into the next.
    CtrlAltDelFilter filter;
    std::vector<std::string> out;
    for (const Key& key : keys) {
        // Each key yields a list of key events to pass on, which may be empty, and a flag asking
        // for the sequence.
        KeyDecision decision = filter.Take(key.keysym, key.down);
        for (const KeyPass& pass : decision.pass) {
            std::ostringstream line;
            // Printed in hex with no 0x prefix, so 0xffe3 reads "ffe3", as in the expected lines.
            line << std::hex << pass.keysym << (pass.down ? " down" : " up");
            out.push_back(line.str());
        }
        // "SAS" goes after the key events passed for the same key, which is why the expected lines
        // show the releases before it.
        if (decision.secureAttention) {
            out.push_back("SAS");
        }
    }
    return out;
}

struct FilterCase {
    const char* what;
    std::vector<Key> keys;
    std::vector<std::string> passed;
};

// Delete going down while a Ctrl and an Alt are both down is never passed on. Instead, the Alt and
// then the Ctrl already passed are released, whichever was pressed first, and the sequence is
// asked for. After that, the real releases of Delete, Alt and Ctrl are swallowed. Keys outside the
// sequence, such as Shift, pass untouched. A Ctrl pressed again is passed on along with its
// release. Delete pressed before the modifiers, keypad Delete, the Windows key and releases of
// keys never pressed all pass as they came.
TEST(CtrlAltDelFilter, DeleteWhileACtrlAndAnAltAreHeldAsksForTheSequenceInstead) {
    const FilterCase cases[] = {
        {"the viewer's menu command: the Ctrl and Alt passed on are let go first",
         {{kCtrlL, true},
          {kAltL, true},
          {kDel, true},
          {kDel, false},
          {kAltL, false},
          {kCtrlL, false}},
         {"ffe3 down", "ffe9 down", "ffe9 up", "ffe3 up", "SAS"}},
        {"the right-hand keys, Alt first",
         {{kAltR, true},
          {kCtrlR, true},
          {kDel, true},
          {kDel, false},
          {kCtrlR, false},
          {kAltR, false}},
         {"ffea down", "ffe4 down", "ffea up", "ffe4 up", "SAS"}},
        {"a left Ctrl with the right Alt (AltGr)",
         {{kCtrlL, true}, {kAltR, true}, {kDel, true}},
         {"ffe3 down", "ffea down", "ffea up", "ffe3 up", "SAS"}},
        {"Shift held as well stays held: it is not part of the sequence",
         {{kShiftL, true},
          {kCtrlL, true},
          {kAltL, true},
          {kDel, true},
          {kDel, false},
          {kAltL, false},
          {kCtrlL, false},
          {kShiftL, false}},
         {"ffe1 down", "ffe3 down", "ffe9 down", "ffe9 up", "ffe3 up", "SAS", "ffe1 up"}},
        {"Delete held: its repeats ask nothing more and pass nothing",
         {{kCtrlL, true},
          {kAltL, true},
          {kDel, true},
          {kDel, true},
          {kDel, true},
          {kDel, false},
          {kAltL, false},
          {kCtrlL, false}},
         {"ffe3 down", "ffe9 down", "ffe9 up", "ffe3 up", "SAS"}},
        {"Delete pressed again while Ctrl and Alt stay held asks again",
         {{kCtrlL, true},
          {kAltL, true},
          {kDel, true},
          {kDel, false},
          {kDel, true},
          {kDel, false},
          {kAltL, false},
          {kCtrlL, false}},
         {"ffe3 down", "ffe9 down", "ffe9 up", "ffe3 up", "SAS", "SAS"}},
        {"a Ctrl pressed again after the sequence is passed on, and so is its release",
         {{kCtrlL, true},
          {kAltL, true},
          {kDel, true},
          {kCtrlL, true},
          {kDel, false},
          {kAltL, false},
          {kCtrlL, false}},
         {"ffe3 down", "ffe9 down", "ffe9 up", "ffe3 up", "SAS", "ffe3 down", "ffe3 up"}},
        {"Delete alone", {{kDel, true}, {kDel, false}}, {"ffff down", "ffff up"}},
        {"Ctrl+Delete, no Alt",
         {{kCtrlL, true}, {kDel, true}, {kDel, false}, {kCtrlL, false}},
         {"ffe3 down", "ffff down", "ffff up", "ffe3 up"}},
        {"Alt+Delete, no Ctrl",
         {{kAltR, true}, {kDel, true}, {kDel, false}, {kAltR, false}},
         {"ffea down", "ffff down", "ffff up", "ffea up"}},
        {"Ctrl and Alt let go before the Delete",
         {{kCtrlL, true}, {kAltL, true}, {kAltL, false}, {kCtrlL, false}, {kDel, true}},
         {"ffe3 down", "ffe9 down", "ffe9 up", "ffe3 up", "ffff down"}},
        {"Delete first, then Ctrl and Alt: no sequence, and the Delete is released",
         {{kDel, true}, {kCtrlL, true}, {kAltL, true}, {kDel, false}},
         {"ffff down", "ffe3 down", "ffe9 down", "ffff up"}},
        {"the pad's Delete and the Windows key are other keys",
         {{kCtrlL, true}, {kAltL, true}, {kKpDel, true}, {kSuperL, true}},
         {"ffe3 down", "ffe9 down", "ff9f down", "ffeb down"}},
        {"other keys with Ctrl and Alt pass",
         {{kCtrlL, true}, {kAltL, true}, {kLetterA, true}, {kLetterA, false}},
         {"ffe3 down", "ffe9 down", "61 down", "61 up"}},
        {"a release of a key never pressed passes as it came",
         {{kAltL, false}, {kDel, false}},
         {"ffe9 up", "ffff up"}},
    };
    for (const FilterCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Filtered(c.keys), c.passed);
    }
}

// Only values 1 and 3 give an empty refusal. Every other value, and an unset policy, gives a text
// naming the registry value and why it refuses. 0xffffffff shows that the value is written in
// decimal.
TEST(SoftwareSasPolicy, OnlyServicesOrServicesAndEaseOfAccessLetTheServiceRaiseTheSequence) {
    // The policy's values: 0 none, 1 services, 2 Ease of Access applications, 3 both.
    const struct {
        // std::nullopt stands for a policy value that is not set at all.
        std::optional<std::uint32_t> policy;
        const char* says; // nullptr: no refusal
    } cases[] = {
        {1, nullptr},
        {3, nullptr},
        {std::nullopt, " is not set, so Windows lets no service raise it"},
        {0, " is 0, which does not let services raise it"},
        {2, " is 2, which does not let services raise it"},
        {4, " is 4, which does not let services raise it"},
        {0xffffffffu, " is 4294967295, which does not let services raise it"},
    };
    const std::string where = "HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Policies\\"
                              "System\\SoftwareSASGeneration";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.policy ? std::to_string(*c.policy) : "not set");
        const std::string refusal = SoftwareSasRefusal(c.policy);
        if (c.says == nullptr) {
            EXPECT_EQ(refusal, "");
        } else {
            // find rather than equality, so the refusal may carry more text. Only the path
            // followed by the reason is fixed.
            EXPECT_NE(refusal.find(where + c.says), std::string::npos) << refusal;
        }
    }
}

// A lock ends by itself once no console has been connected for five minutes, counted from the
// lock, from the last turn a console was connected, or from a restart that carried it over.
TEST(LockKeeper, ALockEndsFiveMinutesAfterTheLastConsoleAndOnlyOnce) {
    using namespace std::chrono_literals;
    // A default time point; only the offsets from it matter.
    const LockKeeper::Clock::time_point t0{};
    struct Case {
        const char* what;
        std::optional<std::string> carried;
        bool lockAt0;
        std::optional<std::chrono::seconds> watchedAt;
        std::chrono::seconds checkedAt;
        bool ends;
    };
    // The cases show a lock ending at exactly five minutes, 300 s, but not at 299 s. A console
    // connected at 60 s moves that end to 360 s. A carried lock counts from the keeper's
    // construction at t0. With no lock at all, nothing ends even after an hour.
    const Case cases[] = {
        {"locked, never watched, just short", std::nullopt, true, std::nullopt, 299s, false},
        {"locked, never watched, five minutes", std::nullopt, true, std::nullopt, 300s, true},
        {"watched a minute in", std::nullopt, true, 60s, 359s, false},
        {"watched a minute in, five minutes on", std::nullopt, true, 60s, 360s, true},
        {"carried over a restart", std::string("x"), false, std::nullopt, 300s, true},
        {"carried, just short", std::string("x"), false, std::nullopt, 299s, false},
        {"never locked", std::nullopt, false, std::nullopt, 3600s, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The keeper takes the lock text carried over a restart, if any, and the time it started.
        LockKeeper keeper(c.carried, t0);
        if (c.lockAt0) {
            keeper.Lock("Eyes to the front", t0);
        }
        if (c.watchedAt) {
            keeper.ConsoleConnected(t0 + *c.watchedAt);
        }
        EXPECT_EQ(keeper.EndIfUnwatched(t0 + c.checkedAt), c.ends);
        // Locked holds while a lock made at t0 or carried over has not yet ended.
        EXPECT_EQ(keeper.Locked(), (c.lockAt0 || c.carried) && !c.ends);
        // This checks something only for cases that ended: a second call an hour later must not
        // report the end again.
        EXPECT_FALSE(keeper.EndIfUnwatched(t0 + c.checkedAt + 1h) && c.ends); // once only
    }
}

// The lock as the server's output line and the service's file keep it: every text comes back
// as it was, a line that is no record is an ordinary line, and a damaged file locks nothing.
TEST(LockRecord, EveryTextComesBackAndNothingElsePassesForALock) {
    // The texts to round-trip: no lock, an empty text, line breaks with an embedded zero byte,
    // non-ASCII bytes, and 256 bytes of 0xFF. The length of 23 keeps the zero byte inside the
    // string.
    const std::optional<std::string> texts[] = {
        std::nullopt,
        std::string(),
        std::string("Eyes to the front"),
        std::string("two\nlines\r\nand \0 a zero", 23),
        std::string("\xC3\xA9l\xC3\xA8ve"),
        std::string(256, '\xFF'),
    };
    for (const auto& text : texts) {
        const std::string line = LockRecordLine(text);
        // The length of 3 makes the zero byte part of the search. With no CR, LF or zero byte, a
        // record stays one line of output.
        EXPECT_EQ(line.find_first_of(std::string("\r\n\0", 3)), std::string::npos) << line;
        // The outer optional says whether the line is a record at all. The inner one is the lock
        // text, or none for a record that holds no lock.
        EXPECT_EQ(ReadLockRecordLine(line), std::optional<std::optional<std::string>>(text));
        // The file form is the same line ended by CRLF, and it must give back the same text.
        EXPECT_EQ(LockFromRecordFile(line + "\r\n"), text);
    }
    // A text longer than 256 bytes is cut to 256, so 300 x's make the same line as 256.
    EXPECT_EQ(LockRecordLine(std::string(300, 'x')), LockRecordLine(std::string(256, 'x')))
        << "no more than the wire carries";
    const char* notRecords[] = {
        "cluma-screen: the console 127.0.0.5 locked this screen",
        "cluma-screen-lock: on 4",  // half a byte
        "cluma-screen-lock: on 4G", // not a digit
        "cluma-screen-lock: on 4A", // capitals are not written
        "cluma-screen-lock: offx",
        "cluma-screen-lock: on",
        "",
    };
    // Each of these must be refused both as an output line and as a file, and a file that is
    // refused holds no lock.
    for (const char* line : notRecords) {
        EXPECT_EQ(ReadLockRecordLine(line), std::nullopt) << line;
        EXPECT_EQ(LockFromRecordFile(line), std::nullopt) << line;
    }
    // 514 hex digits are 257 bytes, one more than the 256 a record may carry, so the line is
    // refused.
    EXPECT_EQ(ReadLockRecordLine("cluma-screen-lock: on " + std::string(514, '4')), std::nullopt)
        << "longer than the wire carries";
}

} // namespace
