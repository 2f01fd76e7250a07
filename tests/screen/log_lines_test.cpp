// The screen server's output cut into the log's lines, however it arrives through the pipe.
#include "screen/log_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

// Gives each piece in turn, then the output's end; every line that came out, in order.
Lines Split(const std::vector<std::string>& pieces) {
    LogLineSplitter splitter;
    Lines lines;
    for (const std::string& piece : pieces) {
        for (std::string& line : splitter.Take(piece)) {
            lines.push_back(std::move(line));
        }
    }
    for (std::string& line : splitter.Finish()) {
        lines.push_back(std::move(line));
    }
    return lines;
}

TEST(LogLines, EachLineWithoutItsLineEndHoweverTheOutputArrives) {
    const std::string longest(kLongestLogLine, 'x');
    const struct {
        const char* what;
        std::vector<std::string> pieces;
        Lines lines;
    } cases[] = {
        {"nothing", {}, {}},
        {"an empty piece", {""}, {}},
        {"one line", {"a\n"}, {"a"}},
        {"Windows' line end", {"a\r\n"}, {"a"}},
        {"a text mode's \\r\\r\\n", {"a\r\r\n"}, {"a"}},
        {"two lines in one piece", {"a\nb\n"}, {"a", "b"}},
        {"a line in many pieces", {"ab", "c", "d\r", "\n"}, {"abcd"}},
        {"empty lines left out", {"\n\r\na\n\n"}, {"a"}},
        {"no line end at the output's end", {"a\nb"}, {"a", "b"}},
        {"a line of the longest length", {longest + "\n"}, {longest}},
        {"a line one byte longer: in two pieces", {longest + "y\n"}, {longest, "y"}},
        {"a line longer than two pieces, in small pieces",
         {std::string(kLongestLogLine - 1, 'x'), "xx", std::string(kLongestLogLine, 'z'), "\n"},
         {longest, "x" + std::string(kLongestLogLine - 1, 'z'), "z"}},
        {"a line without end that never stops", {longest + longest + "x"}, {longest, longest, "x"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Split(c.pieces), c.lines);
    }
}

// A complete line comes out with the piece that ends it, not later.
TEST(LogLines, ALineComesOutWithThePieceThatEndsIt) {
    LogLineSplitter splitter;
    EXPECT_EQ(splitter.Take("cluma-screen: serv"), Lines{});
    EXPECT_EQ(splitter.Take("ing\r\ncluma-"), Lines{"cluma-screen: serving"});
    EXPECT_EQ(splitter.Finish(), Lines{"cluma-"});
    EXPECT_EQ(splitter.Finish(), Lines{});
}

} // namespace
