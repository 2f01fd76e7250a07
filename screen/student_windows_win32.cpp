#include "screen/student_windows_win32.h"

#include "platform/owners_win32.h"

#include <algorithm>
#include <climits>
#include <optional>
#include <utility>
#include <vector>

namespace {

constexpr wchar_t kLockClass[] = L"ClumaScreenLock";
constexpr wchar_t kMessageClass[] = L"ClumaScreenMessage";
constexpr wchar_t kControlClass[] = L"ClumaScreenControl";
constexpr wchar_t kMessageTitle[] = L"Message from the presenter";
constexpr wchar_t kLockTitle[] = L"Screen locked by the presenter";

// The requests the serving thread posts to the hidden window. A lock's line and a message's
// text come as a std::string* in lParam, which the receiver deletes.
constexpr UINT kLockRequest = WM_APP + 1;
constexpr UINT kUnlockRequest = WM_APP + 2;
constexpr UINT kMessageRequest = WM_APP + 3; // wParam: the message's number
constexpr UINT kEndRequest = WM_APP + 4;

// Whoever hides, minimises or covers the lock sees it back within a second.
constexpr UINT_PTR kKeepOnTopTimer = 1;
constexpr UINT kKeepOnTopMs = 250;

constexpr COLORREF kLockBackground = RGB(16, 32, 64);
constexpr COLORREF kLockInk = RGB(255, 255, 255);

// The message window's measures in pixels at 96 dpi.
constexpr int kMessageWidth = 480;
constexpr int kMessageHeight = 240;
constexpr int kMessageMargin = 16;
constexpr int kButtonWidth = 96;
constexpr int kButtonHeight = 30;
constexpr int kMessagePoints = 11;

struct WindowReleaser {
    bool operator()(HWND window) const { return ::DestroyWindow(window) != 0; }
};
// A window this thread made; only the thread that made a window may destroy it.
using OwnedWindow = platform::Owner<HWND, nullptr, WindowReleaser>;

struct HookReleaser {
    bool operator()(HHOOK hook) const { return ::UnhookWindowsHookEx(hook) != 0; }
};
using OwnedHook = platform::Owner<HHOOK, nullptr, HookReleaser>;

// A window class this thread registered, unregistered when it goes. A class some other
// StudentWindows of this process registered first is used as it is (same procedure) and left
// to it.
class RegisteredClass {
public:
    RegisteredClass() = default;
    ~RegisteredClass() {
        if (ours_) {
            ::UnregisterClassW(name_, instance_);
        }
    }
    RegisteredClass(const RegisteredClass&) = delete;
    RegisteredClass& operator=(const RegisteredClass&) = delete;

