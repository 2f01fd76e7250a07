// The screen server's output cut into the log's lines as it arrives through the launcher's pipe,
// in pieces of any size: each line as it completes, without its line end (\n, \r\n, or the
// \r\r\n that a C library's text mode makes of a written \r\n); empty lines left out. A line
// longer than kLongestLogLine is cut into pieces of that length, so that nothing the server
// writes is held or kept whole past that length.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

inline constexpr std::size_t kLongestLogLine = 1024;

class LogLineSplitter {
public:
    // The lines that bytes, the output's next piece, completes.
    std::vector<std::string> Take(std::string_view bytes);
    // The output has ended: what is left of it as a last line (none when nothing is).
    std::vector<std::string> Finish();

private:
    void Add(std::vector<std::string>& lines, std::string_view line) const;

    std::string pending_; // the line begun, never kLongestLogLine bytes or more
};
