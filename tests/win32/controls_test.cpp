// Control wrappers bound by DDX_Control in a real dialog: the console's list views with a shared
// image list, the address control, an owner-drawn button, a picture and run-time class names.
#include <gtest/gtest.h>

#include <string>

#include "console/CListCtrlEx.h"
#include "support/scripted_dialog.h"
#include "support/test_resources.h"

namespace {

// Owner-drawn button that records each DrawItem call it receives, so a test can tell that the draw
// request reached this object and for which window and control id.
class DrawnButton : public CButton {
public:
    // Starts at 0 and grows by one per DrawItem call; the owner-drawn test expects at least 1
    // after a forced repaint.
    int m_draws = 0;
    UINT m_lastId = 0;
    HWND m_lastItem = nullptr;
    void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override {
        ++m_draws;
        // The id and window from the draw request are kept so the test can compare them with
        // IDC_DRAWN_BUTTON and the button's own m_hWnd.
        m_lastId = lpDrawItemStruct->CtlID;
        m_lastItem = lpDrawItemStruct->hwndItem;
        CDC dc(lpDrawItemStruct->hDC);
        dc.FillSolidRect(&lpDrawItemStruct->rcItem, RGB(0, 102, 255));
    }
};

// Test dialog whose members are bound to the resource's controls when DoDataExchange runs;
// m_images is not bound to any control, so it stays with the dialog object after DoModal has
// destroyed the windows.
class ControlsDialog : public ScriptedDialog {
public:
    using ScriptedDialog::ScriptedDialog;
    CListCtrlEx m_nodeList; // the console's list class
    CListCtrlEx m_spareList;
    CIPAddressCtrl m_address;
    DrawnButton m_drawn;
    CStatic m_picture;
    CImageList m_images;

protected:
    // The base exchange runs first, then each DDX_Control attaches the control with that id to its
    // member, so the script sees live windows through these objects.
    void DoDataExchange(CDataExchange* pDX) override {
        ScriptedDialog::DoDataExchange(pDX);
        DDX_Control(pDX, IDC_NODE_LIST, m_nodeList);
        DDX_Control(pDX, IDC_SPARE_LIST, m_spareList);
        DDX_Control(pDX, IDC_ADDRESS, m_address);
        DDX_Control(pDX, IDC_DRAWN_BUTTON, m_drawn);
        DDX_Control(pDX, IDC_PICTURE, m_picture);
    }
};

// The cast is valid only because every script here is run by a ControlsDialog, which passes itself
// as d.
ControlsDialog& Controls(ScriptedDialog& d) {
    return static_cast<ControlsDialog&>(d);
}

// A 300-character name is inserted and read back whole, alongside an empty name and a short one.
TEST(ListControl, InsertsReadsAndFindsTheFirstSelectedItem) {
    const std::string longName(300, 'n');
    ControlsDialog dialog(IDD_CONTROLS, [&](ScriptedDialog& d) {
        CListCtrl& list = Controls(d).m_nodeList;
        EXPECT_EQ(list.InsertItem(0, "alpha", 0), 0);
        EXPECT_EQ(list.InsertItem(1, "", 0), 1);
        EXPECT_EQ(list.InsertItem(2, longName.c_str(), 0), 2);
        EXPECT_EQ(list.GetItemCount(), 3);
        EXPECT_EQ(list.GetItemText(0, 0), "alpha");
        EXPECT_EQ(list.GetItemText(1, 0), "");
        EXPECT_EQ(list.GetItemText(2, 0), longName);
        // A 4-byte buffer holds three characters and the terminator, so "alpha" comes back as
        // "alp" with a count of 3.
        char small[4];
        EXPECT_EQ(list.GetItemText(0, 0, small, sizeof small), 3);
        EXPECT_STREQ(small, "alp") << "cut to the buffer and terminated";

        EXPECT_EQ(list.GetNextItem(-1, LVNI_SELECTED), -1);
        // Item 2 is selected before item 1; GetNextItem from -1 searches from index 0, so it
        // reports 1 whatever the order of selection.
        list.SetItemState(2, LVIS_SELECTED, LVIS_SELECTED);
        list.SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
        EXPECT_EQ(list.GetNextItem(-1, LVNI_SELECTED), 1) << "the lowest selected index";
        EXPECT_TRUE(list.DeleteAllItems());
        EXPECT_EQ(list.GetItemCount(), 0);
        // Each script ends the dialog with IDOK as its last step, so DoModal returning IDOK shows
        // the script ran to its end.
        d.EndDialog(IDOK);
    });
    ASSERT_EQ(dialog.DoModal(), IDOK);
}

TEST(ListControl, SharesItsImageListWhichOutlivesTheControls) {
    // The handle is kept outside the script so it can be checked after the dialog and both lists
    // are gone.
    HIMAGELIST images = nullptr;
    ControlsDialog dialog(IDD_CONTROLS, [&](ScriptedDialog& d) {
        ControlsDialog& self = Controls(d);
        // 32x32 images, 32-bit colour, room for one image, growing by one.
        ASSERT_TRUE(self.m_images.Create(32, 32, ILC_COLOR32, 1, 1));
        EXPECT_EQ(self.m_images.Add(::LoadIconA(nullptr, IDI_APPLICATION)), 0);
        EXPECT_EQ(self.m_images.GetImageCount(), 1);
        images = self.m_images.m_hImageList;
        self.m_nodeList.SetImageList(&self.m_images, LVSIL_NORMAL);
        self.m_spareList.SetImageList(&self.m_images, LVSIL_NORMAL);
        EXPECT_EQ(self.m_nodeList.GetImageList(LVSIL_NORMAL), images);
        // The share style is what the check after DoModal relies on: with it set, destroying the
        // lists leaves the image list to its owner.
        EXPECT_NE(self.m_nodeList.GetStyle() & LVS_SHAREIMAGELISTS, 0u);
        d.EndDialog(IDOK);
    });
    ASSERT_EQ(dialog.DoModal(), IDOK);
    // Both lists are destroyed; the image list is still the dialog object's, whole.
    EXPECT_EQ(dialog.m_images.m_hImageList, images);
    // Still one image once both lists are destroyed, so neither list deleted the shared image
    // list.
    EXPECT_EQ(::ImageList_GetImageCount(images), 1);
}

// The console's list never erases: whatever lies behind it (the console's picture) stays, even
// where the list view would fill its background colour.
TEST(ListControl, TheConsolesListLeavesItsBackgroundUnpainted) {
    // The memory bitmap is painted red and the list's background colour is set to blue, so a list
    // that erased would turn the pixel blue.
    ControlsDialog dialog(IDD_CONTROLS, [](ScriptedDialog& d) {
        CListCtrlEx& list = Controls(d).m_nodeList;
        list.SendMessage(LVM_SETBKCOLOR, 0, RGB(0, 0, 255));
        CClientDC screen(&list);
        CBitmap canvas; // deleted after the memory context has deselected it
        canvas.CreateCompatibleBitmap(&screen, 50, 50);
        CCompatibleDC memory(&screen);
        memory.SelectObject(&canvas);
        const RECT all{0, 0, 50, 50};
        CBrush behind(RGB(255, 0, 0));
        memory.FillRect(&all, &behind);
        // WM_ERASEBKGND takes the device context in wParam; TRUE tells the sender the background
        // counts as erased, even though nothing was drawn.
        EXPECT_EQ(list.SendMessage(WM_ERASEBKGND, reinterpret_cast<WPARAM>(memory.GetSafeHdc())),
                  TRUE);
        EXPECT_EQ(memory.GetPixel(10, 10), RGB(255, 0, 0));
        d.EndDialog(IDOK);
    });
    ASSERT_EQ(dialog.DoModal(), IDOK);
}

// One address case: the dotted text, the packed address expected (first field in the highest
// byte), and the field count GetAddress should report.
struct AddressCase {
    const char* text;
    DWORD address;
    int fields;
};

TEST(AddressControl, ReadsTheDottedTextItWasGiven) {
    const AddressCase cases[] = {
        {"192.168.1.10", 0xC0A8010A, 4},
        {"192.168.1.10 ", 0xC0A8010A, 4}, // as the local address file holds it
        {"10.0.0.5", 0x0A000005, 4},
        {"255.255.255.255", 0xFFFFFFFF, 4},
        {"0.0.0.0", 0x00000000, 4},
    };
    ControlsDialog dialog(IDD_CONTROLS, [&](ScriptedDialog& d) {
        CIPAddressCtrl& address = Controls(d).m_address;
        for (const AddressCase& c : cases) {
            SCOPED_TRACE(c.text);
            address.SetWindowText(c.text);
            DWORD value = 1;
            EXPECT_EQ(address.GetAddress(value), c.fields);
            EXPECT_EQ(value, c.address);
            EXPECT_FALSE(address.IsBlank());
        }
        // A field changed by the user stays as typed.
        address.SetWindowText("10.0.0.5");
        ::SetWindowTextA(::GetWindow(address, GW_CHILD), "7");
        DWORD typed = 0;
        EXPECT_EQ(address.GetAddress(typed), 4);
        EXPECT_NE(typed, 0x0A000005u);
        EXPECT_TRUE((typed >> 24) == 7 || (typed & 0xFF) == 7) << std::hex << typed;
        address.SetWindowText("");
        EXPECT_TRUE(address.IsBlank());
        address.SetAddress(0x01020304);
        // After ClearAddress, GetAddress reports 0 filled fields and a value of 0, and the control
        // counts as blank.
        address.ClearAddress();
        DWORD value = 1;
        EXPECT_EQ(address.GetAddress(value), 0);
        EXPECT_EQ(value, 0u) << "blank fields count as 0";
        EXPECT_TRUE(address.IsBlank());
        address.SetAddress(0x0A000005);
        // The four-byte form fills the fields in order: a gets the first field (10) and e the last
        // (5).
        BYTE a = 0, b = 0, c = 0, e = 0;
        EXPECT_EQ(address.GetAddress(a, b, c, e), 4);
        EXPECT_EQ(a, 10);
        EXPECT_EQ(e, 5);
        d.EndDialog(IDOK);
    });
    ASSERT_EQ(dialog.DoModal(), IDOK);
}

// Parsing accepts surrounding spaces and CR LF, and fields of up to three digits with leading
// zeros; it rejects values over 255, three or five fields, an empty field, trailing text,
// four-digit fields, signs and empty text.
TEST(AddressControl, ParsesOnlyWholeDottedAddresses) {
    const struct {
        const char* text;
        bool ok;
        DWORD address;
    } cases[] = {
        {"192.168.1.10", true, 0xC0A8010A},
        {" 10.0.0.5 \r\n", true, 0x0A000005},
        {"255.255.255.255", true, 0xFFFFFFFF},
        {"001.002.003.004", true, 0x01020304},
        {"256.1.1.1", false, 0},
        {"1.2.3", false, 0},
        {"1.2.3.4.5", false, 0},
        {"1..3.4", false, 0},
        {"1.2.3.4x", false, 0},
        {"0001.2.3.4", false, 0},
        {"-1.2.3.4", false, 0},
        {"", false, 0},
    };
    for (const auto& c : cases) {
        // A sentinel that a failed parse must leave untouched; a successful parse must replace it.
        DWORD address = 0xDEADBEEF;
        EXPECT_EQ(ParseDottedAddress(c.text, address), c.ok) << c.text;
        EXPECT_EQ(address, c.ok ? c.address : 0xDEADBEEF) << c.text;
    }
}

// The repaint goes through the dialog, which passes the draw request on to the button object's
// DrawItem.
TEST(OwnerDrawnButton, DrawsItsFaceThroughThePassedOnDrawItem) {
    ControlsDialog dialog(IDD_CONTROLS, [](ScriptedDialog& d) {
        DrawnButton& button = Controls(d).m_drawn;
        // A hidden window has nothing to paint, so it is shown, without taking activation, before
        // the repaint.
        d.ShowWindow(SW_SHOWNOACTIVATE);
        button.Invalidate(FALSE);
        button.UpdateWindow();
        EXPECT_GE(button.m_draws, 1);
        EXPECT_EQ(button.m_lastId, static_cast<UINT>(IDC_DRAWN_BUTTON));
        EXPECT_EQ(button.m_lastItem, button.m_hWnd);
        d.EndDialog(IDOK);
    });
    ASSERT_EQ(dialog.DoModal(), IDOK);
}

TEST(PictureControl, ShowsTheBitmapItIsGiven) {
    CBitmap picture;
    ASSERT_TRUE(picture.LoadBitmap(IDB_TEST_PICTURE));
    ControlsDialog dialog(IDD_CONTROLS, [&](ScriptedDialog& d) {
        CStatic& control = Controls(d).m_picture;
        // A picture control starts with no bitmap; after SetBitmap it reports the same handle it
        // was given.
        EXPECT_EQ(control.GetBitmap(), nullptr);
        control.SetBitmap(picture);
        EXPECT_EQ(control.GetBitmap(), static_cast<HBITMAP>(picture));
        control.SetBitmap(nullptr);
        d.EndDialog(IDOK);
    });
    ASSERT_EQ(dialog.DoModal(), IDOK);
}

// A bound control is returned as its member object, while an unbound one comes back as a CWnd
// pointer that stays the same across calls; an id with no control gives nullptr.
TEST(DialogItems, BoundControlsAreTheirObjectsOthersAreKeptViews) {
    ControlsDialog dialog(IDD_CONTROLS, [](ScriptedDialog& d) {
        EXPECT_EQ(d.GetDlgItem(IDC_ADDRESS), &Controls(d).m_address);
        CWnd* text = d.GetDlgItem(IDC_PLAIN_TEXT);
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(d.GetDlgItem(IDC_PLAIN_TEXT), text);
        EXPECT_EQ(text->GetDlgCtrlID(), IDC_PLAIN_TEXT);
        EXPECT_EQ(text->GetParent(), &d);
        std::string caption;
        text->GetWindowText(caption);
        EXPECT_EQ(caption, "plain");
        EXPECT_EQ(d.GetDlgItem(4242), nullptr);
        d.EndDialog(IDOK);
    });
    ASSERT_EQ(dialog.DoModal(), IDOK);
}

// CListCtrlEx names itself with CListCtrl as its base; DrawnButton, which declares no class of its
// own, reports CButton; the dialog counts as a CDialog but not a CDialogEx.
TEST(RuntimeClass, NamesTheClassAndItsBases) {
    CListCtrlEx list;
    const CRuntimeClass* runtimeClass = list.GetRuntimeClass();
    EXPECT_STREQ(runtimeClass->m_lpszClassName, "CListCtrlEx");
    EXPECT_STREQ(runtimeClass->m_pBaseClass->m_lpszClassName, "CListCtrl");
    EXPECT_TRUE(list.IsKindOf(RUNTIME_CLASS(CListCtrl)));
    EXPECT_TRUE(list.IsKindOf(RUNTIME_CLASS(CWnd)));
    EXPECT_TRUE(list.IsKindOf(RUNTIME_CLASS(CObject)));
    EXPECT_FALSE(list.IsKindOf(RUNTIME_CLASS(CButton)));
    EXPECT_FALSE(list.IsKindOf(nullptr));
    DrawnButton button; // no declaration of its own: its nearest base's
    EXPECT_STREQ(button.GetRuntimeClass()->m_lpszClassName, "CButton");
    ControlsDialog dialog(IDD_CONTROLS);
    EXPECT_TRUE(dialog.IsKindOf(RUNTIME_CLASS(CDialog)));
    EXPECT_FALSE(dialog.IsKindOf(RUNTIME_CLASS(CDialogEx)));
}

} // namespace
