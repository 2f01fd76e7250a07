#include "screen/log_bound.h"

std::size_t LogKeepStart(std::string_view text, std::size_t limit) {
    if (text.size() <= limit) {
        return 0;
    }
    const std::size_t newest = text.size() - limit / 2;
    for (std::size_t start = newest; start < text.size(); ++start) {
        if (start == 0 || text[start - 1] == '\n') {
            return start;
        }
    }
    return newest;
}
