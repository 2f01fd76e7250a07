// The console's commands for the wall: its context menu, and what the menu and the shortcuts
// do to the room (lock, unlock, a message, the selection). The wall sends each command to the
// PCs that can take it; a PC whose server never reported is left out (the wall says it can be
// watched, not locked).
#include "console/CWallTextDlg.h"
#include "console/ClumaDeckDlg.h"
#include "console/wall_command_ids.h"
#include "discovery/local_address_file.h"
#include "discovery/subnet_prefix.h"
#include "keyed/pc_key_pins.h"
#include "platform/module_path.h"

#include <algorithm>
#include <string>

namespace {

// "PC 7" for one PC, "3 PCs" for more.
std::string Whom(int count, const std::string& oneName) {
    return count == 1 ? oneName : std::to_string(count) + " PCs";
}

void AppendItem(HMENU menu, UINT id, const std::string& text, bool enabled) {
    ::AppendMenuA(menu, MF_STRING | (enabled ? 0u : MF_GRAYED), id, text.c_str());
}

} // namespace

void ClumaDeckDlg::AppendWallCommands(HMENU menu, bool onTile) {
    const int all = m_wall->CountTargets(WallTargets::all);
    if (onTile) {
        const int selected = m_wall->CountSelected();
        const int able = m_wall->CountTargets(WallTargets::selected);
        const std::string whom = Whom(selected, m_wallMenuName);
        AppendItem(menu, kWallLockSelected, "Lock " + whom + "\tCtrl+Shift+K", able > 0);
        AppendItem(menu, kWallUnlockSelected, "Unlock " + whom + "\tCtrl+Shift+U", able > 0);
        AppendItem(menu, kWallMessageSelected, "Message to " + whom + "...\tCtrl+Shift+T",
                   able > 0);
        AppendItem(menu, kWallShowSelected, "Show my screen to " + whom + "\tCtrl+Shift+S",
                   selected > 0);
        AppendItem(menu, kWallShowThisPc, "Show this PC to the room", true);
        ::AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
    }
    AppendItem(menu, kWallLockAll, "Lock all\tCtrl+K", all > 0);
    AppendItem(menu, kWallUnlockAll, "Unlock all\tCtrl+U", all > 0);
    AppendItem(menu, kWallMessageAll, "Message to all...\tCtrl+T", all > 0);
    AppendItem(menu, kWallLockLine, "Lock line...", true);
    AppendItem(menu, kWallSelectAll, "Select all\tCtrl+A", true);
    ::AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
}

// After the board, the pen and the magnifier, whose places in the menu stay as they were.
void ClumaDeckDlg::AppendShowCommands(HMENU menu) {
    AppendItem(menu, kWallShowAll, "Show my screen\tCtrl+S", m_wall->CountTiles() > 0);
    ::AppendMenuA(menu, MF_STRING | (m_showInWindow ? MF_CHECKED : MF_UNCHECKED), kWallShowInWindow,
                  "Show in a window");
    ::AppendMenuA(menu, MF_STRING | (m_showEveryMonitor ? MF_CHECKED : MF_UNCHECKED),
                  kWallShowEveryMonitor, "Show every monitor");
    AppendItem(menu, kWallStopShow, "Stop showing\tCtrl+E", m_wall->Showing());
    ::AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
}

// The wall's menu gives the same commands as the shortcuts and the hidden buttons.
void ClumaDeckDlg::ShowWallMenu(HMENU menu, POINT at, const ListedPc* on) {
    std::optional<keyed::PublicKey> shownKey;
    if (on != nullptr) {
        m_wallMenuName = on->name;
        m_wallMenuAddress = on->address;
        const std::vector<std::string> answering = m_wall->Listed(WallTargets::all);
        const bool off =
            std::find(answering.begin(), answering.end(), on->address) == answering.end();
        ::AppendMenuA(menu, MF_STRING | (off ? MF_GRAYED : 0u), kWallWatch,
                      ("Watch " + on->name).c_str());
        shownKey = m_wall->ShownNewKey(on->address);
        if (shownKey) {
            ::AppendMenuA(menu, MF_STRING, kWallAcceptKey, "Accept this PC's new key...");
        }
        ::AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
    }
    AppendWallCommands(menu, on != nullptr);
    ::AppendMenuA(menu, MF_STRING, IDC_DRAWIMG, "Annotation board\tCtrl+B");
    ::AppendMenuA(menu, MF_STRING, IDC_COLORSEL, "Pen colour...\tCtrl+L");
    ::AppendMenuA(menu, MF_STRING, IDC_ZOOM, "Magnifier\tCtrl+M");
    ::AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
    AppendShowCommands(menu);
    AppendPowerCommands(menu, on != nullptr);
    ::AppendMenuA(menu, MF_STRING, IDC_EXIT, "Exit\tCtrl+Q");
    const UINT chosen = ::TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_NONOTIFY, at.x,
                                         at.y, 0, m_hWnd, nullptr);
    if (chosen == kWallWatch && on != nullptr) {
        ActivateNode(on->name.c_str(), on->address);
    } else if (chosen == kWallAcceptKey && on != nullptr && shownKey) {
        AskToAcceptPcKey(*on, *shownKey);
    } else if (chosen != 0) {
        PostMessage(WM_COMMAND, MAKEWPARAM(chosen, BN_CLICKED), 0);
    }
}

