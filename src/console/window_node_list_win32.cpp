#include "console/window_node_list_win32.h"

#include "console/known_room.h"
#include "console/proof_book.h"
#include "discovery/subnet_prefix.h"
#include "discovery/subnet_probe.h"
#include "keyed/console_identity.h"
#include "keyed/room_prover.h"
#include "room/room_protocol.h"

#include <commctrl.h>

LRESULT WindowNodeList::Send(UINT message, WPARAM wParam, LPARAM lParam) {
    HWND window = window_.load();
    // A list let go of by the console gets nothing. A window destroyed between the load and
    // the send just refuses the message.
    return window != nullptr ? ::SendMessageA(window, message, wParam, lParam) : 0;
}

void WindowNodeList::DeleteAllItems() {
    Send(LVM_DELETEALLITEMS, 0, 0);
    std::lock_guard<std::mutex> hold(addressesLock_);
    addresses_.clear();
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

void WindowNodeList::InsertItem(int position, const char* text, const char* address) {
    LVITEMA item{};
    item.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM;
    item.iItem = position;
    item.pszText = const_cast<char*>(text);
    item.iImage = 0;
    {
        std::lock_guard<std::mutex> hold(addressesLock_);
        item.lParam = nextNumber_++;
        addresses_[item.lParam] = address;
    }
    Send(LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item));
}

std::optional<std::string> WindowNodeList::AddressOfItem(int index) {
    LVITEMA item{};
    item.mask = LVIF_PARAM;
    item.iItem = index;
    if (index < 0 || Send(LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item)) == FALSE) {
        return std::nullopt;
    }
    std::lock_guard<std::mutex> hold(addressesLock_);
    auto found = addresses_.find(item.lParam);
    if (found == addresses_.end()) {
        return std::nullopt; // an item put there by another program
    }
    return found->second;
}

namespace {

// The console proves itself to the PCs it lists. Its key is read (or made, at the user's first
// start) at the first scan, on the rescan's thread; without one, no PC is ever proven.
std::unique_ptr<keyed::RoomProver> StartRoomProofs() {
    keyed::ConsoleIdentity identity = keyed::LoadConsoleIdentity();
    if (!identity.key) {
        ::OutputDebugStringA(("ClumaDeck: no console key: " + identity.error).c_str());
        return nullptr;
    }
    return std::make_unique<keyed::RoomProver>(
        keyed::ProofToPc(*identity.key, kKeyPort, ReadConsoleAddress(), {"mac"}),
        [](const std::string& address, const keyed::ProofResult& result) {
            TheProofBook().Note(address, result);
            TheKnownRoom().Learned(address, result); // its hardware address, for a wake
        });
}

} // namespace

StoppableThread StartRescanThread(const std::shared_ptr<ConsoleLists>& lists) {
    return StoppableThread(
        [lists] {
            std::unique_ptr<keyed::RoomProver> proofs; // ended, and waited for, with the loop
            bool proofsTried = false;
            RescanLoop(&lists->pair, &lists->stop, [&lists, &proofs, &proofsTried] {
                std::vector<std::pair<std::string, std::string>> found;
                std::vector<std::string> addresses;
                TheNodeRegistry().ForEach([&found, &addresses](const NodeRecord& record) {
                    found.emplace_back(record.address, record.name);
                    addresses.emplace_back(record.address);
                });
                TheProofBook().Follow(addresses);
                TheKnownRoom().Listed(found);
                if (lists->scanned) {
                    lists->scanned(std::move(found));
                }
                if (!proofsTried) {
                    proofsTried = true;
                    proofs = StartRoomProofs();
                }
                if (proofs) {
                    proofs->Ask(addresses); // at once: the proofs run beside the rescan
                }
            });
        },
        [lists] { lists->stop.Request(); });
}
