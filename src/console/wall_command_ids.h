// The console's wall commands as menu and WM_COMMAND identifiers: the wall's context menu and
// the shortcuts give the same ones. Clear of the dialog's controls and the spare menu's item.
#pragma once

enum WallCommandId : unsigned {
    kWallWatch = 0x7F01,     // the PC under the pointer, as a double click
    kWallAcceptKey = 0x7F02, // the new key of the PC under the pointer, once the presenter saw it
    kWallLockAll = 0x7F10,
    kWallUnlockAll,
    kWallMessageAll,
    kWallSelectAll,
    kWallLockSelected,
    kWallUnlockSelected,
    kWallMessageSelected,
    kWallLockLine,
    kWallLastCommand = kWallLockLine,
    // Showing a screen to the room.
    kWallShowAll = 0x7F20,
    kWallShowSelected,
    kWallShowInWindow, // a check item: the next show in a window instead of full-screen
    kWallShowThisPc,   // the PC under the pointer shown to the others
    kWallStopShow,
    kWallShowEveryMonitor, // a check item: the next show of the whole desktop, every monitor
    kWallLastShowCommand = kWallShowEveryMonitor,
};

// Waking, the power commands and opening a web address (all, or the selected PCs).
enum WallPowerCommandId : unsigned {
    kWallWakeAll = 0x7F30,
    kWallWakeSelected,
    kWallShutDownAll,
    kWallShutDownSelected,
    kWallRestartAll,
    kWallRestartSelected,
    kWallLogOffAll,
    kWallLogOffSelected,
    kWallOpenAll,
    kWallOpenSelected,
    kWallPowerLastCommand = kWallOpenSelected,
};
