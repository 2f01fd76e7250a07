#include "wall/CWallWnd.h"

#include "keyed/pc_key_pins.h"
#include "room/show_group_setting.h"

#include <algorithm>
#include <atomic>

namespace {

constexpr UINT_PTR kFollowTimer = 1;
constexpr UINT kFollowEveryMs = 500; // the asking marks and the PCs to try again
constexpr COLORREF kNameColour = RGB(240, 240, 240);
constexpr COLORREF kNoPictureColour = RGB(48, 48, 48);
constexpr COLORREF kWhyColour = RGB(200, 200, 200);
constexpr COLORREF kAskingColour = RGB(255, 160, 0);
constexpr COLORREF kSelectedColour = RGB(80, 160, 255);
constexpr COLORREF kLockedNameColour = RGB(255, 120, 120);
constexpr COLORREF kOffNameColour = RGB(140, 140, 140); // a PC that does not answer, greyed
constexpr int kAskingFrame = 4; // the asking mark's and the selection's frame

} // namespace

// Runs on the connection's thread: what it learns goes to the window as posted work, tagged
// with the connection's generation. Changes of the picture are gathered, one post at a time.
class CWallWnd::Listener : public VncListener {
public:
    Listener(CWallWnd& window, std::string address, unsigned generation)
        : m_window(&window), m_poster(window.m_work.Poster()), m_address(std::move(address)),
          m_generation(generation) {}

    void OnOutcome(ConnectionOutcome outcome) override {
        m_poster.Post([window = m_window, address = m_address, generation = m_generation, outcome] {
            window->OnOutcome(address, generation, outcome);
        });
    }
    void OnFrameResized(int, int) override { PictureChanged(); }
    void OnRegionUpdated(int, int, int, int) override { PictureChanged(); }
    void OnDesktopName(const std::string&) override {}
    void OnScreenState(ScreenState state) override {
        m_poster.Post([window = m_window, address = m_address, generation = m_generation, state] {
            window->OnScreenState(address, generation, state);
        });
    }
    void Taken() { m_posted = false; }

private:
    void PictureChanged() {
        if (!m_posted.exchange(true)) {
            m_poster.Post([window = m_window, address = m_address, generation = m_generation] {
                window->OnPictureChanged(address, generation);
            });
        }
    }

    CWallWnd* m_window;
    WorkPoster m_poster;
    std::string m_address;
    unsigned m_generation;
    std::atomic<bool> m_posted{false};
};

// The shown PC's full-size connection: its picture is read by the show's thread; nothing it
// says needs the window.
class CWallWnd::SourceListener : public VncListener {
public:
    void OnOutcome(ConnectionOutcome) override {}
    void OnFrameResized(int, int) override {}
    void OnRegionUpdated(int, int, int, int) override {}
    void OnDesktopName(const std::string&) override {}
};

BEGIN_MESSAGE_MAP(CWallWnd, CWnd)
ON_WM_CREATE()
ON_WM_DESTROY()
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_TIMER()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONDBLCLK()
ON_WM_RBUTTONUP()
ON_POSTED_WORK(m_work)
END_MESSAGE_MAP()

CWallWnd::CWallWnd(WallHooks hooks, std::optional<keyed::SecretKey> consoleKey,
                   std::string password, HBITMAP backdrop)
    : m_hooks(std::move(hooks)), m_consoleKey(std::move(consoleKey)),
      m_password(std::move(password)), m_backdrop(backdrop) {}

CWallWnd::~CWallWnd() {
    StopShow();
    m_links.clear(); // each connection ends and its thread is waited for
    if (m_hWnd != nullptr) {
        DestroyWindow();
    }
}

bool CWallWnd::CreateWall(CWnd* parent, const RECT& rect, std::vector<ListedPc> listed) {
    m_firstListed = std::move(listed);
    LPCSTR windowClass =
        AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursor(nullptr, IDC_ARROW), nullptr, nullptr);
    m_origin = {rect.left, rect.top};
    return windowClass != nullptr &&
           CreateEx(0, windowClass, "", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, rect.left,
                    rect.top, rect.right - rect.left, rect.bottom - rect.top, parent->GetSafeHwnd(),
                    nullptr);
}

int CWallWnd::OnCreate(LPCREATESTRUCTA) {
    m_work.Open(m_hWnd);
    SetTimer(kFollowTimer, kFollowEveryMs);
    Follow(m_firstListed);
    return 0;
}

void CWallWnd::OnDestroy() {
    KillTimer(kFollowTimer);
    StopShow();
    m_work.Close();
    m_links.clear();
}

