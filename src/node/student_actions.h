// What the agent asks the screen server's service (the launcher) to do in the student's session,
// over the launcher's local pipe: the agent's service runs as LocalService, which can neither act
// as the student nor log another session off; the launcher runs as LocalSystem, which can. One
// request per connection, one answer, each one message of at most kMaxStudentActionBytes:
//
//   "open URL"  -> "ok", or "failed: WHY"  (opens URL, a web address, in the student's browser
//                                           as the student; answered within kStudentOpenWaitMs)
//   "logoff"    -> "ok", or "failed: WHY"  (logs the console's active session off)
//   anything else, or an address that is not a web address -> "failed: not a request the screen
//                                           server's service takes"
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// The pipe's name; only SYSTEM and LocalService may open it, and the launcher answers only the
// agent's program beside itself.
inline constexpr const wchar_t* kStudentActionPipe = L"\\\\.\\pipe\\ClumaDeckStudentActions";
// Who may open the pipe: SYSTEM in full, and LocalService (the agent's account) only the rights
// the agent asks for, kStudentActionClientRights (0x100183: FILE_READ_DATA, FILE_WRITE_DATA,
// FILE_READ_ATTRIBUTES, FILE_WRITE_ATTRIBUTES to set the read mode, SYNCHRONIZE): never
// FILE_CREATE_PIPE_INSTANCE (which GENERIC_WRITE holds), which would let it serve the pipe's name
// itself. Protected: nothing is inherited into it. LocalService is shared by other services, so
// the launcher also answers only a client whose program is cluma-agent.exe beside the launcher.
inline constexpr const char* kStudentActionPipeSecurity = "D:P(A;;GA;;;SY)(A;;0x100183;;;LS)";
inline constexpr unsigned long kStudentActionClientRights = 0x100183;
// "open " and the longest web address, with room to spare; an answer is bounded the same.
inline constexpr std::size_t kMaxStudentActionBytes = 2100;
// How long the launcher waits for the helper it started as the student to say whether the
// browser started; the agent waits a little longer for the answer (its console waits longer still).
inline constexpr int kStudentOpenWaitMs = 7000;
inline constexpr int kStudentAnswerWaitMs = 8500;
// How long the launcher gives a connected client to send its request and to take the answer.
inline constexpr int kStudentRequestWaitMs = 2000;

struct StudentActionRequest {
    enum class Kind { open, logoff } kind = Kind::logoff;
    std::string address; // for open
};

std::string EncodeStudentActionRequest(const StudentActionRequest& request);
// nullopt for anything but the two requests above, and for an open of anything but a web address.
std::optional<StudentActionRequest> ParseStudentActionRequest(std::string_view text);

inline constexpr const char* kStudentActionRefused =
    "not a request the screen server's service takes";
// "ok" for an empty why, "failed: WHY" otherwise.
std::string StudentActionAnswer(const std::string& why);
// The why of an answer: empty for "ok", the text after "failed: " (not empty), or nullopt for
// anything else (a garbled answer).
std::optional<std::string> StudentActionWhy(std::string_view answer);
