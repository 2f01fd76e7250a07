// The numeric edits' data exchange: what a store makes of any text, and where a load puts the
// caret.
#include "colour/byte_edit_exchange.h"

#include "support/fake_colour_dialog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>

namespace {

// The cases show that every ASCII digit is read in order and every other byte is skipped, signs
// included, so "-5" reads 5. A text with no digit gives nullopt rather than 0. Values saturate
// instead of wrapping: "2147483648" and the 26-digit text both read 2147483647.
TEST(DecimalDigitsValue, ReadsTheDigitsAndIgnoresEverythingElse) {
    const struct {
        const char* text;
        std::optional<std::int32_t> value;
    } cases[] = {
        {"", std::nullopt},
        {"abc", std::nullopt},
        {" -+.,", std::nullopt},
        {"0", 0},
        {"007", 7},
        {"a1b2", 12},
        {"-5", 5},
        {"1 2 3", 123},
        {"\xA3\xB1"
         "9",
         9}, // bytes of another code page are not digits
        {"2147483646", 2147483646},
        {"2147483647", 2147483647},
        {"2147483648", 2147483647},
        {"99999999999999999999999999", 2147483647},
        {"21474836479", 2147483647},
    };
    // SCOPED_TRACE labels each failure with its case's text, since the loop runs many cases inside
    // one test.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(DecimalDigitsValue(c.text), c.value);
    }
}

FakeEdit EditWith(const std::string& text, EditSelection selection) {
    FakeEdit edit;
    edit.SetText(text);
    edit.SetSelection(selection);
    return edit;
}

// A store reads the digits, caps the value at the limit, writes the member and rewrites the text
// as that plain number. The selection is held to the new text's length: "a1b2" with the caret at 4
// becomes "12" with the caret at 2, and "99999999999" with the caret at 11 becomes "240" with the
// caret at 3. When no digit is found, the member keeps its value and the edit is left empty with
// the selection at 0.
TEST(ByteEditStore, FiltersCapsAndKeepsTheSelection) {
    const struct {
        const char* text;
        EditSelection selection;
        std::uint8_t limit;
        std::uint8_t member;
        std::uint8_t storedMember;
        const char* shown;
        EditSelection shownSelection;
    } cases[] = {
        {"12", {2, 2}, 255, 7, 12, "12", {2, 2}},
        {"300", {3, 3}, 255, 7, 255, "255", {3, 3}},
        {"250", {3, 3}, 239, 7, 239, "239", {3, 3}},
        {"241", {1, 2}, 240, 7, 240, "240", {1, 2}},
        {"a1b2", {4, 4}, 255, 7, 12, "12", {2, 2}}, // the caret held to the shorter text
        {"0012", {0, 4}, 255, 7, 12, "12", {0, 2}}, // leading zeros go
        {"", {0, 0}, 240, 120, 120, "", {0, 0}},    // emptied: the member stays
        {"xyz", {2, 3}, 240, 120, 120, "", {0, 0}}, // no digit at all
        {"0", {1, 1}, 240, 120, 0, "0", {1, 1}},
        {"99999999999", {11, 11}, 240, 3, 240, "240", {3, 3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        FakeEdit edit = EditWith(c.text, c.selection);
        std::uint8_t member = c.member;
        // Passing true selects the store direction, from the edit into the member.
        DDX_ByteEdit(edit, true, member, c.limit);
        EXPECT_EQ(member, c.storedMember);
        EXPECT_EQ(edit.Text(), c.shown);
        EXPECT_EQ(edit.Selection(), c.shownSelection);
        // Exactly one scroll is expected for every case, even for an empty or unchanged text.
        EXPECT_EQ(edit.Scrolls(), 1) << "the caret is scrolled into view";
    }
}

// A load caps the member itself before showing it, so 250 with a limit of 239 becomes 239. The
// selection collapses to its old start, held to the new text's length: "255" selected from 1 to 3
// becomes "0" with the caret at 1.
TEST(ByteEditLoad, WritesTheMemberWithTheCaretAtTheOldSelectionsStart) {
    const struct {
        const char* text;
        EditSelection selection;
        std::uint8_t limit;
        std::uint8_t member;
        std::uint8_t loadedMember;
        const char* shown;
        EditSelection shownSelection;
    } cases[] = {
        {"", {0, 0}, 240, 120, 120, "120", {0, 0}}, // an emptied edit shows its value again
        {"25", {2, 2}, 255, 255, 255, "255", {2, 2}},
        {"255", {1, 3}, 255, 0, 0, "0", {1, 1}},     // held to the shorter text
        {"7", {0, 1}, 239, 250, 239, "239", {0, 0}}, // a member beyond the limit is capped
        {"7", {1, 1}, 240, 255, 240, "240", {1, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        FakeEdit edit = EditWith(c.text, c.selection);
        std::uint8_t member = c.member;
        DDX_ByteEdit(edit, false, member, c.limit);
        EXPECT_EQ(member, c.loadedMember);
        EXPECT_EQ(edit.Text(), c.shown);
        EXPECT_EQ(edit.Selection(), c.shownSelection);
        EXPECT_EQ(edit.Scrolls(), 1);
    }
}

// The writes counter shows that an edit already holding the target text is left untouched. Loading
// 120 into "120" and storing from "120" or "" need no write. "0120" becomes "120" and "x" becomes
// "", so each needs one write.
TEST(ByteEdit, AnEditThatAlreadyShowsTheTextIsNotWrittenAgain) {
    const struct {
        const char* text;
        bool store;
        std::uint8_t member;
        int writes;
    } cases[] = {
        {"120", false, 120, 0}, {"120", true, 7, 0},  {"", true, 7, 0},
        {"12", false, 120, 1},  {"0120", true, 7, 1}, {"x", true, 7, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        FakeEdit edit = EditWith(c.text, {1, 1});
        // The counter is read before the exchange, so any writes made while building the edit are
        // left out of the count.
        const int writesBefore = edit.Writes();
        std::uint8_t member = c.member;
        DDX_ByteEdit(edit, c.store, member, 240);
        EXPECT_EQ(edit.Writes() - writesBefore, c.writes);
        // Whether the edit was written or not, the caret's start ends at the old start of 1, held
        // to the text's length, so an empty text gives 0.
        EXPECT_EQ(edit.Selection().start, std::min<int>(1, static_cast<int>(edit.Text().size())));
    }
}

} // namespace
