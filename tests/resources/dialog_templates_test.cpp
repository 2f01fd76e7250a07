// The dialog templates as stored in the program: each header, and each control in the order,
// class, text, style and place that the windows and the program's code expect.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "dialog_template_reader.h"
#include "expected_dialogs.h"
#include "resource_test_support.h"

namespace cluma::test {
namespace {

DialogTemplate LoadTemplate(int id) {
    auto bytes = ResourceBytes(kDialog, id);
    if (!bytes) {
        ADD_FAILURE() << "dialog template " << id << " is missing";
        return {};
    }
    std::string error;
    auto parsed = ParseDialogTemplate(bytes->data, bytes->size, &error);
    if (!parsed) {
        ADD_FAILURE() << "dialog template " << id << ": " << error;
        return {};
    }
    return *parsed;
}

std::string TextOf(const NameOrOrdinal& n) {
    return n.is_ordinal ? "#" + std::to_string(n.ordinal) : Narrow(n.name);
}

void ExpectItems(const DialogTemplate& t, const std::vector<ExpectedItem>& want) {
    ASSERT_EQ(t.items.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        const auto& item = t.items[i];
        const auto& w = want[i];
        SCOPED_TRACE("item " + std::to_string(i) + ": " + Narrow(w.window_class) + " " +
                     std::to_string(w.id) + " \"" + w.text + "\"");
        EXPECT_EQ(static_cast<int>(item.id), w.id);
        EXPECT_TRUE(SameClassName(ItemClassName(item.window_class), w.window_class))
            << Narrow(ItemClassName(item.window_class));
        EXPECT_EQ(TextOf(item.text), w.text);
        EXPECT_EQ(item.style, w.style) << std::hex << (item.style ^ w.style) << " differ";
        EXPECT_EQ(item.ex_style, 0u);
        if (w.cx != 0) {
            EXPECT_EQ(item.x, w.x);
            EXPECT_EQ(item.y, w.y);
            EXPECT_EQ(item.cx, w.cx);
            EXPECT_EQ(item.cy, w.cy);
        }
        EXPECT_TRUE(item.creation_data.empty());
    }
}

TEST(DialogTemplates, HoldTheHeadersAndControlsTheProgramNeeds) {
    for (const auto& want : kDialogs) {
        SCOPED_TRACE("dialog " + std::to_string(want.id) + " \"" + want.caption + "\"");
        DialogTemplate t = LoadTemplate(want.id);
        EXPECT_TRUE(t.extended);
        EXPECT_EQ(t.style, want.style) << std::hex << (t.style ^ want.style) << " differ";
        EXPECT_EQ(t.ex_style, want.ex_style);
        EXPECT_EQ(t.x, 0);
        EXPECT_EQ(t.y, 0);
        EXPECT_EQ(t.cx, want.cx);
        EXPECT_EQ(t.cy, want.cy);
        EXPECT_EQ(Narrow(t.caption), want.caption);
        if (want.window_class == nullptr) {
            EXPECT_FALSE(t.window_class.present) << TextOf(t.window_class);
        } else {
            EXPECT_FALSE(t.window_class.is_ordinal);
            EXPECT_TRUE(SameClassName(t.window_class.name, want.window_class))
                << Narrow(t.window_class.name);
        }
        if (want.menu == 0) {
            EXPECT_FALSE(t.menu.present) << TextOf(t.menu);
        } else {
            EXPECT_TRUE(t.menu.is_ordinal);
            EXPECT_EQ(t.menu.ordinal, want.menu);
        }
        EXPECT_TRUE(t.has_font);
        EXPECT_EQ(t.point_size, 8);
        EXPECT_EQ(Narrow(t.typeface), "MS Shell Dlg");
        ExpectItems(t, want.items);
    }
}

TEST(DialogTemplates, ConsoleShowsOnlyTheNodeListAndTwoButtons) {
    std::set<std::uint32_t> visible;
    for (const auto& item : LoadTemplate(IDD_CONSOLE).items) {
        if (item.style & WS_VISIBLE) {
            visible.insert(item.id);
        }
    }
    EXPECT_EQ(visible, (std::set<std::uint32_t>{IDC_NODE_LIST, IDC_SETIP, IDC_HELP_BUTTON}));
}

// A label's mnemonic moves the focus to the next control in the template: each label with a
// mnemonic must come right before its edit, and the focus must start on OK.
TEST(DialogTemplates, ColourDialogMnemonicsReachTheirEdits) {
    DialogTemplate t = LoadTemplate(IDD_COLOUR_DIALOG);
    ASSERT_FALSE(t.items.empty());
    auto first_tab_stop = std::find_if(t.items.begin(), t.items.end(),
                                       [](const auto& item) { return item.style & WS_TABSTOP; });
    ASSERT_NE(first_tab_stop, t.items.end());
    EXPECT_EQ(first_tab_stop->id, static_cast<std::uint32_t>(IDOK));
    int labels = 0;
    for (std::size_t i = 0; i + 1 < t.items.size(); ++i) {
        const auto& item = t.items[i];
        if (SameClassName(ItemClassName(item.window_class), u"Static") &&
            item.text.name.find(u'&') != std::u16string::npos) {
            ++labels;
            SCOPED_TRACE(Narrow(item.text.name));
            EXPECT_TRUE(SameClassName(ItemClassName(t.items[i + 1].window_class), u"Edit"));
        }
    }
    EXPECT_EQ(labels, 6);
}

} // namespace
} // namespace cluma::test
