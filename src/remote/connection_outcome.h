// What became of one connection attempt to a screen server.
#pragma once

enum class ConnectionOutcome {
    connected,     // the server accepted us and sent its desktop
    refused,       // nothing listens there, or the server turned this PC away
    wrongPassword, // the server asked for the password and did not accept it
    unreachable,   // no answer in time, or no route to the PC
    lost,          // a connection that was up ended
    tooLarge,      // the server asked for a screen larger than the viewer holds
    keyRefused,    // the PC trusts another console key than this console's
    pcKeyChanged,  // the PC showed another key than the one this console knows it by
    noConsoleKey,  // this console has no key to prove itself with
    tooSlow,       // the server did not finish a message within its deadline
    unsteady,      // the server changed its screen's size too often
};