WallLayout CWallWnd::Layout() const {
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    return LayOutWall({0, 0, client.right, client.bottom},
                      static_cast<int>(m_tiles.Tiles().size()));
}

void CWallWnd::OnTimer(UINT_PTR) {
    TryAgain();
}

void CWallWnd::TryAgain() {
    for (int index : m_tiles.Tick(std::chrono::steady_clock::now())) {
        InvalidateTile(index);
    }
    for (const std::string& address : m_tiles.DueAgain(std::chrono::steady_clock::now())) {
        Connect(address);
        InvalidateTile(m_tiles.IndexOf(address));
    }
    std::vector<bool> marked;
    for (const WallTile& tile : m_tiles.Tiles()) {
        marked.push_back(tile.asking);
    }
    m_tiles.MarkAsking(m_hooks.asking ? m_hooks.asking() : std::vector<std::string>{});
    for (std::size_t i = 0; i < marked.size(); ++i) {
        if (marked[i] != m_tiles.Tiles()[i].asking) {
            InvalidateTile(static_cast<int>(i));
        }
    }
    if (m_hooks.proofCaption) {
        std::vector<std::string> addresses;
        for (const WallTile& tile : m_tiles.Tiles()) {
            addresses.push_back(tile.address);
        }
        for (const std::string& address : addresses) {
            if (m_tiles.Proved(address, m_hooks.proofCaption(address).value_or(""))) {
                InvalidateTile(m_tiles.IndexOf(address));
            }
        }
    }
}

// A PC that stays listed keeps its tile and its connection.
void CWallWnd::Follow(const std::vector<ListedPc>& listed) {
    std::vector<WallTile> was = m_tiles.Tiles();
    WallTiles::Changes changes =
        m_tiles.Follow(listed, m_hooks.known ? m_hooks.known() : std::vector<ListedPc>{});
    for (const std::string& address : changes.disconnect) {
        Disconnect(address);
    }
    for (const std::string& address : changes.connect) {
        Connect(address);
    }
    const std::vector<WallTile>& now = m_tiles.Tiles();
    const bool same =
        was.size() == now.size() &&
        std::equal(was.begin(), was.end(), now.begin(), [](const WallTile& a, const WallTile& b) {
            return a.address == b.address && a.name == b.name && a.power == b.power;
        });
    if (!same) {
        Invalidate(FALSE);
    }
}

void CWallWnd::Connect(const std::string& address) {
    const WallLayout layout = Layout();
    const unsigned generation = ++m_generation;
    VncSettings settings;
    settings.address = address;
    settings.password = m_password;
    settings.consoleKey = m_consoleKey;
    settings.acceptPc = [address, generation, window = this,
                         poster = m_work.Poster()](const keyed::PublicKey& key) {
        if (keyed::CheckPcKey(keyed::PcKeyPinsPath(), address, key) != keyed::PinVerdict::changed) {
            return true;
        }
        // Kept for the presenter, who compares it with the one known before accepting it;
        // posted before the connection's end, so the tile never says "changed" without it.
        poster.Post(
            [window, address, generation, key] { window->OnKeyChanged(address, generation, key); });
        return false;
    };
    settings.thumbnailWidth = layout.pictureWidth > 0 ? layout.pictureWidth : kWallLargestPicture;
    settings.thumbnailHeight =
        layout.pictureHeight > 0 ? layout.pictureHeight : kWallLargestPicture * 10 / 16;
    Link link;
    link.generation = generation;
    link.listener = std::make_unique<Listener>(*this, address, link.generation);
    if (auto old = m_links.find(address); old != m_links.end()) {
        DropLink(old);
    }
    Link& kept = m_links[address] = std::move(link);
    kept.connection = std::make_unique<VncConnection>(std::move(settings), *kept.listener);
}

void CWallWnd::Disconnect(const std::string& address) {
    if (auto link = m_links.find(address); link != m_links.end()) {
        DropLink(link);
    }
}

void CWallWnd::DropLink(std::map<std::string, Link>::iterator link) {
    m_fanout.Drop(link->first);
    m_links.erase(link); // ends the connection and waits for its thread
}

void CWallWnd::OnOutcome(const std::string& address, unsigned generation,
                         ConnectionOutcome outcome) {
    auto link = m_links.find(address);
    if (link == m_links.end() || generation != link->second.generation) {
        return;
    }
    if (outcome == ConnectionOutcome::connected) {
        m_shownKeys.erase(address);
        m_tiles.Shown(address);
    } else {
        m_tiles.Ended(address, outcome, std::chrono::steady_clock::now());
        DropLink(link);
    }
    InvalidateTile(m_tiles.IndexOf(address));
}