    bool Register(HINSTANCE instance, const wchar_t* name, WNDPROC procedure, HBRUSH background) {
        WNDCLASSEXW windowClass{};
        windowClass.cbSize = sizeof windowClass;
        windowClass.lpfnWndProc = procedure;
        windowClass.hInstance = instance;
        windowClass.hCursor = ::LoadCursor(nullptr, IDC_ARROW);
        windowClass.hbrBackground = background;
        windowClass.lpszClassName = name;
        if (::RegisterClassExW(&windowClass) != 0) {
            ours_ = true;
            instance_ = instance;
            name_ = name;
            return true;
        }
        return ::GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
    }

private:
    bool ours_ = false;
    HINSTANCE instance_ = nullptr;
    const wchar_t* name_ = nullptr;
};

// A timer of a window, killed when it goes.
class WindowTimer {
public:
    WindowTimer(HWND window, UINT_PTR id, UINT milliseconds)
        : window_(window), id_(::SetTimer(window, id, milliseconds, nullptr)) {}
    ~WindowTimer() {
        if (id_ != 0) {
            ::KillTimer(window_, id_);
        }
    }
    WindowTimer(const WindowTimer&) = delete;
    WindowTimer& operator=(const WindowTimer&) = delete;

private:
    HWND window_;
    UINT_PTR id_;
};

// BlockInput stops every key and click in the system itself, the hooks' work done once more.
// Best effort only: Windows grants it to elevated processes alone, which the screen server, run
// as the student, is not, and Wine has it as a stub; the hooks hold the input either way.
// Ctrl+Alt+Del ends the block, as it should.
class InputBlock {
public:
    InputBlock() : blocked_(::BlockInput(TRUE) != 0) {}
    ~InputBlock() {
        if (blocked_) {
            ::BlockInput(FALSE);
        }
    }
    InputBlock(const InputBlock&) = delete;
    InputBlock& operator=(const InputBlock&) = delete;

private:
    bool blocked_;
};

class PaintScope {
public:
    explicit PaintScope(HWND window) : window_(window), dc_(::BeginPaint(window, &paint_)) {}
    ~PaintScope() { ::EndPaint(window_, &paint_); }
    PaintScope(const PaintScope&) = delete;
    PaintScope& operator=(const PaintScope&) = delete;
    HDC Dc() const { return dc_; }

private:
    HWND window_;
    PAINTSTRUCT paint_{};
    HDC dc_;
};

// Selects a GDI object into a device context and the previous one back when it goes, so that
// the object may be deleted afterwards.
class Selection {
public:
    Selection(HDC dc, HGDIOBJ object) : dc_(dc), old_(::SelectObject(dc, object)) {}
    ~Selection() { ::SelectObject(dc_, old_); }
    Selection(const Selection&) = delete;
    Selection& operator=(const Selection&) = delete;

private:
    HDC dc_;
    HGDIOBJ old_;
};

// UTF-8 to UTF-16. Without MB_ERR_INVALID_CHARS Windows turns each invalid byte into U+FFFD
// instead of failing, so a damaged line still shows what it can.
std::wstring Utf16(const std::string& text) {
    const int size = static_cast<int>(std::min<std::size_t>(text.size(), INT_MAX));
    if (size == 0) {
        return {};
    }
    const int length = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(std::max(length, 0)), L'\0');
    if (length > 0) {
        ::MultiByteToWideChar(CP_UTF8, 0, text.data(), size, wide.data(), length);
    }
    return wide;
}

// The bounds of all monitors together, in screen coordinates (left and top may be negative).
RECT VirtualScreen() {
    const int left = ::GetSystemMetrics(SM_XVIRTUALSCREEN);
    const int top = ::GetSystemMetrics(SM_YVIRTUALSCREEN);
    return {left, top, left + ::GetSystemMetrics(SM_CXVIRTUALSCREEN),
            top + ::GetSystemMetrics(SM_CYVIRTUALSCREEN)};
}

BOOL CALLBACK AddMonitor(HMONITOR monitor, HDC, LPRECT, LPARAM rects) {
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (::GetMonitorInfoW(monitor, &info)) {
        reinterpret_cast<std::vector<RECT>*>(rects)->push_back(info.rcMonitor);
    }
    return TRUE;
}

// Each monitor's whole rectangle in screen coordinates. Asked without a device context, since
// with one Windows gives only the part inside the area being repainted, and the padlock's size
// and place come from the whole monitor.
std::vector<RECT> MonitorRects() {
    std::vector<RECT> rects;
    ::EnumDisplayMonitors(nullptr, nullptr, AddMonitor, reinterpret_cast<LPARAM>(&rects));
    return rects;
}

