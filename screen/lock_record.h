// How a lock outlives the screen server and the PC's restart. The server runs as SYSTEM in the
// student's session; rather than write into the service's folder itself (which the service
// holds open for as long as it runs, so that nobody renames or replaces it), it says each
// change of the lock as a line of its output, which only the launcher service reads (the
// student cannot reach the server's output), and the service keeps the line in a file of its
// folder, which every user may read and only the service and administrators may change. The server
// reads that file when it starts. The lock's text is written in hexadecimal, so that no byte of it
// can end the line or pass for another.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// The lock record's file in the service's folder.
inline constexpr const char* kLockRecordFileName = "screen-lock.txt";

// The line for a lock with this text, or for none.
std::string LockRecordLine(const std::optional<std::string>& lockText);

// What a line records: nullopt when it is not a lock record at all (an ordinary line of the
// server's output, or a damaged record); else the lock's text, or nullopt inside for unlocked.
std::optional<std::optional<std::string>> ReadLockRecordLine(std::string_view line);

// The lock a record file's contents keep: none for an empty, missing or damaged file (a lock
// that cannot be read is not forced on the student).
std::optional<std::string> LockFromRecordFile(std::string_view contents);
