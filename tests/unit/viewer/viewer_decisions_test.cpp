// The viewer's portable decisions: its command line, the encodings it asks for, what it says
// about the connection, the key mapping and where the picture goes.
#include "remote/encoding_choice.h"
#include "remote/server_limits.h"
#include "viewer/key_mapping.h"
#include "viewer/view_geometry.h"
#include "viewer/viewer_options.h"
#include "viewer/viewer_status.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace {

TEST(ViewerOptions, ReadsTheConsolesLineInAnyOrderAndNotesWhatItIgnores) {
    struct Case {
        std::vector<std::string> words;
        ViewerOptions expected;
        std::size_t notes;
    };
    const Case cases[] = {
        {{"192.168.1.23", "/password", "fernway_417", "/encoding", "ultra2"},
         {"192.168.1.23", "fernway_417", "ultra2"},
         0},
        {{"/ENCODING", "zrle", "-Password", "p w", "10.0.0.9"}, {"10.0.0.9", "p w", "zrle"}, 0},
        {{"/password", "/encoding", "10.0.0.9"}, {"10.0.0.9", "/encoding", ""}, 0},
        {{"/quality", "10.0.0.9", "/fullscreen"}, {"10.0.0.9", "", ""}, 2},
        {{"10.0.0.9", "10.0.0.10", "/password"}, {"10.0.0.9", "", ""}, 2},
        {{"/password", "x"}, {"", "x", ""}, 0},
        {{}, {"", "", ""}, 0},
        {{"", "/", "-"}, {"/", "", ""}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.words));
        ViewerOptionsReading reading = ReadViewerOptions(c.words);
        EXPECT_EQ(reading.options.address, c.expected.address);
        EXPECT_EQ(reading.options.password, c.expected.password);
        EXPECT_EQ(reading.options.encoding, c.expected.encoding);
        EXPECT_EQ(reading.notes.size(), c.notes);
    }
    EXPECT_EQ(ViewerPassword("", "fernway_417"), "fernway_417");
    EXPECT_EQ(ViewerPassword("room", "fernway_417"), "room");
}

TEST(EncodingChoice, LosslessWordsGoFirstAndEverythingElseGetsTheDefault) {
    const std::pair<const char*, const char*> cases[] = {
        {"ultra2", "copyrect zrle hextile raw"},   {"", "copyrect zrle hextile raw"},
        {"tight", "copyrect zrle hextile raw"},    {"ultra", "copyrect zrle hextile raw"},
        {"zrlex", "copyrect zrle hextile raw"},    {"HEXTILE", "hextile copyrect zrle raw"},
        {"raw", "raw copyrect zrle hextile"},      {"zlib", "zlib copyrect zrle hextile raw"},
        {"copyrect", "copyrect zrle hextile raw"},
    };
    for (const auto& [word, list] : cases) {
        EXPECT_EQ(EncodingsForWord(word), list) << word;
    }
}

