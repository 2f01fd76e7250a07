// What the launcher does for the agent in the student's session (node/student_actions.h): opens
// a web page as the student and logs the student off. The launcher runs as LocalSystem, which
// alone may take the student's token (WTSQueryUserToken needs the right to act as part of the
// system) and log off a session that is not its own.
#pragma once

#include <string>

#include <windows.h>

// Starts `cluma-agent.exe open "ADDRESS"` (the agent's program, in this launcher's folder) in the
// console's active session with the student's own token, on winsta0\default, and waits at most
// kStudentOpenWaitMs, or until stop is set, for it to say whether the browser started. Never
// with a service account's token, whatever the session hands back. Empty when it opened,
// otherwise why not.
std::string OpenAsStudent(const std::string& address, HANDLE stop);

// Logs the console's active session off, not waiting for it to end. Empty when Windows took it,
// otherwise why not.
std::string LogStudentOff();

// cluma-agent.exe in this launcher's folder, in UTF-16 as the system holds it (the ANSI code
// page may not hold the folder's name); empty when the folder cannot be learned.
std::wstring AgentProgramPath();
std::string Utf8(const std::wstring& text);

// Whether token belongs to SYSTEM, LocalService or NetworkService (or cannot be read): the
// student's browser never runs with such a token.
bool IsServiceAccountToken(HANDLE token);
