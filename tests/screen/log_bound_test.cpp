// What a write to the screen server's log keeps of it: all of it up to the limit, past it the
// newest lines that fit in half the limit, and never more than that whatever was written.
#include "screen/log_bound.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct KeepCase {
    const char* what;
    std::string text; // the log's contents with the new line after them
    std::size_t limit;
    std::string kept;
};

TEST(LogBound, KeepsTheNewestLinesFromALineStartOnceTheLimitIsPassed) {
    const KeepCase cases[] = {
        {"an empty file", "", 8, ""},
        {"below the limit", "ab\ncd\n", 8, "ab\ncd\n"},
        {"the limit exactly reached", "abc\ndef\n", 8, "abc\ndef\n"},
        {"one byte over: the newest lines that fit in half", "ab\ncd\nef\n", 8, "ef\n"},
        {"a kept line of exactly half the limit", "a\nbcd\nefg\n", 8, "efg\n"},
        {"Windows' line ends", "a\r\nb\r\nc\r\n", 8, "c\r\n"},
        {"a single line longer than the limit: its newest bytes", "abcdefghij\n", 8, "hij\n"},
        {"an old line before a line longer than the limit", "ab\ncdefghijkl\n", 8, "jkl\n"},
        {"no line end in the kept part", "abc\nde\nfgh", 8, "fgh"},
        {"no line end at all", "abcdefghijk", 8, "hijk"},
        {"a line end only as the last byte", "abcdefgh\n", 8, "fgh\n"},
        {"a limit of nothing keeps nothing", "a\n", 0, ""},
        {"the real limit, one byte over", std::string(kScreenLogLimit - 3, 'x') + "\nab\n",
         kScreenLogLimit, "ab\n"},
    };
    for (const KeepCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::size_t start = LogKeepStart(c.text, c.limit);
        ASSERT_LE(start, c.text.size());
        EXPECT_EQ(c.text.substr(start), c.kept);
    }
}

// However the log's lines fall, what stays fits in the limit and starts at a line start when
// one lies among the newest half of the limit's bytes.
TEST(LogBound, WhatStaysFitsAndStartsAtALineStartWhereOneIsNear) {
    constexpr std::size_t kLimit = 64;
    for (std::size_t lineLength = 1; lineLength <= 2 * kLimit; ++lineLength) {
        std::string line(lineLength - 1, 'x');
        line += '\n';
        std::string log;
        for (int write = 0; write < 50; ++write) {
            SCOPED_TRACE("lines of " + std::to_string(lineLength) + " bytes, write " +
                         std::to_string(write));
            log += line;
            std::size_t start = LogKeepStart(log, kLimit);
            if (start == 0) {
                ASSERT_LE(log.size(), kLimit);
                continue;
            }
            log.erase(0, start);
            ASSERT_LE(log.size(), kLimit / 2);
            ASSERT_FALSE(log.empty());
            EXPECT_EQ(log.back(), '\n');
            if (lineLength <= kLimit / 2) {
                EXPECT_EQ(log.size() % lineLength, 0u) << "kept from within a line";
            }
        }
    }
}

} // namespace
