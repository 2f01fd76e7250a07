// The console's power commands for the wall: waking the PCs that are off, shutting down,
// restarting or logging off the PCs whose agents took this console, and opening a web address
// on them. Each goes beside the window (the wake's packets on a thread of their own, each PC's
// command through a proof of its own); each tile says what came of it.
#include "console/CWallTextDlg.h"
#include "console/ClumaDeckDlg.h"
#include "console/known_room.h"
#include "console/proof_book.h"
#include "console/wall_command_ids.h"
#include "discovery/subnet_prefix.h"
#include "discovery/wake_packet.h"
#include "keyed/console_identity.h"
#include "keyed/pc_key_pins.h"
#include "room/room_protocol.h"

#include <algorithm>
#include <string>

namespace {

struct PowerItem {
    unsigned all, selected;
    const char* words; // "Shut down", as the menu and the question say it
    PowerAction action;
    const char* allKeys;
    const char* selectedKeys;
};

constexpr PowerItem kPowerItems[] = {
    {kWallShutDownAll, kWallShutDownSelected, "Shut down", PowerAction::shutdown, "Ctrl+D",
     "Ctrl+Shift+D"},
    {kWallRestartAll, kWallRestartSelected, "Restart", PowerAction::restart, "Ctrl+R",
     "Ctrl+Shift+R"},
    {kWallLogOffAll, kWallLogOffSelected, "Log off", PowerAction::logoff, "Ctrl+G", "Ctrl+Shift+G"},
};

void AppendItem(HMENU menu, UINT id, const std::string& text, bool enabled) {
    ::AppendMenuA(menu, MF_STRING | (enabled ? 0u : MF_GRAYED), id, text.c_str());
}

// The PCs a power command or an address goes to: those listed whose agent took this console.
std::vector<std::string> Proven(std::vector<std::string> addresses) {
    std::erase_if(addresses, [](const std::string& address) {
        const ProofStanding standing = TheProofBook().StandingOf(address);
        return standing != ProofStanding::accepted && standing != ProofStanding::trialRoom;
    });
    return addresses;
}

// The asleep PCs whose hardware address the console knows.
std::vector<std::string> Wakeable(std::vector<std::string> addresses) {
    std::erase_if(addresses,
                  [](const std::string& address) { return !TheKnownRoom().AdapterOf(address); });
    return addresses;
}

// Commands under way at once, each with up to 16 proofs of its own.
constexpr std::size_t kMostCommandsAtOnce = 4;

template <typename Runs> void LetGoOfFinished(Runs& runs) {
    std::erase_if(runs, [](const auto& run) { return run->Finished(); });
}

} // namespace

unsigned PowerCommandId(ConsoleCommand command) {
    switch (command) {
    case ConsoleCommand::wakeAll:
        return kWallWakeAll;
    case ConsoleCommand::wakeSelected:
        return kWallWakeSelected;
    case ConsoleCommand::shutDownAll:
        return kWallShutDownAll;
    case ConsoleCommand::shutDownSelected:
        return kWallShutDownSelected;
    case ConsoleCommand::restartAll:
        return kWallRestartAll;
    case ConsoleCommand::restartSelected:
        return kWallRestartSelected;
    case ConsoleCommand::logOffAll:
        return kWallLogOffAll;
    case ConsoleCommand::logOffSelected:
        return kWallLogOffSelected;
    case ConsoleCommand::openAll:
        return kWallOpenAll;
    case ConsoleCommand::openSelected:
        return kWallOpenSelected;
    default:
        return 0;
    }
}

std::vector<ListedPc> KnownWallPcs() {
    std::vector<ListedPc> known;
    for (const KnownPc& pc : TheKnownRoom().Known(SubnetPrefix())) {
        known.push_back(ListedPc{pc.address, pc.name});
    }
    return known;
}

void ClumaDeckDlg::AppendPowerCommands(HMENU menu, bool onTile) {
    const auto add = [&](WallTargets which, const std::string& whom, bool selected) {
        AppendItem(menu, selected ? kWallWakeSelected : kWallWakeAll,
                   "Wake " + whom + (selected ? "\tCtrl+Shift+W" : "\tCtrl+W"),
                   !Wakeable(m_wall->Asleep(which)).empty());
        const bool proven = !Proven(m_wall->Listed(which)).empty();
        for (const PowerItem& item : kPowerItems) {
            AppendItem(menu, selected ? item.selected : item.all,
                       std::string(item.words) + " " + whom + "...\t" +
                           (selected ? item.selectedKeys : item.allKeys),
                       proven);
        }
        AppendItem(menu, selected ? kWallOpenSelected : kWallOpenAll,
                   selected ? "Open address on " + whom + "...\tCtrl+Shift+O"
                            : std::string("Open address...\tCtrl+O"),
                   proven);
    };
    if (onTile) {
        const int selected = m_wall->CountSelected();
        add(WallTargets::selected,
            selected == 1 ? m_wallMenuName : std::to_string(selected) + " PCs", true);
    }
    add(WallTargets::all, "all", false);
    ::AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
}

