#include "console/window_node_list_win32.h"

#include "discovery/subnet_probe.h"
#include "keyed/console_identity.h"
#include "keyed/room_prover.h"
#include "room/room_protocol.h"

#include <optional>
#include <string>
#include <vector>

#include <commctrl.h>

LRESULT WindowNodeList::Send(UINT message, WPARAM wParam, LPARAM lParam) {
    HWND window = window_.load();
    // A list let go of by the console gets nothing. A window destroyed between the load and
    // the send just refuses the message.
    return window != nullptr ? ::SendMessageA(window, message, wParam, lParam) : 0;
}

void WindowNodeList::DeleteAllItems() {
    Send(LVM_DELETEALLITEMS, 0, 0);
}

void WindowNodeList::Hide() {
    if (HWND window = window_.load()) {
        ::ShowWindow(window, SW_HIDE);
    }
}

void WindowNodeList::Show() {
    if (HWND window = window_.load()) {
        ::ShowWindow(window, SW_SHOW);
    }
}

void WindowNodeList::InsertItem(int position, const char* text) {
    LVITEMA item{};
    item.mask = LVIF_TEXT | LVIF_IMAGE;
    item.iItem = position;
    item.pszText = const_cast<char*>(text);
    item.iImage = 0;
    Send(LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item));
}

namespace {

// After each scan the console proves itself to every PC found, so that their agents remember
// it. The key is read (or made, at the user's first start) on the first round, in this thread.
void ProveToListedPcs(ConsoleLists& lists, std::optional<keyed::ConsoleIdentity>& identity) {
    if (!identity) {
        identity = keyed::LoadConsoleIdentity();
        if (!identity->key) {
            ::OutputDebugStringA(("ClumaDeck: no console key: " + identity->error).c_str());
        }
    }
    if (!identity->key) {
        return;
    }
    std::vector<std::string> addresses;
    TheNodeRegistry().ForEach(
        [&addresses](const NodeRecord& record) { addresses.emplace_back(record.address); });
    keyed::ProveToRoom(addresses, kKeyPort, *identity->key, &lists.stopProving);
}

} // namespace

StoppableThread StartRescanThread(const std::shared_ptr<ConsoleLists>& lists) {
    return StoppableThread(
        [lists] {
            std::optional<keyed::ConsoleIdentity> identity;
            RescanLoop(&lists->pair, &lists->stop, [&lists, &identity] {
                if (lists->scanned) {
                    std::vector<std::pair<std::string, std::string>> found;
                    TheNodeRegistry().ForEach([&found](const NodeRecord& record) {
                        found.emplace_back(record.address, record.name);
                    });
                    lists->scanned(std::move(found));
                }
                ProveToListedPcs(*lists, identity);
            });
        },
        [lists] {
            lists->stopProving = true;
            lists->stop.Request();
        });
}
