// The screen server's log is kept under a limit at every write, not only when its service
// starts: a stranger who knocks at the screen server's port hundreds of times a second writes a
// line each time. A write that would take the log past the limit keeps only its newest lines,
// at the file's beginning. This is what decides which part stays; the file itself is Windows'.
#pragma once

#include <cstddef>
#include <string_view>

inline constexpr std::size_t kScreenLogLimit = 256 * 1024;

// Where the part of a log's text to keep begins, text being the log's contents with the new
// lines after them. 0 while the whole text fits in limit bytes. Past the limit, only the
// newest half of it is kept, so that the next trim (which rewrites what is kept) comes after
// another half of the limit has been written rather than at every line: the first line start
// from which the rest fits in limit / 2 bytes; where no line starts in those newest bytes (one
// line longer than them, or text without line ends), the newest limit / 2 bytes from within a
// line, since the log must stay bounded whatever was written into it.
std::size_t LogKeepStart(std::string_view text, std::size_t limit);
