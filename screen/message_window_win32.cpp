#include "screen/message_window_win32.h"

namespace student {
namespace {

constexpr wchar_t kMessageClass[] = L"ClumaScreenMessage";
constexpr wchar_t kMessageTitle[] = L"Message from the presenter";

// The window's measures in pixels at 96 dpi.
constexpr int kMessageWidth = 480;
constexpr int kMessageHeight = 240;
constexpr int kMessageMargin = 16;
constexpr int kButtonWidth = 96;
constexpr int kButtonHeight = 30;
constexpr int kMessagePoints = 11;

} // namespace

bool MessageWindow::Prepare(HINSTANCE instance, std::string& error) {
    instance_ = instance;
    dpi_ = SystemDpi();
    LOGFONTW font{};
    if (::GetObjectW(::GetStockObject(DEFAULT_GUI_FONT), sizeof font, &font) != 0) {
        font.lfHeight = -::MulDiv(kMessagePoints, static_cast<int>(dpi_), 72);
        font.lfWidth = 0;
        font.lfQuality = CLEARTYPE_QUALITY;
        font_ = platform::GdiObject<HFONT>(::CreateFontIndirectW(&font));
    }
    // The background is the system's window colour.
    auto* windowColour = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_WINDOW + 1));
    if (!class_.Register(instance, kMessageClass, OwnedProcedure<MessageWindow>, windowColour)) {
        error =
            "cannot register the message's window class: " + platform::ErrorText(::GetLastError());
        return false;
    }
    return true;
}

int MessageWindow::Scaled(int pixels) const {
    return ::MulDiv(pixels, static_cast<int>(dpi_), 96);
}

void MessageWindow::Show(std::uint32_t number, std::wstring text, HWND lock) {
    text_ = std::move(text);
    number_ = number;
    if (!window_ && !Make()) {
        closed_.store(number); // nothing to close: not open
        return;
    }
    ::InvalidateRect(window_.Get(), nullptr, TRUE);
    BringForward(lock);
}

// Centred on the primary monitor, hidden until BringForward.
bool MessageWindow::Make() {
    const int width = Scaled(kMessageWidth);
    const int height = Scaled(kMessageHeight);
    const RECT work = PrimaryWorkArea();
    window_ = OwnedWindow(::CreateWindowExW(
        WS_EX_TOPMOST, kMessageClass, kMessageTitle, WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU,
        work.left + (Width(work) - width) / 2, work.top + (Height(work) - height) / 2, width,
        height, nullptr, nullptr, instance_, nullptr));
    if (!window_) {
        return false;
    }
    RECT client{};
    ::GetClientRect(window_.Get(), &client);
    const int margin = Scaled(kMessageMargin);
    const int buttonWidth = Scaled(kButtonWidth);
    const int buttonHeight = Scaled(kButtonHeight);
    okButton_ = ::CreateWindowExW(
        0, L"BUTTON", L"OK", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON,
        client.right - margin - buttonWidth, client.bottom - margin - buttonHeight, buttonWidth,
        buttonHeight, window_.Get(), reinterpret_cast<HMENU>(static_cast<INT_PTR>(IDOK)), instance_,
        nullptr);
    if (okButton_ != nullptr && font_) {
        ::SendMessageW(okButton_, WM_SETFONT, reinterpret_cast<WPARAM>(font_.Get()), FALSE);
    }
    return true;
}

// While the lock is up the message goes just beneath it, without taking the foreground, so
// the student reads it when the lock ends; otherwise it comes to the front.
void MessageWindow::BringForward(HWND lock) {
    if (!window_) {
        return;
    }
    HWND message = window_.Get();
    if (lock != nullptr) {
        ::SetWindowPos(message, lock, 0, 0, 0, 0,
                       SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
        return;
    }
    ::SetWindowPos(message, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
    ::SetForegroundWindow(message); // best effort, as for the lock
}

bool MessageWindow::TakeDialogMessage(MSG& message) {
    return window_ && ::IsDialogMessageW(window_.Get(), &message);
}

LRESULT MessageWindow::OnMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_PAINT:
        Paint(window);
        return 0;
    case WM_COMMAND:
        // OK, Enter (IsDialogMessage sends IDOK) and Esc (IDCANCEL) close it.
        if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
            window_.Close();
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
        if (window_.Get() == window) {
            window_.Release();
            okButton_ = nullptr;
            closed_.store(number_);
        }
        break;
    default:
        break;
    }
    return ::DefWindowProcW(window, message, wParam, lParam);
}

// Above the button, inside the margins.
RECT MessageWindow::TextArea(HWND window) const {
    RECT client{};
    ::GetClientRect(window, &client);
    const int margin = Scaled(kMessageMargin);
    return {margin, margin, client.right - margin,
            client.bottom - 2 * margin - Scaled(kButtonHeight)};
}

void MessageWindow::Paint(HWND window) {
    PaintScope paint(window);
    HDC dc = paint.Dc();
    RECT area = TextArea(window);
    Selection face(dc,
                   font_ ? static_cast<HGDIOBJ>(font_.Get()) : ::GetStockObject(DEFAULT_GUI_FONT));
    ::SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, ::GetSysColor(COLOR_WINDOWTEXT));
    ::DrawTextW(dc, text_.c_str(), static_cast<int>(text_.size()), &area,
                DT_LEFT | DT_WORDBREAK | DT_EDITCONTROL | DT_NOPREFIX);
}

} // namespace student