TEST(ViewerStatus, SaysEachPhaseAndReconnectsOnlyALostConnection) {
    using O = ConnectionOutcome;
    using P = ViewerPhase;
    using A = StatusAction;
    struct Step {
        char event; // s: Start, t: retry timer, else the outcome below
        O outcome;
        P phase;
        A action;
        const char* line;
    };
    const Step steps[] = {
        {'s', O::connected, P::connecting, A::connect, "korvidVi: connecting to 10.0.0.9:5900"},
        {'o', O::refused, P::refused, A::none, "korvidVi: refused by 10.0.0.9:5900"},
        {'o', O::lost, P::refused, A::none, "korvidVi: refused by 10.0.0.9:5900"},
        {'t', O::lost, P::refused, A::none, "korvidVi: refused by 10.0.0.9:5900"},
        {'s', O::connected, P::connecting, A::connect, "korvidVi: connecting to 10.0.0.9:5900"},
        {'o', O::connected, P::connected, A::none, "korvidVi: connected to 10.0.0.9:5900 (PC 7)"},
        {'o', O::lost, P::reconnecting, A::armRetryTimer,
         "korvidVi: lost 10.0.0.9:5900, reconnecting (try 1 of 3)"},
        {'t', O::lost, P::reconnecting, A::connect,
         "korvidVi: lost 10.0.0.9:5900, reconnecting (try 1 of 3)"},
        {'o', O::refused, P::reconnecting, A::armRetryTimer,
         "korvidVi: lost 10.0.0.9:5900, reconnecting (try 2 of 3)"},
        {'o', O::connected, P::connected, A::none, "korvidVi: connected to 10.0.0.9:5900 (PC 7)"},
        {'o', O::lost, P::reconnecting, A::armRetryTimer,
         "korvidVi: lost 10.0.0.9:5900, reconnecting (try 1 of 3)"},
        {'o', O::unreachable, P::reconnecting, A::armRetryTimer,
         "korvidVi: lost 10.0.0.9:5900, reconnecting (try 2 of 3)"},
        {'o', O::lost, P::reconnecting, A::armRetryTimer,
         "korvidVi: lost 10.0.0.9:5900, reconnecting (try 3 of 3)"},
        {'o', O::refused, P::lost, A::none, "korvidVi: lost 10.0.0.9:5900"},
        {'s', O::connected, P::connecting, A::connect, "korvidVi: connecting to 10.0.0.9:5900"},
        {'o', O::wrongPassword, P::wrongPassword, A::none,
         "korvidVi: wrong password for 10.0.0.9:5900"},
        {'s', O::connected, P::connecting, A::connect, "korvidVi: connecting to 10.0.0.9:5900"},
        {'o', O::unreachable, P::unreachable, A::none, "korvidVi: cannot reach 10.0.0.9:5900"},
        {'s', O::connected, P::connecting, A::connect, "korvidVi: connecting to 10.0.0.9:5900"},
        {'o', O::lost, P::refused, A::none, "korvidVi: refused by 10.0.0.9:5900"},
        {'s', O::connected, P::connecting, A::connect, "korvidVi: connecting to 10.0.0.9:5900"},
        {'o', O::tooLarge, P::tooLarge, A::none,
         "korvidVi: refused the screen of 10.0.0.9:5900: too large"},
        {'s', O::connected, P::connecting, A::connect, "korvidVi: connecting to 10.0.0.9:5900"},
        {'o', O::connected, P::connected, A::none, "korvidVi: connected to 10.0.0.9:5900 (PC 7)"},
        {'o', O::tooLarge, P::tooLarge, A::none,
         "korvidVi: refused the screen of 10.0.0.9:5900: too large"},
        {'s', O::connected, P::connecting, A::connect, "korvidVi: connecting to 10.0.0.9:5900"},
        {'o', O::keyRefused, P::keyRefused, A::none,
         "korvidVi: 10.0.0.9:5900 trusts another console key"},
        {'s', O::connected, P::connecting, A::connect, "korvidVi: connecting to 10.0.0.9:5900"},
        {'o', O::noConsoleKey, P::noConsoleKey, A::none, "korvidVi: no console key"},
        // A PC that shows another key while reconnecting is not tried again on its own.
        {'s', O::connected, P::connecting, A::connect, "korvidVi: connecting to 10.0.0.9:5900"},
        {'o', O::connected, P::connected, A::none, "korvidVi: connected to 10.0.0.9:5900 (PC 7)"},
        {'o', O::lost, P::reconnecting, A::armRetryTimer,
         "korvidVi: lost 10.0.0.9:5900, reconnecting (try 1 of 3)"},
        {'o', O::pcKeyChanged, P::pcKeyChanged, A::none,
         "korvidVi: refused 10.0.0.9:5900: its key changed"},
        {'t', O::lost, P::pcKeyChanged, A::none,
         "korvidVi: refused 10.0.0.9:5900: its key changed"},
    };
    ViewerStatus status("10.0.0.9", 5900);
    int n = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE("step " + std::to_string(++n));
        A action = step.event == 's'   ? status.Start()
                   : step.event == 't' ? status.OnRetryTimer()
                                       : status.OnOutcome(step.outcome);
        EXPECT_EQ(status.Phase(), step.phase);
        EXPECT_EQ(action, step.action);
        EXPECT_EQ(status.LogLine("PC 7"), step.line);
        EXPECT_EQ(status.Text().empty(), step.phase == P::connected);
        EXPECT_EQ(status.Text().find("10.0.0.9") == std::string::npos, step.phase == P::connected);
        EXPECT_EQ(status.CanTryAgain(), step.phase != P::connecting && step.phase != P::connected);
    }
    ViewerStatus noAddress("", 5900);
    EXPECT_EQ(noAddress.Start(), A::none);
    EXPECT_EQ(noAddress.OnOutcome(O::refused), A::none);
    EXPECT_EQ(noAddress.Phase(), P::noAddress);
    EXPECT_NE(noAddress.Text().find("without an address"), std::string::npos);
    EXPECT_FALSE(noAddress.CanTryAgain());
}