void ClumaDeckDlg::WakePcs(WallTargets which) {
    const std::vector<std::string> asleep = Wakeable(m_wall->Asleep(which));
    if (asleep.empty()) {
        return;
    }
    const std::optional<std::string> destination = WakeDestination(ReadConsoleAddress());
    if (!destination) {
        AfxMessageBox("The PCs cannot be woken: a wake goes only to the console's own subnet, "
                      "and the console's address is not set. Set it in the \"set ip\" dialog "
                      "first.",
                      MB_OK | MB_ICONWARNING);
        return;
    }
    std::vector<HardwareAddress> adapters;
    for (const std::string& address : asleep) {
        adapters.push_back(TheKnownRoom().AdapterOf(address).value_or(HardwareAddress{}));
    }
    LetGoOfFinished(m_wakes);
    // Not one packet left (no network, or the system refused the broadcast): the tiles say so
    // rather than "waking" for two minutes.
    m_wakes.push_back(std::make_unique<WakeRun>(
        *destination, std::move(adapters),
        [poster = m_wall->Poster(), wall = m_wall.get(), asleep](bool sent) {
            if (!sent) {
                poster.Post([wall, asleep] {
                    for (const std::string& address : asleep) {
                        wall->Note(address, "wake not sent");
                    }
                });
            }
        }));
    m_wall->WakeSent(asleep);
}

void ClumaDeckDlg::SendToPcs(WallTargets which, const AgentRequest& request) {
    const std::vector<std::string> targets = Proven(m_wall->Listed(which));
    keyed::ConsoleIdentity identity = keyed::LoadConsoleIdentity();
    if (targets.empty() || !identity.key) {
        return;
    }
    LetGoOfFinished(m_powerCommands);
    if (m_powerCommands.size() >= kMostCommandsAtOnce) {
        // Each command is a proof per PC: a presenter's key held down makes no flood of them.
        AfxMessageBox("The PCs are still being sent the last commands: try again in a few "
                      "seconds.",
                      MB_OK | MB_ICONINFORMATION);
        return;
    }
    m_powerCommands.push_back(std::make_unique<RoomCommand>(
        request,
        CommandProof(*identity.key, kKeyPort, ReadConsoleAddress(), keyed::PcKeyPinsPath(),
                     request),
        targets,
        [poster = m_wall->Poster(), wall = m_wall.get()](const std::string& address,
                                                         const std::string& note) {
            poster.Post([wall, address, note] { wall->Note(address, note); });
        }));
}

void ClumaDeckDlg::OnWallPowerCommand(UINT id) {
    if (!m_wall) {
        return;
    }
    const bool selected = (id - kWallWakeAll) % 2 == 1; // each "all" is followed by its selection
    const WallTargets which = selected ? WallTargets::selected : WallTargets::all;
    if (id == kWallWakeAll || id == kWallWakeSelected) {
        WakePcs(which);
        return;
    }
    const std::vector<std::string> targets = Proven(m_wall->Listed(which));
    if (targets.empty()) {
        return;
    }
    const std::string whom = targets.size() == 1 ? m_wall->NameOf(targets.front())
                                                 : std::to_string(targets.size()) + " PCs";
    AgentRequest request;
    if (id == kWallOpenAll || id == kWallOpenSelected) {
        CWallTextDlg ask(this, "Open address on " + whom,
                         "The http or https address each PC opens in the student's browser:",
                         m_openAddress, kMaxOpenAddressBytes);
        const INT_PTR answer = ask.DoModal();
        ::SetForegroundWindow(m_hWnd);
        if (answer != IDOK) {
            return;
        }
        std::string address = ask.Text();
        address.erase(0, address.find_first_not_of(" \t"));
        address.erase(address.find_last_not_of(" \t") + 1);
        m_openAddress = address;
        if (!IsWebAddress(address)) {
            AfxMessageBox("Not sent: only a web address starting with http:// or https:// and a "
                          "host can be opened on the PCs (for example https://example.org/lesson).",
                          MB_OK | MB_ICONWARNING);
            return;
        }
        request.kind = AgentRequest::Kind::open;
        request.address = address;
        SendToPcs(which, request);
        return;
    }
    const auto item =
        std::find_if(std::begin(kPowerItems), std::end(kPowerItems),
                     [id](const PowerItem& i) { return i.all == id || i.selected == id; });
    if (item == std::end(kPowerItems)) {
        return;
    }
    const std::string question = std::string(item->words) + " " + whom + "?";
    if (AfxMessageBox(question.c_str(), MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES) {
        return;
    }
    const std::string countDown =
        "Give the students " + std::to_string(kDefaultPowerDelaySeconds) +
        " seconds to save their work first?\n\nYes: each PC counts down " +
        std::to_string(kDefaultPowerDelaySeconds) + " seconds.\nNo: at once.";
    const int delay = AfxMessageBox(countDown.c_str(), MB_YESNOCANCEL | MB_ICONQUESTION);
    if (delay == IDCANCEL) {
        return;
    }
    request.kind = AgentRequest::Kind::power;
    request.power = item->action;
    request.delaySeconds = delay == IDYES ? kDefaultPowerDelaySeconds : 0;
    SendToPcs(which, request);
}
