// The dialog templates as the window system creates them: the console with its own class, its
// menu and its pictures, and every dialog with all its controls.
#include <windows.h>

#include <commctrl.h>

#include <gtest/gtest.h>

#include <memory>

#include "expected_dialogs.h"
#include "resource_test_support.h"

namespace cluma::test {
namespace {

INT_PTR CALLBACK PassiveDialogProc(HWND, UINT, WPARAM, LPARAM) {
    return FALSE;
}

using DialogWindow = std::unique_ptr<HWND__, decltype(&DestroyWindow)>;

DialogWindow CreateDialogWindow(int id) {
    return {CreateDialogParamW(Module(), MAKEINTRESOURCEW(id), nullptr, PassiveDialogProc, 0),
            DestroyWindow};
}

std::string ClassOf(HWND hwnd) {
    wchar_t name[256] = {};
    GetClassNameW(hwnd, name, 256);
    return Narrow(name);
}

class DialogWindows : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        INITCOMMONCONTROLSEX controls{sizeof controls, ICC_WIN95_CLASSES | ICC_INTERNET_CLASSES};
        InitCommonControlsEx(&controls);
        // As start-up does: the console's class is a copy of the standard dialog class.
        WNDCLASSW dialog_class{};
        ASSERT_TRUE(GetClassInfoW(nullptr, L"#32770", &dialog_class));
        dialog_class.hInstance = Module();
        dialog_class.lpszClassName = L"CLumaDeckDlg";
        ASSERT_NE(RegisterClassW(&dialog_class), 0);
    }
};

TEST_F(DialogWindows, ConsoleIsCreatedWithItsClassMenuAndPictures) {
    DialogWindow console = CreateDialogWindow(IDD_CONSOLE);
    ASSERT_NE(console.get(), nullptr) << "error " << GetLastError();
    EXPECT_EQ(ClassOf(console.get()), "CLumaDeckDlg");
    EXPECT_NE(GetMenu(console.get()), nullptr);
    EXPECT_TRUE(GetWindowLongW(console.get(), GWL_EXSTYLE) & WS_EX_APPWINDOW);

    struct Picture {
        int control;
        LONG width, height;
    };
    for (const Picture& p :
         {Picture{IDC_CAPTURE_PICTURE, 80, 63}, Picture{IDC_DECK_PICTURE, 70, 55}}) {
        SCOPED_TRACE("picture control " + std::to_string(p.control));
        auto shown = reinterpret_cast<HBITMAP>(
            SendDlgItemMessageW(console.get(), p.control, STM_GETIMAGE, IMAGE_BITMAP, 0));
        ASSERT_NE(shown, nullptr);
        BITMAP info{};
        ASSERT_NE(GetObjectW(shown, sizeof info, &info), 0);
        EXPECT_EQ(info.bmWidth, p.width);
        EXPECT_EQ(info.bmHeight, p.height);
    }
}

// Each control that the program addresses is there, of its class, shown or hidden as it
// must be.
TEST_F(DialogWindows, EveryDialogIsCreatedWithAllItsControls) {
    for (const auto& want : kDialogs) {
        SCOPED_TRACE("dialog " + std::to_string(want.id) + " \"" + want.caption + "\"");
        DialogWindow dialog = CreateDialogWindow(want.id);
        ASSERT_NE(dialog.get(), nullptr) << "error " << GetLastError();
        std::size_t direct_children = 0;
        for (HWND child = GetWindow(dialog.get(), GW_CHILD); child != nullptr;
             child = GetWindow(child, GW_HWNDNEXT)) {
            ++direct_children;
        }
        EXPECT_EQ(direct_children, want.items.size());
        wchar_t caption[64] = {};
        GetWindowTextW(dialog.get(), caption, 64);
        EXPECT_EQ(Narrow(caption), want.caption);
        for (const auto& item : want.items) {
            if (item.id == IDC_STATIC) {
                continue;
            }
            SCOPED_TRACE(Narrow(item.window_class) + " " + std::to_string(item.id) + " \"" +
                         item.text + "\"");
            HWND control = GetDlgItem(dialog.get(), item.id);
            ASSERT_NE(control, nullptr);
            EXPECT_EQ(ClassOf(control), Narrow(item.window_class));
            EXPECT_EQ(GetWindowLongW(control, GWL_STYLE) & WS_VISIBLE, item.style & WS_VISIBLE);
        }
    }
}

TEST_F(DialogWindows, SplashHasNeitherCaptionNorBorder) {
    DialogWindow splash = CreateDialogWindow(IDD_SPLASH);
    ASSERT_NE(splash.get(), nullptr);
    LONG style = GetWindowLongW(splash.get(), GWL_STYLE);
    EXPECT_EQ(style & WS_CAPTION, 0);
    EXPECT_EQ(style & WS_THICKFRAME, 0);
    EXPECT_NE(style & WS_POPUP, 0);
}

} // namespace
} // namespace cluma::test