RECT PrimaryWorkArea() {
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (!::GetMonitorInfoW(::MonitorFromPoint({0, 0}, MONITOR_DEFAULTTOPRIMARY), &info)) {
        return {0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
    }
    return info.rcWork;
}

// The system's dpi: GetDpiForSystem from Windows 10 1607 on; before it, the screen's
// LOGPIXELSY, which is the same thing there.
UINT SystemDpi() {
    using GetDpiForSystemFunction = UINT(WINAPI*)();
    auto getDpi = reinterpret_cast<GetDpiForSystemFunction>(reinterpret_cast<void (*)()>(
        ::GetProcAddress(::GetModuleHandleW(L"user32.dll"), "GetDpiForSystem")));
    if (getDpi != nullptr) {
        return getDpi();
    }
    platform::ScreenDc screen(::GetDC(nullptr));
    const int dpi = screen ? ::GetDeviceCaps(screen.Get(), LOGPIXELSY) : 0;
    return dpi > 0 ? static_cast<UINT>(dpi) : 96;
}

// Every key, pressed or released, typed or injected, stops here while the lock is up: a
// non-zero answer keeps it from every program. Ctrl+Alt+Del never reaches a hook.
LRESULT CALLBACK SwallowKey(int code, WPARAM wParam, LPARAM lParam) {
    if (code < 0) {
        return ::CallNextHookEx(nullptr, code, wParam, lParam);
    }
    return 1;
}

// Every button and wheel event stops here while the lock is up; plain moves go on, so the
// pointer moves but no click reaches a program.
LRESULT CALLBACK SwallowClick(int code, WPARAM wParam, LPARAM lParam) {
    if (code < 0 || wParam == WM_MOUSEMOVE) {
        return ::CallNextHookEx(nullptr, code, wParam, lParam);
    }
    return 1;
}

int Width(const RECT& rect) {
    return rect.right - rect.left;
}
int Height(const RECT& rect) {
    return rect.bottom - rect.top;
}

// Draws a white padlock sized from the monitor's height, centred a little above its middle:
// a shackle (an arch of a thick pen) standing in a rounded body with a keyhole. Gives the
// padlock's bottom.
int DrawPadlock(HDC dc, const RECT& monitor, HBRUSH background) {
    const int height = Height(monitor);
    const int centreX = monitor.left + Width(monitor) / 2;
    const int bodyWidth = height * 3 / 20;
    const int bodyHeight = height / 8;
    const int thickness = std::max(2, height / 45);
    const int arch = bodyWidth * 3 / 5; // the shackle's width along the pen's middle
    const int legs = height / 40;       // how far the shackle stands straight above the body
    const int total = thickness / 2 + arch / 2 + legs + bodyHeight;
    const int top = monitor.top + height * 38 / 100 - total / 2;

    const int archTop = top + thickness / 2;
    const int archMiddle = archTop + arch / 2;
    const int bodyTop = archMiddle + legs;
    const int archLeft = centreX - arch / 2;
    const int archRight = archLeft + arch;

    LOGBRUSH ink{BS_SOLID, kLockInk, 0};
    platform::GdiObject<HPEN> shacklePen(
        ::ExtCreatePen(PS_GEOMETRIC | PS_SOLID | PS_ENDCAP_FLAT | PS_JOIN_ROUND,
                       static_cast<DWORD>(thickness), &ink, 0, nullptr));
    if (shacklePen) {
        Selection pen(dc, shacklePen.Get());
        Selection brush(dc, ::GetStockObject(NULL_BRUSH));
        // Up the right leg, over the top counter-clockwise, down the left leg into the body,
        // which is drawn over the legs' ends.
        const int oldDirection = ::SetArcDirection(dc, AD_COUNTERCLOCKWISE);
        ::BeginPath(dc);
        ::MoveToEx(dc, archRight, bodyTop + thickness, nullptr);
        ::LineTo(dc, archRight, archMiddle);
        ::ArcTo(dc, archLeft, archTop, archRight, archTop + arch, archRight, archMiddle, archLeft,
                archMiddle);
        ::LineTo(dc, archLeft, bodyTop + thickness);
        ::EndPath(dc);
        ::StrokePath(dc);
        ::SetArcDirection(dc, oldDirection);
    }

    const RECT body{centreX - bodyWidth / 2, bodyTop, centreX - bodyWidth / 2 + bodyWidth,
                    bodyTop + bodyHeight};
    Selection noPen(dc, ::GetStockObject(NULL_PEN));
    {
        Selection white(dc, ::GetStockObject(WHITE_BRUSH));
        const int corner = bodyWidth / 6;
        ::RoundRect(dc, body.left, body.top, body.right, body.bottom, corner, corner);
    }
    Selection hole(dc, background);
    const int radius = std::max(2, bodyWidth / 12);
    const int holeY = body.top + bodyHeight * 2 / 5;
    ::Ellipse(dc, centreX - radius, holeY - radius, centreX + radius, holeY + radius);
    ::Rectangle(dc, centreX - radius / 2, holeY, centreX + radius / 2 + 1, holeY + radius * 9 / 4);
    return body.bottom;
}

// The presenter's line beneath the padlock: white, large, centred, wrapped at word ends (and
// inside a word too long for a line).
void DrawLockLine(HDC dc, const RECT& monitor, int padlockBottom, const std::wstring& line) {
    const int height = Height(monitor);
    const int side = Width(monitor) / 10;
    RECT area{monitor.left + side, padlockBottom + height / 24, monitor.right - side,
              monitor.bottom - height / 24};
    platform::GdiObject<HFONT> font(::CreateFontW(-(height / 18), 0, 0, 0, FW_SEMIBOLD, FALSE,
                                                  FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                                                  CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY,
                                                  VARIABLE_PITCH | FF_SWISS, L"Segoe UI"));
    Selection face(dc,
                   font ? static_cast<HGDIOBJ>(font.Get()) : ::GetStockObject(DEFAULT_GUI_FONT));
    ::SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, kLockInk);
    ::DrawTextW(dc, line.c_str(), static_cast<int>(line.size()), &area,
                DT_CENTER | DT_WORDBREAK | DT_EDITCONTROL | DT_NOPREFIX);
}

