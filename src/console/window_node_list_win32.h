// The console's list views as the rescan sees them: list-view messages sent to a window that
// the console lets go of when it is destroyed. The rescan thread holds these objects, not
// the console, so a refresh that comes after the console has gone touches nothing of it.
#pragma once

#include "console/stoppable_thread_win32.h"
#include "discovery/rescan_loop.h"

#include <windows.h>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class WindowNodeList : public NodeListView {
public:
    void Attach(HWND list) { window_.store(list); }
    void Detach() { window_.store(nullptr); }

    void DeleteAllItems() override;
    void Hide() override;
    void Show() override;
    void InsertItem(int position, const char* text, const char* address) override;

    // The address the item at the index stands for; on the list's own (window) thread.
    // nullopt when there is no such item.
    std::optional<std::string> AddressOfItem(int item);

private:
    LRESULT Send(UINT message, WPARAM wParam, LPARAM lParam);
    std::atomic<HWND> window_{nullptr};
    // Each item carries a number of its own, which names its address here. A number is kept
    // from before its item is inserted until after the list is emptied, so every item the
    // window thread can see has its address here.
    std::mutex addressesLock_;
    std::map<LPARAM, std::string> addresses_;
    LPARAM nextNumber_ = 1;
};

// The two lists in the order the rescan takes them, and what stops the rescan, kept alive by
// whoever still uses them.
struct ConsoleLists {
    WindowNodeList spareList;
    WindowNodeList nodeList;
    RescanListPair pair{&spareList, &nodeList};
    RescanStop stop;
    // Told, on the rescan's thread, the addresses and names each scan found once the list
    // shows them; set before the rescan starts.
    std::function<void(std::vector<std::pair<std::string, std::string>>)> scanned;
};

// Starts the rescan loop on a thread of its own, sharing the lists; not Started() when no
// thread could be started (the list then keeps the first probe's result). After each scan the
// console proves itself to the PCs listed, beside the rescan (see keyed/room_prover.h), and
// keeps what each proof said in TheProofBook.
StoppableThread StartRescanThread(const std::shared_ptr<ConsoleLists>& lists);