void CWallWnd::OnKeyChanged(const std::string& address, unsigned generation,
                            const keyed::PublicKey& key) {
    auto link = m_links.find(address);
    if (link != m_links.end() && generation == link->second.generation) {
        m_shownKeys[address] = key;
    }
}

std::optional<keyed::PublicKey> CWallWnd::ShownNewKey(const std::string& address) const {
    const int index = m_tiles.IndexOf(address);
    auto shown = m_shownKeys.find(address);
    // Offered while the tile waits to try again too: the last it heard of the PC is that key.
    if (index < 0 || shown == m_shownKeys.end() ||
        m_tiles.Tiles()[index].look == TileLook::showing ||
        m_tiles.Tiles()[index].why != WhyNoPicture(ConnectionOutcome::pcKeyChanged)) {
        return std::nullopt;
    }
    return shown->second;
}

bool CWallWnd::AcceptNewKey(const std::string& address, const keyed::PublicKey& key,
                            std::string& error) {
    if (!keyed::ReplacePcKey(keyed::PcKeyPinsPath(), address, key, error)) {
        return false;
    }
    m_shownKeys.erase(address);
    if (m_tiles.TryNow(address)) {
        Connect(address);
        InvalidateTile(m_tiles.IndexOf(address));
    }
    return true;
}

void CWallWnd::OnPictureChanged(const std::string& address, unsigned generation) {
    auto link = m_links.find(address);
    if (link == m_links.end() || generation != link->second.generation) {
        return;
    }
    link->second.listener->Taken();
    m_tiles.Pictured(address);
    InvalidateTile(m_tiles.IndexOf(address));
}

void CWallWnd::OnScreenState(const std::string& address, unsigned generation, ScreenState state) {
    auto link = m_links.find(address);
    if (link == m_links.end() || generation != link->second.generation) {
        return;
    }
    if (m_tiles.Reported(address, state)) {
        InvalidateTile(m_tiles.IndexOf(address));
    }
    FollowShow(address);
}

void CWallWnd::FollowShow(const std::string& address) {
    auto link = m_links.find(address);
    if (link == m_links.end()) {
        return;
    }
    if (!m_caster || !m_tiles.TakesShow(address)) {
        m_fanout.Drop(address);
        return;
    }
    if (!link->second.showSent) {
        // A PC chosen for the show, newly connected (a rescan found it, its connection came
        // back): it is sent the show's ticket, and joins in. One it holds already changes
        // nothing on the PC.
        link->second.connection->SendCommand({ScreenCommandKind::showStart, m_caster->Ticket()});
        link->second.showSent = true;
    }
    const int index = m_tiles.IndexOf(address);
    if (m_tiles.Tiles()[index].state->showingOverConnection) {
        m_fanout.Over(address, *link->second.connection);
    } else {
        m_fanout.Drop(address);
    }
}

int CWallWnd::StartShow(WallTargets which, const std::string& source, bool inWindow,
                        bool everyMonitor, const std::string& localAddress) {
    StopShow();
    ShowCaster::Grab grab;
    if (source.empty()) {
        grab = ScreenGrab(everyMonitor);
    } else {
        // The PC's whole screen, not its thumbnail: a connection of its own at full size.
        VncSettings settings;
        settings.address = source;
        settings.password = m_password;
        settings.consoleKey = m_consoleKey;
        settings.acceptPc = [source](const keyed::PublicKey& key) {
            return keyed::CheckPcKey(keyed::PcKeyPinsPath(), source, key) !=
                   keyed::PinVerdict::changed;
        };
        m_sourceListener = std::make_unique<SourceListener>();
        m_source = std::make_unique<VncConnection>(std::move(settings), *m_sourceListener);
        grab = ConnectionGrab(*m_source);
    }
    m_tiles.StartShow(which, source);
    // The school's group and port when its installation set sound ones; an unsound setting
    // is said, and the room's own taken, so that the show still reaches the PCs.
    std::string settingNote;
    const room::ShowGroup group = room::ShowGroupSetting(settingNote);
    if (!settingNote.empty()) {
        ::MessageBoxA(m_hWnd, settingNote.c_str(), "ClumaDeck", MB_OK | MB_ICONWARNING);
    }
    m_caster = std::make_unique<ShowCaster>(std::move(grab), group.group, group.port, localAddress,
                                            inWindow, m_fanout);
    int chosen = 0;
    for (const WallTile& tile : m_tiles.Tiles()) {
        chosen += tile.showChosen ? 1 : 0;
    }
    for (const std::string& address : m_tiles.ShowTargets()) {
        FollowShow(address);
    }
    Invalidate(FALSE);
    return chosen;
}