// The windows' thread's own state: every window, hook, timer and GDI object of the student's
// screen, touched by this thread alone.
class ScreenWindows {
public:
    explicit ScreenWindows(std::atomic<std::uint32_t>& messagesClosed)
        : messagesClosed_(messagesClosed), instance_(::GetModuleHandleW(nullptr)) {}
    // The windows go first, while everything their procedures use is still here.
    ~ScreenWindows() {
        EndLock();
        messageWindow_.Close();
        control_.Close();
    }
    ScreenWindows(const ScreenWindows&) = delete;
    ScreenWindows& operator=(const ScreenWindows&) = delete;

    // Registers the classes and makes the hidden window that takes the requests; false, with
    // error set, when it cannot.
    bool Start(std::string& error);
    HWND Control() const { return control_.Get(); }
    // Runs the messages until the end is asked for.
    void Pump();

private:
    static LRESULT CALLBACK ControlProcedure(HWND, UINT, WPARAM, LPARAM);
    static LRESULT CALLBACK LockProcedure(HWND, UINT, WPARAM, LPARAM);
    static LRESULT CALLBACK MessageProcedure(HWND, UINT, WPARAM, LPARAM);

    LRESULT OnRequest(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT OnLockMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT OnMessageMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    void Lock(std::wstring line);
    void Unlock();
    void EndLock();
    void KeepLockOnTop();
    bool MakeLockWindow();
    void HoldInput();
    void PaintLock(HWND window);

    void ShowMessage(std::uint32_t number, std::wstring text);
    bool MakeMessageWindow();
    void BringMessageForward();
    void PaintMessage(HWND window);
    RECT MessageTextArea(HWND window) const;
    int Scaled(int pixels) const { return ::MulDiv(pixels, static_cast<int>(dpi_), 96); }
    HBRUSH LockBrush() const;
    void DropRequests();

    std::atomic<std::uint32_t>& messagesClosed_;
    HINSTANCE instance_;
    UINT dpi_ = 96;
    RegisteredClass controlClass_;
    RegisteredClass lockClass_;
    RegisteredClass messageClass_;
    platform::GdiObject<HBRUSH> lockBrush_;
    platform::GdiObject<HFONT> messageFont_;

    bool locked_ = false;
    std::wstring line_;
    std::wstring messageText_;
    std::uint32_t messageNumber_ = 0; // the latest message shown

    OwnedWindow control_;
    OwnedWindow messageWindow_;
    HWND okButton_ = nullptr; // a child of the message window, which destroys it
    OwnedWindow lockWindow_;
    OwnedHook keyboardHook_;
    OwnedHook mouseHook_;
    std::optional<InputBlock> inputBlock_;
    std::optional<WindowTimer> keepOnTop_;
};

// The state a window of this thread was made with (the last argument of CreateWindowExW),
// kept in the window from WM_NCCREATE on; nullptr for the few messages that come before.
ScreenWindows* StateOf(HWND window, UINT message, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
        ::SetWindowLongPtrW(window, GWLP_USERDATA,
                            reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    return reinterpret_cast<ScreenWindows*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
}

std::unique_ptr<std::string> TakeText(LPARAM lParam) {
    return std::unique_ptr<std::string>(reinterpret_cast<std::string*>(lParam));
}

bool ScreenWindows::Start(std::string& error) {
    dpi_ = SystemDpi();
    lockBrush_ = platform::GdiObject<HBRUSH>(::CreateSolidBrush(kLockBackground));
    LOGFONTW font{};
    if (::GetObjectW(::GetStockObject(DEFAULT_GUI_FONT), sizeof font, &font) != 0) {
        font.lfHeight = -::MulDiv(kMessagePoints, static_cast<int>(dpi_), 72);
        font.lfWidth = 0;
        font.lfQuality = CLEARTYPE_QUALITY;
        messageFont_ = platform::GdiObject<HFONT>(::CreateFontIndirectW(&font));
    }
    // The lock paints all of itself; the message's background is the system's window colour.
    auto* windowColour = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_WINDOW + 1));
    if (!controlClass_.Register(instance_, kControlClass, ControlProcedure, nullptr) ||
        !lockClass_.Register(instance_, kLockClass, LockProcedure, nullptr) ||
        !messageClass_.Register(instance_, kMessageClass, MessageProcedure, windowColour)) {
        error = "cannot register the student screen's window classes: " +
                platform::ErrorText(::GetLastError());
        return false;
    }
    // A message-only window: never shown, never in any list of windows.
    control_ = OwnedWindow(::CreateWindowExW(0, kControlClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE,
                                             nullptr, instance_, this));
    if (!control_) {
        error = "cannot make the student screen's hidden window: " +
                platform::ErrorText(::GetLastError());
        return false;
    }
    return true;
}

