/*
 * Builds the student's notice before a power action: restart with 60 gives "This PC will restart
 * in 60 seconds. Please save your work now.", and 1 gives "1 second".
 */
#include "agent/pc_actions.h"

std::string PowerNoticeText(PowerAction action, int seconds) {
    const std::string when =
        " in " + std::to_string(seconds) + (seconds == 1 ? " second" : " seconds");
    const char* save = ". Please save your work now.";
    switch (action) {
    case PowerAction::restart:
        return "This PC will restart" + when + save;
    case PowerAction::logoff:
        return "You will be logged off" + when + save;
    case PowerAction::shutdown:
        // Shutdown, and any value outside the three cases, takes the return below.
        break;
    }
    return "This PC will shut down" + when + save;
}
