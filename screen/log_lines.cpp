#include "screen/log_lines.h"

std::vector<std::string> LogLineSplitter::Take(std::string_view bytes) {
    std::vector<std::string> lines;
    for (char byte : bytes) {
        if (byte == '\n') {
            Add(lines, pending_);
            pending_.clear();
            continue;
        }
        pending_ += byte;
        if (pending_.size() == kLongestLogLine) {
            Add(lines, pending_);
            pending_.clear();
        }
    }
    return lines;
}

std::vector<std::string> LogLineSplitter::Finish() {
    std::vector<std::string> lines;
    Add(lines, pending_);
    pending_.clear();
    return lines;
}

void LogLineSplitter::Add(std::vector<std::string>& lines, std::string_view line) const {
    while (!line.empty() && line.back() == '\r') {
        line.remove_suffix(1);
    }
    if (!line.empty()) {
        lines.emplace_back(line);
    }
}