void ScreenWindows::Pump() {
    MSG message{};
    while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
        // Enter, Esc and Tab in the message window as in a dialog.
        if (messageWindow_ && ::IsDialogMessageW(messageWindow_.Get(), &message)) {
            continue;
        }
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }
    DropRequests();
}

// The end is asked for last, by the serving thread that asks for everything, so nothing should
// follow it; whatever did would still have its text freed here rather than lost with the
// hidden window.
void ScreenWindows::DropRequests() {
    MSG message{};
    while (::PeekMessageW(&message, control_.Get(), kLockRequest, kEndRequest, PM_REMOVE)) {
        if (message.message == kLockRequest || message.message == kMessageRequest) {
            TakeText(message.lParam);
        }
    }
}

LRESULT CALLBACK ScreenWindows::ControlProcedure(HWND window, UINT message, WPARAM wParam,
                                                 LPARAM lParam) {
    ScreenWindows* state = StateOf(window, message, lParam);
    if (state == nullptr) {
        return ::DefWindowProcW(window, message, wParam, lParam);
    }
    return state->OnRequest(window, message, wParam, lParam);
}

LRESULT ScreenWindows::OnRequest(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case kLockRequest:
        Lock(Utf16(*TakeText(lParam)));
        return 0;
    case kUnlockRequest:
        Unlock();
        return 0;
    case kMessageRequest:
        ShowMessage(static_cast<std::uint32_t>(wParam), Utf16(*TakeText(lParam)));
        return 0;
    case kEndRequest:
        ::PostQuitMessage(0);
        return 0;
    case WM_TIMER:
        if (wParam == kKeepOnTopTimer) {
            KeepLockOnTop();
        }
        return 0;
    case WM_NCDESTROY:
        control_.Release();
        break;
    default:
        break;
    }
    return ::DefWindowProcW(window, message, wParam, lParam);
}