void CWallWnd::StopShow() {
    if (!m_caster) {
        return;
    }
    // Each PC is told over its connection too: one that gets its packets there, or that lost
    // the group's end packets, ends at once rather than after its wait for silence.
    for (auto& [address, link] : m_links) {
        if (link.showSent) {
            link.connection->SendCommand({ScreenCommandKind::showStop, ""});
            link.showSent = false;
        }
    }
    m_caster.reset(); // sends the show's end (to the connections too) and waits for its thread
    m_fanout.DropAll();
    m_source.reset();
    m_sourceListener.reset();
    m_tiles.EndShow();
    Invalidate(FALSE);
}

int CWallWnd::Send(WallTargets which, const ScreenCommand& command) {
    int sent = 0;
    for (const std::string& address : m_tiles.Targets(which)) {
        auto link = m_links.find(address);
        if (link != m_links.end()) {
            link->second.connection->SendCommand(command);
            ++sent;
        }
    }
    return sent;
}

std::string CWallWnd::NameOf(const std::string& address) const {
    const int index = m_tiles.IndexOf(address);
    return index >= 0 ? m_tiles.Tiles()[index].name : std::string();
}

void CWallWnd::WakeSent(const std::vector<std::string>& addresses) {
    m_tiles.WakeSent(addresses, std::chrono::steady_clock::now());
    Invalidate(FALSE);
}

void CWallWnd::Note(const std::string& address, const std::string& note) {
    if (m_tiles.Noted(address, note, std::chrono::steady_clock::now())) {
        InvalidateTile(m_tiles.IndexOf(address));
    }
}

void CWallWnd::SelectAll() {
    m_tiles.SelectAll();
    Invalidate(FALSE);
}

void CWallWnd::InvalidateTile(int index) {
    const WallRect picture = WallPicture(Layout(), index);
    if (picture.width == 0) {
        return;
    }
    // The frame of the asking mark lies around the picture, the name beneath it.
    RECT tile{picture.x - kAskingFrame, picture.y - kAskingFrame,
              picture.x + picture.width + kAskingFrame,
              picture.y + picture.height + kWallNameHeight};
    InvalidateRect(&tile, FALSE);
}

BOOL CWallWnd::OnEraseBkgnd(CDC*) {
    return TRUE; // OnPaint covers every pixel
}

// Drawn into a bitmap of the part to repaint and copied at once: thumbnails that change
// several times a second do not flicker, and each change costs its tile, not the wall.
void CWallWnd::OnPaint() {
    CPaintDC paint(this);
    const RECT dirty = paint.m_ps.rcPaint;
    const int width = dirty.right - dirty.left, height = dirty.bottom - dirty.top;
    if (width <= 0 || height <= 0) {
        return;
    }
    CCompatibleDC memory(&paint);
    CBitmap canvas;
    canvas.CreateCompatibleBitmap(&paint, width, height);
    HBITMAP previousCanvas = memory.SelectObject(&canvas);
    // The canvas's corner is the repainted part's: everything below draws in the wall's own
    // coordinates.
    ::SetViewportOrgEx(memory, -dirty.left, -dirty.top, nullptr);
    {
        CCompatibleDC backdrop(&paint);
        HBITMAP previous = backdrop.SelectObject(m_backdrop);
        ::BitBlt(memory, dirty.left, dirty.top, width, height, backdrop, m_origin.x + dirty.left,
                 m_origin.y + dirty.top, SRCCOPY);
        backdrop.SelectObject(previous);
    }
    const WallLayout layout = Layout();
    for (int index = 0; index < layout.count; ++index) {
        const WallRect picture = WallPicture(layout, index);
        RECT tile{picture.x - kAskingFrame, picture.y - kAskingFrame,
                  picture.x + picture.width + kAskingFrame,
                  picture.y + picture.height + kWallNameHeight};
        RECT overlap{};
        if (::IntersectRect(&overlap, &tile, &dirty)) {
            PaintTile(memory, index);
        }
    }
    ::BitBlt(paint, dirty.left, dirty.top, width, height, memory, dirty.left, dirty.top, SRCCOPY);
    memory.SelectObject(previousCanvas);
}

