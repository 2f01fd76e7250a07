// The agent's side of the screen server's service's pipe (node/student_actions.h): what the
// agent's account, LocalService, may not do itself in the student's session, it asks the
// launcher, which runs as LocalSystem.
#pragma once

#include "node/student_actions.h"

#include <atomic>
#include <string>

// Sends request and waits for the answer, at most kStudentAnswerWaitMs, or a tenth of a second
// after stop is set. Empty when the launcher did it, otherwise why not (the launcher's own why,
// or that it is not running, refused the agent or did not answer).
std::string AskLauncher(const StudentActionRequest& request, const std::atomic<bool>& stop);

// Why the launcher cannot be asked now (its pipe is not there); empty when it can.
std::string LauncherAbsence();
