// The console's keys: Ctrl with a letter gives a command, with Shift a wall command for the
// selected PCs only; Ctrl+Alt (AltGr, which types characters) and plain letters give none.
#include "console/console_shortcuts.h"

#include <gtest/gtest.h>

namespace {

TEST(ConsoleShortcuts, CtrlWithALetterGivesItsCommandAndAltGrNone) {
    using C = ConsoleCommand;
    struct Case {
        unsigned key;
        bool ctrl, alt, shift;
        std::optional<ConsoleCommand> command;
    };
    const Case cases[] = {
        {'B', true, false, false, C::board},
        {'L', true, false, false, C::penColour},
        {'M', true, false, false, C::magnifier},
        {'Q', true, false, false, C::exit},
        {'K', true, false, false, C::lockAll},
        {'K', true, false, true, C::lockSelected},
        {'U', true, false, false, C::unlockAll},
        {'U', true, false, true, C::unlockSelected},
        {'T', true, false, false, C::messageAll},
        {'T', true, false, true, C::messageSelected},
        {'A', true, false, false, C::selectAll},
        {'S', true, false, false, C::showAll},
        {'S', true, false, true, C::showSelected},
        {'E', true, false, false, C::stopShow},
        {'E', true, false, true, std::nullopt}, // the show ends everywhere, never for some
        {'S', true, true, false, std::nullopt},
        {'W', true, false, false, C::wakeAll},
        {'W', true, false, true, C::wakeSelected},
        {'D', true, false, false, C::shutDownAll},
        {'D', true, false, true, C::shutDownSelected},
        {'R', true, false, false, C::restartAll},
        {'G', true, false, true, C::logOffSelected},
        {'O', true, false, false, C::openAll},
        {'D', true, true, false, std::nullopt}, // AltGr+D
        {'Q', true, false, true, std::nullopt}, // Shift narrows wall commands only
        {'B', true, false, true, std::nullopt},
        {'K', true, true, false, std::nullopt}, // AltGr+K types a character
        {'Q', true, true, false, std::nullopt},
        {'K', false, false, false, std::nullopt},
        {'K', false, true, false, std::nullopt},
        {'Z', true, false, false, std::nullopt},
        {0x70, true, false, false, std::nullopt}, // F1
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ShortcutCommand(c.key, c.ctrl, c.alt, c.shift), c.command)
            << char(c.key) << " ctrl " << c.ctrl << " alt " << c.alt << " shift " << c.shift;
    }
}

} // namespace
