// The console's commands as a protocol extension of the library: the lock, the unlock and the
// message arrive as RFB messages of their own on a connection the keyed door let through, and a
// console that lists the state encoding is told the lock's and the message's state. Used by the
// screen server alone.
#pragma once

#include "room/screen_commands.h"

struct _rfbClientRec;

struct ScreenCommandHooks {
    // Offers the extension to every viewer from now on (once per process: the library keeps one
    // list of extensions for all its screens).
    static void Offer();

    // What the extension's callbacks ask of the viewer's server (they are its friend's).
    static bool ShowsCommands(_rfbClientRec* client); // a server without a student screen does not
    static ScreenState StateOf(_rfbClientRec* client);
    static void Take(_rfbClientRec* client, const ScreenCommand& command);
    // Ends the connection of a console whose command cannot be read, with a line in the log.
    static void Refuse(_rfbClientRec* client);
    // Frees what the library keeps for the extension of a viewer that is gone: it frees the
    // viewer without its extensions' records.
    static void Forget(_rfbClientRec* client);
};