void ScreenWindows::Lock(std::wstring line) {
    line_ = std::move(line);
    locked_ = true;
    if (lockWindow_) {
        ::InvalidateRect(lockWindow_.Get(), nullptr, FALSE);
    }
    if (!keepOnTop_) {
        keepOnTop_.emplace(control_.Get(), kKeepOnTopTimer, kKeepOnTopMs);
    }
    KeepLockOnTop();
}

void ScreenWindows::Unlock() {
    EndLock();
    // A message that came while the lock was up is there, beneath where the lock was.
    if (messageWindow_) {
        BringMessageForward();
    }
}

// Takes the lock down and gives the input back.
void ScreenWindows::EndLock() {
    locked_ = false;
    keepOnTop_.reset();
    inputBlock_.reset();
    mouseHook_.Close();
    keyboardHook_.Close();
    lockWindow_.Close();
    line_.clear();
}

// Puts the lock back as it should be: there, shown, over every other window, covering every
// monitor as they are now, holding the input. Each step is cheap when nothing changed.
void ScreenWindows::KeepLockOnTop() {
    if (!locked_) {
        return;
    }
    if (lockWindow_ && !::IsWindow(lockWindow_.Get())) {
        lockWindow_.Release();
    }
    if (!lockWindow_ && !MakeLockWindow()) {
        return; // tried again at the next tick
    }
    HWND lock = lockWindow_.Get();
    if (::IsIconic(lock)) {
        ::ShowWindow(lock, SW_RESTORE);
    }
    const RECT screen = VirtualScreen();
    RECT now{};
    ::GetWindowRect(lock, &now);
    ::SetWindowPos(lock, HWND_TOPMOST, screen.left, screen.top, Width(screen), Height(screen),
                   SWP_SHOWWINDOW | SWP_NOACTIVATE);
    if (!::EqualRect(&screen, &now)) {
        ::InvalidateRect(lock, nullptr, FALSE); // the monitors changed: paint them anew
    }
    // Best effort: Windows lets a process take the foreground only in some cases. Topmost and
    // with the hooks, the lock holds without it.
    if (::GetForegroundWindow() != lock) {
        ::SetForegroundWindow(lock);
    }
    HoldInput();
}

bool ScreenWindows::MakeLockWindow() {
    const RECT screen = VirtualScreen();
    lockWindow_ = OwnedWindow(::CreateWindowExW(
        WS_EX_TOPMOST | WS_EX_TOOLWINDOW, kLockClass, kLockTitle, WS_POPUP, screen.left, screen.top,
        Width(screen), Height(screen), nullptr, nullptr, instance_, this));
    if (!lockWindow_) {
        return false;
    }
    ::ShowWindow(lockWindow_.Get(), SW_SHOW);
    return true;
}

// The hooks run on this thread, which pumps messages all along: Windows calls a low-level
// hook through the queue of the thread that set it. A hook that failed is tried again at the
// next tick.
void ScreenWindows::HoldInput() {
    if (!keyboardHook_) {
        keyboardHook_ = OwnedHook(::SetWindowsHookExW(WH_KEYBOARD_LL, SwallowKey, instance_, 0));
    }
    if (!mouseHook_) {
        mouseHook_ = OwnedHook(::SetWindowsHookExW(WH_MOUSE_LL, SwallowClick, instance_, 0));
    }
    if (!inputBlock_) {
        inputBlock_.emplace();
    }
}

HBRUSH ScreenWindows::LockBrush() const {
    return lockBrush_ ? lockBrush_.Get() : static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH));
}

LRESULT CALLBACK ScreenWindows::LockProcedure(HWND window, UINT message, WPARAM wParam,
                                              LPARAM lParam) {
    ScreenWindows* state = StateOf(window, message, lParam);
    if (state == nullptr) {
        return ::DefWindowProcW(window, message, wParam, lParam);
    }
    return state->OnLockMessage(window, message, wParam, lParam);
}