void CWallWnd::PaintTile(HDC dc, int index) {
    const WallLayout layout = Layout();
    const WallTile& tile = m_tiles.Tiles()[index];
    const WallRect picture = WallPicture(layout, index);
    RECT area{picture.x, picture.y, picture.x + picture.width, picture.y + picture.height};
    if (tile.asking || tile.selected) {
        RECT frame{area.left - kAskingFrame, area.top - kAskingFrame, area.right + kAskingFrame,
                   area.bottom + kAskingFrame};
        CBrush mark(tile.asking ? kAskingColour : kSelectedColour);
        ::FillRect(dc, &frame, mark);
    }
    bool drawn = false;
    auto link = m_links.find(tile.address);
    if (tile.look == TileLook::showing && link != m_links.end()) {
        link->second.connection->ReadFrame([&](const FrameView& frame) {
            // The thumbnail keeps its proportions, centred in the tile.
            int width = picture.width;
            int height = static_cast<int>(static_cast<long long>(frame.height) * width /
                                          std::max(1, frame.width));
            if (height > picture.height) {
                height = picture.height;
                width = static_cast<int>(static_cast<long long>(frame.width) * height /
                                         std::max(1, frame.height));
            }
            RECT around = area;
            CBrush dark(kNoPictureColour);
            ::FillRect(dc, &around, dark);
            BITMAPINFO info{};
            info.bmiHeader.biSize = sizeof info.bmiHeader;
            info.bmiHeader.biWidth = frame.width;
            info.bmiHeader.biHeight = -frame.height; // rows top-down
            info.bmiHeader.biPlanes = 1;
            info.bmiHeader.biBitCount = 32;
            info.bmiHeader.biCompression = BI_RGB;
            ::SetStretchBltMode(dc, HALFTONE);
            ::SetBrushOrgEx(dc, 0, 0, nullptr);
            ::StretchDIBits(dc, picture.x + (picture.width - width) / 2,
                            picture.y + (picture.height - height) / 2, width, height, 0, 0,
                            frame.width, frame.height, frame.pixels, &info, DIB_RGB_COLORS,
                            SRCCOPY);
            drawn = true;
        });
    }
    ::SetBkMode(dc, TRANSPARENT);
    HGDIOBJ font = ::SelectObject(dc, ::GetStockObject(DEFAULT_GUI_FONT));
    if (!drawn) {
        CBrush dark(kNoPictureColour);
        ::FillRect(dc, &area, dark);
        // A PC that does not answer shows why in its picture's place, as one without a picture.
        const char* why = tile.power != TilePower::on      ? PowerWords(tile.power)
                          : tile.look == TileLook::missing ? tile.why.c_str()
                                                           : "";
        ::SetTextColor(dc, kWhyColour);
        ::DrawTextA(dc, why, -1, &area, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    }
    RECT name{picture.x, picture.y + picture.height, picture.x + picture.width,
              picture.y + picture.height + kWallNameHeight};
    ::SetTextColor(dc, tile.power != TilePower::on        ? kOffNameColour
                       : tile.state && tile.state->locked ? kLockedNameColour
                                                          : kNameColour);
    ::DrawTextA(dc, WallCaption(tile).c_str(), -1, &name,
                DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
    ::SelectObject(dc, font);
}

// A click selects the PC under it alone, with Ctrl adds it or takes it out; a click beside the
// tiles leaves the selection as it is.
void CWallWnd::OnLButtonDown(UINT flags, CPoint point) {
    const int index = WallTileAt(Layout(), point.x, point.y);
    if (index >= 0) {
        m_tiles.Select(m_tiles.Tiles()[index].address, (flags & MK_CONTROL) != 0);
        Invalidate(FALSE);
    }
}

void CWallWnd::OnLButtonDblClk(UINT, CPoint point) {
    const int index = WallTileAt(Layout(), point.x, point.y);
    if (index >= 0 && m_hooks.open && m_tiles.Tiles()[index].power == TilePower::on) {
        const WallTile& tile = m_tiles.Tiles()[index];
        m_hooks.open(ListedPc{tile.address, tile.name});
    }
}

void CWallWnd::OnRButtonUp(UINT, CPoint point) {
    const int index = WallTileAt(Layout(), point.x, point.y);
    POINT at{point.x, point.y};
    ::ClientToScreen(m_hWnd, &at);
    HMENU menu = ::CreatePopupMenu();
    if (menu == nullptr || !m_hooks.contextMenu) {
        if (menu != nullptr) {
            ::DestroyMenu(menu);
        }
        return;
    }
    if (index >= 0) {
        const WallTile& tile = m_tiles.Tiles()[index];
        if (!tile.selected) { // the menu is about the PC under the pointer
            m_tiles.Select(tile.address, false);
            Invalidate(FALSE);
        }
        const ListedPc on{tile.address, tile.name};
        m_hooks.contextMenu(menu, at, &on);
    } else {
        m_hooks.contextMenu(menu, at, nullptr);
    }
    ::DestroyMenu(menu);
}
