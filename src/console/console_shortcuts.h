// The console's keyboard shortcuts: its window has no menu and shows no button for the board,
// the colour dialog, the magnifier or its end, so these keys are the presenter's way to them.
// Each key gives the same command the hidden button would. Only Ctrl with a letter counts:
// Ctrl+Alt is AltGr on many keyboards (it types characters such as @ and {), and Shift is left
// for the programs' own shortcuts.
#pragma once

#include <optional>

enum class ConsoleCommand { board, penColour, magnifier, exit };

// The key as Windows names it (a letter's virtual key is its capital, 'B' for B).
inline std::optional<ConsoleCommand> ShortcutCommand(unsigned virtualKey, bool ctrl, bool alt,
                                                     bool shift) {
    if (!ctrl || alt || shift) {
        return std::nullopt;
    }
    switch (virtualKey) {
    case 'B': // the board, opened or closed
        return ConsoleCommand::board;
    case 'L': // the pen's colour
        return ConsoleCommand::penColour;
    case 'M': // the magnifier
        return ConsoleCommand::magnifier;
    case 'Q': // the console's end, with the viewers it started
        return ConsoleCommand::exit;
    default:
        return std::nullopt;
    }
}
