// The menus as the window system loads them, with the commands the console handles.
#include <gtest/gtest.h>

#include <vector>

#include "resource_test_support.h"

namespace cluma::test {
namespace {

// Every command of a menu and its submenus, in order.
std::vector<UINT> CommandsOf(HMENU menu) {
    std::vector<UINT> commands;
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
        if (HMENU sub = GetSubMenu(menu, i)) {
            auto inner = CommandsOf(sub);
            commands.insert(commands.end(), inner.begin(), inner.end());
        } else {
            commands.push_back(GetMenuItemID(menu, i));
        }
    }
    return commands;
}

TEST(Menus, LoadWithTheirCommands) {
    struct Case {
        int id;
        std::vector<UINT> commands;
    };
    for (const Case& c : {Case{IDR_CONSOLE_MENU, {IDC_SETIP, IDC_HELP_BUTTON}},
                          Case{IDR_SPARE_MENU, {ID_SPARE_COMMAND}}}) {
        SCOPED_TRACE("menu " + std::to_string(c.id));
        HMENU menu = LoadMenuW(Module(), MAKEINTRESOURCEW(c.id));
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(CommandsOf(menu), c.commands);
        DestroyMenu(menu);
    }
}

} // namespace
} // namespace cluma::test