// The frame's size in both builds' size types: 64 bits, and 32 bits as on i686, where the
// product of a claimed width and height once wrapped to a small buffer.
template <typename Size> void ExpectFrameBytes() {
    struct Case {
        long long width, height;
        std::optional<std::uint64_t> bytes;
    };
    const Case cases[] = {
        {1280, 800, 1280ull * 800 * 4},
        {0, 0, 0},
        {16384, 2048, 16384ull * 2048 * 4}, // the bytes' cap exactly
        {16384, 1, 16384ull * 4},
        {16385, 1, std::nullopt}, // one above the side's cap
        {1, 16385, std::nullopt},
        {16384, 2049, std::nullopt}, // one row above the bytes' cap
        {16384, 4096, std::nullopt}, // what a hostile server claimed: 256 MiB a frame
        {8193, 8192, std::nullopt},
        {32768, 32769, std::nullopt}, // wrapped to 131,072 bytes in 32 bits
        {30000, 30000, std::nullopt},
        {65535, 65535, std::nullopt},
        {-1, 10, std::nullopt},
        {10, -1, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        std::optional<Size> bytes = FrameBytes<Size>(c.width, c.height);
        ASSERT_EQ(bytes.has_value(), c.bytes.has_value());
        if (bytes) {
            EXPECT_EQ(static_cast<std::uint64_t>(*bytes), *c.bytes);
        }
    }
}

TEST(ServerLimits, AFrameAboveTheCapsIsRefusedInEverySizeType) {
    ExpectFrameBytes<std::uint64_t>();
    ExpectFrameBytes<std::uint32_t>();
    ExpectFrameBytes<std::size_t>();
    // A size type too small for a frame within the caps refuses it rather than wrap.
    EXPECT_FALSE(FrameBytes<std::uint16_t>(256, 256).has_value());
    EXPECT_EQ(FrameBytes<std::uint16_t>(127, 128), std::optional<std::uint16_t>(65024));
}

TEST(ServerLimits, TheDesktopNameIsCutToTheNameLimitWithoutControlBytes) {
    const std::pair<std::string, std::string> cases[] = {
        {"PC 7", "PC 7"},
        {"", ""},
        {std::string("a\0b", 3), "ab"},
        {"\x01\x1f\x20\x7e\x7f\x80\xff", "\x20\x7e\x80\xff"},
        {std::string(64, 'x'), std::string(63, 'x')},
        {std::string(10, '\n') + std::string(70, 'y'), std::string(63, 'y')},
    };
    for (const auto& [name, shown] : cases) {
        EXPECT_EQ(ShownDesktopName(name), shown) << testing::PrintToString(name);
    }
}

TEST(KeyMapping, FixedKeysByTableAndLayoutKeysByTheirCharacter) {
    struct Case {
        unsigned vk;
        bool extended;
        unsigned scan;
        std::uint32_t keysym;
    };
    const Case cases[] = {
        {0x0D, false, 0x1C, 0xff0d}, {0x0D, true, 0x1C, 0xff8d},  {0x10, false, 0x2A, 0xffe1},
        {0x10, false, 0x36, 0xffe2}, {0x11, false, 0x1D, 0xffe3}, {0x11, true, 0x1D, 0xffe4},
        {0x12, false, 0x38, 0xffe9}, {0x12, true, 0x38, 0xffea},  {0x70, false, 0, 0xffbe},
        {0x87, false, 0, 0xffd5},    {0x88, false, 0, 0},         {'A', false, 0, 'a'},
        {'Z', false, 0, 'z'},        {'0', false, 0, '0'},        {'9', false, 0, '9'},
        {0x2E, true, 0, 0xffff},     {0x25, true, 0, 0xff51},     {0x60, false, 0, 0xffb0},
        {0x69, false, 0, 0xffb9},    {0x6F, true, 0, 0xffaf},     {0x5B, true, 0, 0xffeb},
        {0xBA, false, 0, 0},         {0xDE, false, 0, 0},         {0xFF, false, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(KeysymForVirtualKey(c.vk, c.extended, c.scan), c.keysym) << std::hex << c.vk;
    }
    const std::pair<unsigned, std::uint32_t> characters[] = {
        {';', ';'}, {'Q', 'q'}, {0xE4, 0xE4}, {0x1F, 0}, {0x7F, 0}, {0x9F, 0}, {0x20AC, 0}};
    for (const auto& [character, keysym] : characters) {
        EXPECT_EQ(KeysymForCharacter(character), keysym) << std::hex << character;
    }
}

TEST(ViewGeometry, FitsWithTheAspectKeptAndMapsPointsBackIntoTheFrame) {
    struct Case {
        ViewMode mode;
        int clientW, clientH, frameW, frameH, scrollX, scrollY;
        ViewRect shown;
    };
    const Case cases[] = {
        {ViewMode::fit, 800, 600, 1600, 1200, 0, 0, {0, 0, 800, 600}},
        {ViewMode::fit, 1000, 600, 1600, 1200, 0, 0, {100, 0, 800, 600}},
        {ViewMode::fit, 800, 1000, 1600, 1200, 0, 0, {0, 200, 800, 600}},
        {ViewMode::fit, 3200, 2400, 1600, 1200, 0, 0, {0, 0, 3200, 2400}},
        {ViewMode::fit, 1, 1000, 1600, 1200, 0, 0, {0, 499, 1, 1}},
        {ViewMode::fit, 800, 600, 0, 0, 0, 0, {0, 0, 0, 0}},
        {ViewMode::actualSize, 800, 600, 1600, 1200, 300, 9999, {-300, -600, 1600, 1200}},
        {ViewMode::actualSize, 800, 600, 1600, 400, -5, 50, {0, 100, 1600, 400}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.clientW) + "x" + std::to_string(c.clientH));
        ViewRect shown =
            ShownRect(c.mode, c.clientW, c.clientH, c.frameW, c.frameH, c.scrollX, c.scrollY);
        EXPECT_EQ(shown.x, c.shown.x);
        EXPECT_EQ(shown.y, c.shown.y);
        EXPECT_EQ(shown.width, c.shown.width);
        EXPECT_EQ(shown.height, c.shown.height);
    }
    const ViewRect fitted{100, 0, 800, 600}; // a 1600x1200 frame in 1000x600
    const std::pair<ViewPoint, ViewPoint> points[] = {
        {{100, 0}, {0, 0}}, {{899, 599}, {1598, 1198}}, {{500, 300}, {800, 600}},
        {{0, -50}, {0, 0}}, {{999, 700}, {1599, 1199}},
    };
    for (const auto& [client, frame] : points) {
        ViewPoint mapped = ClientToFrame(fitted, 1600, 1200, client.x, client.y);
        EXPECT_EQ(mapped.x, frame.x) << client.x << "," << client.y;
        EXPECT_EQ(mapped.y, frame.y) << client.x << "," << client.y;
    }
    ViewRect repaint = FrameToClient(fitted, 1600, 1200, {801, 1, 3, 3});
    EXPECT_EQ(repaint.x, 499);
    EXPECT_EQ(repaint.y, -1);
    EXPECT_GE(repaint.x + repaint.width, 100 + 803 / 2 + 1);
}

// The client columns (or rows) whose colour a change of frame pixels [from, to) can alter when
// the window's stretch blends: shrinking, a client pixel averages the frame pixels under it and
// one beside it on each side; enlarging, it mixes the two frame pixels nearest its centre.
std::pair<int, int> BlendedSpan(int shown, int frame, int from, int to) {
    int first = shown, last = -1;
    for (int c = 0; c < shown; ++c) {
        double lo, hi; // the frame pixels this client pixel reads, inclusive
        if (shown <= frame) {
            lo = std::floor(double(c) * frame / shown) - 1;
            hi = std::ceil(double(c + 1) * frame / shown);
        } else {
            const double centre = (c + 0.5) * frame / shown - 0.5;
            lo = std::floor(centre);
            hi = lo + 1;
        }
        if (hi >= from && lo < to) {
            first = std::min(first, c);
            last = std::max(last, c);
        }
    }
    return {first, last + 1};
}

TEST(ViewGeometry, ARepaintCoversEveryPixelABlendingStretchChanges) {
    struct Case {
        int shownW, shownH, frameW, frameH;
        ViewRect changed;
    };
    const Case cases[] = {
        {800, 600, 1600, 1200, {801, 1, 3, 3}},   // halved
        {1000, 625, 1600, 1000, {7, 9, 1, 1}},    // shrunk by 1.6
        {1000, 1000, 400, 400, {100, 100, 1, 1}}, // enlarged by 2.5
        {700, 500, 300, 200, {0, 0, 300, 1}},     // enlarged, the top row
        {640, 400, 640, 400, {5, 5, 2, 2}},       // 1:1
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.shownW) + "x" + std::to_string(c.shownH) + " from " +
                     std::to_string(c.frameW) + "x" + std::to_string(c.frameH));
        const ViewRect shown{30, 20, c.shownW, c.shownH};
        const ViewRect repaint = FrameToClient(shown, c.frameW, c.frameH, c.changed);
        const auto [left, right] =
            BlendedSpan(c.shownW, c.frameW, c.changed.x, c.changed.x + c.changed.width);
        const auto [top, bottom] =
            BlendedSpan(c.shownH, c.frameH, c.changed.y, c.changed.y + c.changed.height);
        EXPECT_LE(repaint.x, shown.x + left);
        EXPECT_GE(repaint.x + repaint.width, shown.x + right);
        EXPECT_LE(repaint.y, shown.y + top);
        EXPECT_GE(repaint.y + repaint.height, shown.y + bottom);
        // A repaint of the whole window would cover anything: it stays near the change.
        EXPECT_LE(repaint.width, right - left + 4);
        EXPECT_LE(repaint.height, bottom - top + 4);
    }
}

} // namespace
