// Starting a program on the desktop of the user logged on at the console: what a service (which
// runs in session 0 and sees no user's desktop) does to put the screen server where the screen
// is. The program runs as the service's own account (SYSTEM) in the user's session, and stays
// the service's: the user may neither end it nor read into it, and it ends with the service.
#pragma once

#include "platform/owners_win32.h"

#include <string>

#include <windows.h>

// The session at the physical console; kNoSession when there is none (between sessions).
inline constexpr DWORD kNoSession = 0xFFFFFFFF;
DWORD ActiveConsoleSession();

// A started program: its process, and the job that holds it. Closing the job ends the process
// and anything it started (the job kills on close), so a launcher that ends, however it ends,
// takes the program with it.
struct SessionProcess {
    platform::OwnedHandle process;
    platform::OwnedHandle job;
    DWORD threadId = 0; // its first thread's, whose handle is not kept

    explicit operator bool() const { return static_cast<bool>(process); }
};

// Starts commandLine as SYSTEM in the session of its logged-on user, on winsta0\default, in folder,
// its standard output and error going to output (nullptr: nowhere). The program inherits output
// and alsoInherited (nullptr: nothing more), both inheritable handles, and no other handle of
// this process, whatever else is inheritable. Returns the process, or an empty one with error
// set (no user is logged on in that session, for example).
SessionProcess StartInSession(DWORD session, const std::string& commandLine,
                              const std::string& folder, HANDLE output, HANDLE alsoInherited,
                              std::string& error);

// What StartInSession does once it holds a primary token for the user's session (a copy of the
// service's own, SYSTEM's, moved to that session): starts the program as that token's account,
// suspended; puts it in a job of its own that kills on close; then lets it run.
// The process and its first thread are made with the security of kServerProcessSecurity and
// kServerThreadSecurity, so that only SYSTEM may end, suspend or read into them.
SessionProcess StartAsUser(HANDLE token, const std::string& commandLine, const std::string& folder,
                           HANDLE output, HANDLE alsoInherited, std::string& error);

// Who may do what to the program's process. It runs as SYSTEM, but in the student's session
// beside the student's programs, so nothing is left to the token's default DACL: this one is
// protected (P), so that nothing is inherited into it, and holds three entries:
// - SYSTEM, in full (0x1fffff, PROCESS_ALL_ACCESS): the launcher ends it, waits for it and reads
//   its exit code;
// - OWNER RIGHTS (OW), only SYNCHRONIZE and PROCESS_QUERY_LIMITED_INFORMATION (0x101000): an
//   object's owner may otherwise always read and rewrite its DACL, whatever the DACL says, and
//   so give itself the right to end the process; this entry takes that implicit right away;
// - Everyone (WD), the student included, the same 0x101000 and nothing more: to wait for the
//   program and see it listed with its name (as Task Manager does), never to end or change it.
inline constexpr const char* kServerProcessSecurity =
    "D:P(A;;0x1fffff;;;SY)(A;;0x101000;;;OW)(A;;0x101000;;;WD)";
// Its first thread, for the same reasons: SYSTEM in full (0x1fffff, THREAD_ALL_ACCESS); the
// owner and everyone else only SYNCHRONIZE and THREAD_QUERY_LIMITED_INFORMATION (0x100800), so
// that the student can neither suspend nor end the server through its thread.
inline constexpr const char* kServerThreadSecurity =
    "D:P(A;;0x1fffff;;;SY)(A;;0x100800;;;OW)(A;;0x100800;;;WD)";
