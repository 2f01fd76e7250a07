// The console's keyboard shortcuts: its window has no menu and shows no button for the board,
// the colour dialog, the magnifier or its end, so these keys (and the wall's context menu) are
// the presenter's way to them. Each key gives the same command the hidden button would.
// Ctrl with a letter gives a command; with Shift too, a wall command goes to the selected PCs
// instead of all. Ctrl+Alt never counts: it is AltGr on many keyboards (it types characters
// such as @ and {).
#pragma once

#include <optional>

enum class ConsoleCommand {
    board,
    penColour,
    magnifier,
    exit,
    lockAll,
    unlockAll,
    messageAll,
    selectAll,
    lockSelected,
    unlockSelected,
    messageSelected,
    showAll,
    showSelected,
    stopShow,
    wakeAll,
    wakeSelected,
    shutDownAll,
    shutDownSelected,
    restartAll,
    restartSelected,
    logOffAll,
    logOffSelected,
    openAll,
    openSelected,
};

// The key as Windows names it (a letter's virtual key is its capital, 'B' for B).
inline std::optional<ConsoleCommand> ShortcutCommand(unsigned virtualKey, bool ctrl, bool alt,
                                                     bool shift) {
    if (!ctrl || alt) {
        return std::nullopt;
    }
    switch (virtualKey) {
    case 'K': // the screens locked: "eyes to the front"
        return shift ? ConsoleCommand::lockSelected : ConsoleCommand::lockAll;
    case 'U':
        return shift ? ConsoleCommand::unlockSelected : ConsoleCommand::unlockAll;
    case 'T': // a text for the students to read
        return shift ? ConsoleCommand::messageSelected : ConsoleCommand::messageAll;
    case 'S': // the presenter's screen shown to the room
        return shift ? ConsoleCommand::showSelected : ConsoleCommand::showAll;
    case 'W': // the PCs that are off, woken
        return shift ? ConsoleCommand::wakeSelected : ConsoleCommand::wakeAll;
    case 'D': // shut down, once the presenter confirmed it
        return shift ? ConsoleCommand::shutDownSelected : ConsoleCommand::shutDownAll;
    case 'R':
        return shift ? ConsoleCommand::restartSelected : ConsoleCommand::restartAll;
    case 'G': // log off: the student is gone
        return shift ? ConsoleCommand::logOffSelected : ConsoleCommand::logOffAll;
    case 'O': // a web address opened in the students' browsers
        return shift ? ConsoleCommand::openSelected : ConsoleCommand::openAll;
    default:
        break;
    }
    if (shift) {
        return std::nullopt;
    }
    switch (virtualKey) {
    case 'A': // every PC on the wall selected
        return ConsoleCommand::selectAll;
    case 'B': // the board, opened or closed
        return ConsoleCommand::board;
    case 'L': // the pen's colour
        return ConsoleCommand::penColour;
    case 'M': // the magnifier
        return ConsoleCommand::magnifier;
    case 'Q': // the console's end, with the viewers it started
        return ConsoleCommand::exit;
    case 'E': // the show's end, everywhere at once
        return ConsoleCommand::stopShow;
    default:
        return std::nullopt;
    }
}