LRESULT ScreenWindows::OnLockMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_PAINT:
        PaintLock(window);
        return 0;
    case WM_ERASEBKGND:
        return 1; // WM_PAINT covers every pixel
    case WM_CLOSE:
        return 0; // only the presenter ends the lock
    case WM_SYSCOMMAND:
        switch (wParam & 0xFFF0) {
        case SC_CLOSE:
        case SC_MINIMIZE:
        case SC_MAXIMIZE:
        case SC_MOVE:
        case SC_SIZE:
        case SC_KEYMENU:
            return 0;
        default:
            break;
        }
        break;
    case WM_DISPLAYCHANGE:
        KeepLockOnTop();
        return 0;
    case WM_NCDESTROY:
        if (lockWindow_.Get() == window) {
            lockWindow_.Release();
        }
        break;
    default:
        break;
    }
    return ::DefWindowProcW(window, message, wParam, lParam);
}

// The window spans the virtual screen; each monitor gets its own padlock and line, sized from
// its own height, over a background that also fills any gap between monitors.
void ScreenWindows::PaintLock(HWND window) {
    PaintScope paint(window);
    HDC dc = paint.Dc();
    RECT client{};
    ::GetClientRect(window, &client);
    ::FillRect(dc, &client, LockBrush());
    for (RECT monitor : MonitorRects()) {
        ::MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&monitor), 2);
        const int padlockBottom = DrawPadlock(dc, monitor, LockBrush());
        if (!line_.empty()) {
            DrawLockLine(dc, monitor, padlockBottom, line_);
        }
    }
}

void ScreenWindows::ShowMessage(std::uint32_t number, std::wstring text) {
    messageText_ = std::move(text);
    messageNumber_ = number;
    if (!messageWindow_ && !MakeMessageWindow()) {
        messagesClosed_.store(number); // nothing to close: not open
        return;
    }
    ::InvalidateRect(messageWindow_.Get(), nullptr, TRUE);
    BringMessageForward();
}

// Centred on the primary monitor, at the system's dpi, hidden until BringMessageForward.
bool ScreenWindows::MakeMessageWindow() {
    const int width = Scaled(kMessageWidth);
    const int height = Scaled(kMessageHeight);
    const RECT work = PrimaryWorkArea();
    messageWindow_ = OwnedWindow(::CreateWindowExW(
        WS_EX_TOPMOST, kMessageClass, kMessageTitle, WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU,
        work.left + (Width(work) - width) / 2, work.top + (Height(work) - height) / 2, width,
        height, nullptr, nullptr, instance_, this));
    if (!messageWindow_) {
        return false;
    }
    RECT client{};
    ::GetClientRect(messageWindow_.Get(), &client);
    const int margin = Scaled(kMessageMargin);
    const int buttonWidth = Scaled(kButtonWidth);
    const int buttonHeight = Scaled(kButtonHeight);
    okButton_ = ::CreateWindowExW(
        0, L"BUTTON", L"OK", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON,
        client.right - margin - buttonWidth, client.bottom - margin - buttonHeight, buttonWidth,
        buttonHeight, messageWindow_.Get(), reinterpret_cast<HMENU>(static_cast<INT_PTR>(IDOK)),
        instance_, nullptr);
    if (okButton_ != nullptr && messageFont_) {
        ::SendMessageW(okButton_, WM_SETFONT, reinterpret_cast<WPARAM>(messageFont_.Get()), FALSE);
    }
    return true;
}