// A PC installed again, or one that took another PC's address, shows a key other than the one
// the console knows it by: only the presenter can tell which, from both fingerprints (the PC's
// agent logs its own when it makes it). No is the default answer.
void ClumaDeckDlg::AskToAcceptPcKey(const ListedPc& pc, const keyed::PublicKey& shown) {
    const std::optional<keyed::PublicKey> known =
        keyed::PinnedPcKey(keyed::PcKeyPinsPath(), pc.address);
    const std::string question =
        pc.name + " (" + pc.address +
        ") shows another key than the one this console knows it by.\n\n" +
        "Known key: " + (known ? keyed::Fingerprint(*known) : std::string("none")) + "\n" +
        "Shown now: " + keyed::Fingerprint(shown) + "\n\n" +
        "Accept the new key only if this PC was installed again or took a new address, and the "
        "fingerprint shown now is the PC's own. Accept it?";
    if (AfxMessageBox(question.c_str(), MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) != IDYES) {
        return;
    }
    std::string error;
    if (!m_wall->AcceptNewKey(pc.address, shown, error)) {
        AfxMessageBox(("The new key was not kept: " + error).c_str(), MB_OK | MB_ICONERROR);
    }
}

namespace {

// The console has the keyboard back once the dialog closes, so that the next shortcut reaches
// it at once (the console hangs from the desktop window, which the system does not
// activate again by itself everywhere).
INT_PTR AskAndComeBack(CWallTextDlg& ask, HWND console) {
    const INT_PTR answer = ask.DoModal();
    ::SetForegroundWindow(console);
    return answer;
}

} // namespace

void ClumaDeckDlg::OnWallCommand(UINT id) {
    if (!m_wall) {
        return;
    }
    const bool selected =
        id == kWallLockSelected || id == kWallUnlockSelected || id == kWallMessageSelected;
    const WallTargets which = selected ? WallTargets::selected : WallTargets::all;
    switch (id) {
    case kWallSelectAll:
        m_wall->SelectAll();
        return;
    case kWallLockAll:
    case kWallLockSelected:
        m_wall->Send(which, {ScreenCommandKind::lock, CodePageToUtf8(m_lockLine)});
        return;
    case kWallUnlockAll:
    case kWallUnlockSelected:
        m_wall->Send(which, {ScreenCommandKind::unlock, ""});
        return;
    case kWallLockLine: {
        CWallTextDlg ask(this, "Lock line",
                         "The line the students see on their locked screens:", m_lockLine);
        if (AskAndComeBack(ask, m_hWnd) == IDOK) {
            m_lockLine = ask.Text();
        }
        return;
    }
    case kWallMessageAll:
    case kWallMessageSelected: {
        const int count = m_wall->CountTargets(which);
        if (count == 0) {
            return;
        }
        CWallTextDlg ask(this, selected ? "Message to the selected PCs" : "Message to all PCs",
                         "The message the students see until they close it:", "");
        if (AskAndComeBack(ask, m_hWnd) == IDOK && !ask.Utf8Text().empty()) {
            m_wall->Send(which, {ScreenCommandKind::message, ask.Utf8Text()});
        }
        return;
    }
    default:
        return;
    }
}

namespace {

// The console's own address, from its local address file: the show's packets leave through
// the interface that has it. Empty (the system's choice) when the file cannot be read.
std::string ConsoleAddress() {
    const LocalAddressReading reading =
        ReadLocalAddressHead(PathBesideModule(kLocalAddressFileName));
    if (reading.status != LocalAddressFileStatus::ok) {
        return {};
    }
    const AddressFields fields = ParseAddressFields(reading.text);
    std::string address;
    for (const std::optional<std::uint8_t>& field : fields) {
        if (!field) {
            return {};
        }
        address += (address.empty() ? "" : ".") + std::to_string(*field);
    }
    return address;
}

} // namespace

void ClumaDeckDlg::OnShowCommand(UINT id) {
    if (!m_wall) {
        return;
    }
    switch (id) {
    case kWallShowAll:
        m_wall->StartShow(WallTargets::all, "", m_showInWindow, m_showEveryMonitor,
                          ConsoleAddress());
        return;
    case kWallShowSelected:
        if (m_wall->CountSelected() > 0) {
            m_wall->StartShow(WallTargets::selected, "", m_showInWindow, m_showEveryMonitor,
                              ConsoleAddress());
        }
        return;
    case kWallShowThisPc:
        // The PC's screen to every other PC; the PC itself keeps working.
        if (!m_wallMenuAddress.empty()) {
            m_wall->StartShow(WallTargets::all, m_wallMenuAddress, m_showInWindow, false,
                              ConsoleAddress());
        }
        return;
    case kWallShowInWindow:
        m_showInWindow = !m_showInWindow;
        return;
    case kWallShowEveryMonitor:
        m_showEveryMonitor = !m_showEveryMonitor;
        return;
    case kWallStopShow:
        m_wall->StopShow();
        return;
    default:
        return;
    }
}
