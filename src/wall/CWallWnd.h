// CWallWnd: the console's wall, a child window over the console's free area (right of the node
// list, below the two buttons) that shows a live thumbnail of every listed PC's screen with its
// name beneath, in the list's order. Each PC's screen server makes its thumbnail small before
// sending it, through a connection of its own that proves this console with its key as the
// viewer does; a still screen sends nothing. The window draws the console's backdrop beneath
// the tiles, so that with no PC listed the console looks as it always has.
#pragma once

#include "framework/Framework.h"
#include "framework/PostedWork.h"
#include "keyed/signing_keys.h"
#include "remote/vnc_connection.h"
#include "wall/show_caster_win32.h"
#include "wall/show_fanout.h"
#include "wall/wall_layout.h"
#include "wall/wall_tiles.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// What the wall asks of the console.
struct WallHooks {
    std::function<std::vector<ListedPc>()> listed;    // the node list's PCs, in its order
    std::function<std::vector<std::string>()> asking; // the PCs asking the presenter now
    std::function<void(const ListedPc&)> open;        // a double click on a tile
    std::function<void(HMENU menu, POINT at, const ListedPc* on)> contextMenu; // a right click
    // What the console's proof to the PC said, when the presenter should know (any thread).
    std::function<std::optional<std::string>(const std::string& address)> proofCaption;
    // The PCs the console knows (pinned key and hardware address) in its subnet: those the
    // scan does not list stay on the wall as tiles "off".
    std::function<std::vector<ListedPc>()> known;
};

class CWallWnd : public CWnd {
public:
    CWallWnd(WallHooks hooks, std::optional<keyed::SecretKey> consoleKey, std::string password,
             HBITMAP backdrop);
    ~CWallWnd() override;

    // Creates the wall over the rectangle of the parent's client area, showing these PCs.
    bool CreateWall(CWnd* parent, const RECT& rect, std::vector<ListedPc> listed);

    // The PCs a scan found, in the list's order, once the scan has ended: the registry is
    // emptied at each scan's start, so the wall follows whole scans, never the registry.
    void Follow(const std::vector<ListedPc>& listed);
    // How the rescan's thread hands the wall a scan's PCs.
    WorkPoster Poster() const { return m_work.Poster(); }

    // Sends the lock, the unlock or a message to the PCs that can take it; returns how many.
    int Send(WallTargets which, const ScreenCommand& command);
    // How many PCs a command would go to, and how many are selected.
    int CountTargets(WallTargets which) const { return int(m_tiles.Targets(which).size()); }
    int CountSelected() const { return m_tiles.SelectedCount(); }
    int CountTiles() const { return int(m_tiles.Tiles().size()); }
    void SelectAll();

    // Shows the room a screen: the presenter's (source empty) or the PC's at source, to every PC
    // or to the selected ones, full-screen or in a window; the presenter's main monitor, or
    // the whole desktop over every monitor; a show on before ends first. The console's address
    // (localAddress) is where the group's packets leave from. Returns how many PCs were chosen.
    int StartShow(WallTargets which, const std::string& source, bool inWindow, bool everyMonitor,
                  const std::string& localAddress);
    // Ends the show on every PC at once.
    void StopShow();
    bool Showing() const { return m_tiles.ShowOn(); }
    // The PCs that do not answer, and those listed, all or the selected ones (see WallTiles).
    std::vector<std::string> Asleep(WallTargets which) const { return m_tiles.Asleep(which); }
    std::vector<std::string> Listed(WallTargets which) const { return m_tiles.Listed(which); }
    // The name a PC's tile shows, empty when it has none.
    std::string NameOf(const std::string& address) const;
    // A wake went to these PCs; a command's outcome for one PC, under its tile for a while.
    void WakeSent(const std::vector<std::string>& addresses);
    void Note(const std::string& address, const std::string& note);

    // The key the PC at address showed when the tile's last connection ended as its key changed
    // (also while it tries again); nullopt otherwise.
    std::optional<keyed::PublicKey> ShownNewKey(const std::string& address) const;
    // The presenter accepted it: the console knows the PC by that key from now on, and its
    // tile connects again. False with error set when the key cannot be kept.
    bool AcceptNewKey(const std::string& address, const keyed::PublicKey& key, std::string& error);

protected:
    afx_msg int OnCreate(LPCREATESTRUCTA lpCreateStruct);
    afx_msg void OnDestroy();
    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
    afx_msg void OnRButtonUp(UINT nFlags, CPoint point);

    DECLARE_MESSAGE_MAP()

private:
    class Listener;
    class SourceListener;
    struct Link {
        unsigned generation = 0;
        std::unique_ptr<Listener> listener;
        std::unique_ptr<VncConnection> connection;
        bool showSent = false; // this connection was sent the show on now
    };

    void TryAgain();
    void Connect(const std::string& address);
    void Disconnect(const std::string& address);
    // Ends a PC's connection: it gets no more of the show first.
    void DropLink(std::map<std::string, Link>::iterator link);
    // Sends the show's ticket to a chosen PC that can take it and was not sent it on this
    // connection, and routes its packets over the connection when it asks.
    void FollowShow(const std::string& address);
    void OnOutcome(const std::string& address, unsigned generation, ConnectionOutcome outcome);
    void OnPictureChanged(const std::string& address, unsigned generation);
    void OnScreenState(const std::string& address, unsigned generation, ScreenState state);
    void OnKeyChanged(const std::string& address, unsigned generation, const keyed::PublicKey& key);
    void InvalidateTile(int index);
    void PaintTile(HDC dc, int index);
    WallLayout Layout() const;

    WallHooks m_hooks;
    std::optional<keyed::SecretKey> m_consoleKey;
    std::string m_password;
    HBITMAP m_backdrop; // the console's, drawn beneath the tiles; not ours to delete
    std::vector<ListedPc> m_firstListed; // shown from the wall's creation
    POINT m_origin{};                    // where the wall sits on the console
    WallTiles m_tiles;
    std::map<std::string, Link> m_links;
    std::map<std::string, keyed::PublicKey> m_shownKeys; // of the PCs whose key changed
    unsigned m_generation = 0; // each connection's, so that an ended one's news is dropped
    // The show: the packets' way to the PCs multicast does not reach, the source's full-size
    // connection when a PC is shown, and the sending thread (ended before either goes).
    ShowFanout m_fanout;
    std::unique_ptr<SourceListener> m_sourceListener;
    std::unique_ptr<VncConnection> m_source;
    std::unique_ptr<ShowCaster> m_caster;
    PostedWork m_work;
};