// While the lock is up the message goes just beneath it, without taking the foreground, so
// the student reads it when the lock ends; otherwise it comes to the front.
void ScreenWindows::BringMessageForward() {
    HWND message = messageWindow_.Get();
    if (locked_ && lockWindow_) {
        ::SetWindowPos(message, lockWindow_.Get(), 0, 0, 0, 0,
                       SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
        return;
    }
    ::SetWindowPos(message, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
    ::SetForegroundWindow(message); // best effort, as for the lock
}

LRESULT CALLBACK ScreenWindows::MessageProcedure(HWND window, UINT message, WPARAM wParam,
                                                 LPARAM lParam) {
    ScreenWindows* state = StateOf(window, message, lParam);
    if (state == nullptr) {
        return ::DefWindowProcW(window, message, wParam, lParam);
    }
    return state->OnMessageMessage(window, message, wParam, lParam);
}

LRESULT ScreenWindows::OnMessageMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_PAINT:
        PaintMessage(window);
        return 0;
    case WM_COMMAND:
        // OK, Enter (IsDialogMessage sends IDOK) and Esc (IDCANCEL) close it.
        if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
            messageWindow_.Close();
            return 0;
        }
        break;
    case DM_GETDEFID:
        return MAKELRESULT(IDOK, DC_HASDEFID);
    case WM_ACTIVATE:
        // The keys go to OK, so that Enter presses it.
        if (LOWORD(wParam) != WA_INACTIVE && okButton_ != nullptr) {
            ::SetFocus(okButton_);
            return 0;
        }
        break;
    case WM_NCDESTROY:
        // Closed by the student (OK, Enter, Esc, the close box) or when the thread ends.
        if (messageWindow_.Get() == window) {
            messageWindow_.Release();
            okButton_ = nullptr;
            messagesClosed_.store(messageNumber_);
        }
        break;
    default:
        break;
    }
    return ::DefWindowProcW(window, message, wParam, lParam);
}

// Above the button, inside the margins.
RECT ScreenWindows::MessageTextArea(HWND window) const {
    RECT client{};
    ::GetClientRect(window, &client);
    const int margin = Scaled(kMessageMargin);
    return {margin, margin, client.right - margin,
            client.bottom - 2 * margin - Scaled(kButtonHeight)};
}

void ScreenWindows::PaintMessage(HWND window) {
    PaintScope paint(window);
    HDC dc = paint.Dc();
    RECT area = MessageTextArea(window);
    Selection face(dc, messageFont_ ? static_cast<HGDIOBJ>(messageFont_.Get())
                                    : ::GetStockObject(DEFAULT_GUI_FONT));
    ::SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, ::GetSysColor(COLOR_WINDOWTEXT));
    ::DrawTextW(dc, messageText_.c_str(), static_cast<int>(messageText_.size()), &area,
                DT_LEFT | DT_WORDBREAK | DT_EDITCONTROL | DT_NOPREFIX);
}

} // namespace

StudentWindows::StudentWindows() {
    std::promise<Started> started;
    std::future<Started> ready = started.get_future();
    thread_ =
        std::thread([this, promise = std::move(started)]() mutable { Run(std::move(promise)); });
    Started result = ready.get();
    control_ = result.control;
    error_ = std::move(result.error);
}

StudentWindows::~StudentWindows() {
    // Posted after every request this thread made, so the windows' thread handles those first.
    if (control_ != nullptr) {
        ::PostMessageW(control_, kEndRequest, 0, 0);
    }
    thread_.join();
}

// The thread's windows, hooks and GDI objects live and die on this thread. The hidden window
// exists, and with it the thread's message queue, before the constructor is told to go on.
void StudentWindows::Run(std::promise<Started> started) {
    ScreenWindows windows(messagesClosed_);
    std::string error;
    if (!windows.Start(error)) {
        started.set_value({nullptr, error});
        return;
    }
    started.set_value({windows.Control(), {}});
    windows.Pump();
}

bool StudentWindows::Ready(std::string& error) const {
    if (control_ == nullptr) {
        error = error_;
        return false;
    }
    return true;
}

bool StudentWindows::Post(UINT request, WPARAM number, std::unique_ptr<std::string> text) {
    if (control_ == nullptr ||
        !::PostMessageW(control_, request, number, reinterpret_cast<LPARAM>(text.get()))) {
        return false; // text is freed here
    }
    text.release(); // the windows' thread deletes it
    return true;
}

void StudentWindows::Lock(const std::string& line) {
    Post(kLockRequest, 0, std::make_unique<std::string>(line));
}

void StudentWindows::Unlock() {
    Post(kUnlockRequest, 0, nullptr);
}

void StudentWindows::ShowMessage(const std::string& text) {
    const std::uint32_t number = ++messagesShown_;
    if (!Post(kMessageRequest, number, std::make_unique<std::string>(text))) {
        --messagesShown_; // never shown: the message before it, if open, still is
    }
}

bool StudentWindows::MessageOpen() {
    return messagesShown_ != messagesClosed_.load();
}
