#include "screen/student_windows_win32.h"

#include "screen/input_desktop_rule.h"
#include "screen/input_desktop_win32.h"
#include "screen/input_hold_win32.h"
#include "screen/lock_window_win32.h"
#include "screen/message_window_win32.h"
#include "screen/show_window_win32.h"
#include "screen/window_kit_win32.h"

#include <optional>
#include <utility>

namespace {

using student::OwnedWindow;

constexpr wchar_t kControlClass[] = L"ClumaScreenControl";
// "Look at the queue": the one message the serving thread posts, with nothing in it.
constexpr UINT kWake = WM_APP + 1;
// The system's own timer message, which also carries a procedure to call.
constexpr UINT kSystemTimer = 0x0118;

// The lock's tick: whoever hides, minimises or covers the lock sees it back, the hooks Windows
// may have removed are set anew, BlockInput is asked again, and the input desktop is looked
// at. Also takes the requests of a wake-up that could not be posted.
constexpr UINT_PTR kTick = 1;
constexpr UINT kTickMs = 250;

// Messages that no part of this program posts, and Windows never does: another program's, which
// could make a window forget itself (its end, as if destroyed) or have DispatchMessage call
// whatever a timer message points at (this thread's timers have no procedure).
bool PostedFromElsewhere(const MSG& message) {
    switch (message.message) {
    case WM_TIMER:
    case kSystemTimer:
        return message.lParam != 0;
    case WM_NCCREATE:
    case WM_CREATE:
    case WM_DESTROY:
    case WM_NCDESTROY:
        return true;
    default:
        return false;
    }
}

// The windows' thread's own state: every window, hook, timer and GDI object of the student's
// screen, touched by this thread alone.
class ScreenWindows {
public:
    ScreenWindows(StudentRequests& requests, ShowSlot& show,
                  std::atomic<std::uint32_t>& messagesClosed, std::atomic<bool>& desktopSwitched)
        : requests_(requests), showSlot_(show), desktopSwitched_(desktopSwitched),
          instance_(::GetModuleHandleW(nullptr)), message_(messagesClosed), input_(instance_) {}
    ScreenWindows(const ScreenWindows&) = delete;
    ScreenWindows& operator=(const ScreenWindows&) = delete;

    // Registers the classes and makes the hidden window; false with error set when it cannot.
    bool Start(std::string& error);
    HWND Control() const { return control_.Get(); }
    // Runs the thread's message loop until the end is asked for.
    void Pump();

    LRESULT OnMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

private:
    // Carries out what the queue holds; false once the end was among it.
    bool TakeRequests();
    void Lock(std::wstring line);
    void Unlock();
    void Tick();
    void TakeShow();
    // The input is held while the lock or a full-screen show is up.
    void HoldOrReleaseInput();
    void FollowInputDesktop();
    HWND LockHandle() const { return lock_.Up() ? lock_.Handle() : nullptr; }

    student::ThreadBinding<ScreenWindows> binding_{this};
    StudentRequests& requests_;
    ShowSlot& showSlot_;
    std::atomic<bool>& desktopSwitched_;
    HINSTANCE instance_;
    student::RegisteredClass controlClass_;
    student::LockWindow lock_;
    student::MessageWindow message_;
    student::ShowWindow show_;
    student::InputHold input_;
    OwnedWindow control_;
    std::optional<student::WindowTimer> tick_;
    bool ending_ = false;
};

bool ScreenWindows::Start(std::string& error) {
    if (!lock_.Prepare(instance_, error) || !message_.Prepare(instance_, error) ||
        !show_.Prepare(instance_, error)) {
        return false;
    }
    if (!controlClass_.Register(instance_, kControlClass, student::OwnedProcedure<ScreenWindows>,
                                nullptr)) {
        error = "cannot register the student screen's window classes: " +
                platform::ErrorText(::GetLastError());
        return false;
    }
    control_ = OwnedWindow(::CreateWindowExW(0, kControlClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE,
                                             nullptr, instance_, nullptr));
    if (!control_) {
        error = "cannot make the student screen's hidden window: " +
                platform::ErrorText(::GetLastError());
        return false;
    }
    tick_.emplace(control_.Get(), kTick, kTickMs);
    return true;
}

void ScreenWindows::Pump() {
    MSG message{};
    while (!ending_ && ::GetMessageW(&message, nullptr, 0, 0) > 0) {
        if (PostedFromElsewhere(message)) {
            continue;
        }
        // Enter, Esc and Tab in the message window as in a dialog.
        if (message_.TakeDialogMessage(message)) {
            continue;
        }
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }
    show_.Close();
    Unlock();
}

LRESULT ScreenWindows::OnMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case kWake:
        // From anyone: only the queue and the show's slot say what to do.
        if (!TakeRequests()) {
            ending_ = true;
            ::PostQuitMessage(0);
            return 0;
        }
        TakeShow();
        return 0;
    case WM_TIMER:
        if (wParam == kTick) {
            Tick();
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

bool ScreenWindows::TakeRequests() {
    for (StudentRequest& request : requests_.Take()) {
        switch (request.kind) {
        case StudentRequest::Kind::lock:
            Lock(student::Utf16(request.text));
            break;
        case StudentRequest::Kind::unlock:
            Unlock();
            break;
        case StudentRequest::Kind::message:
            message_.Show(request.number, student::Utf16(request.text), LockHandle());
            break;
        case StudentRequest::Kind::end:
            return false;
        }
    }
    return true;
}

void ScreenWindows::Lock(std::wstring line) {
    lock_.Show(std::move(line));
    input_.Hold();
    FollowInputDesktop();
}

void ScreenWindows::TakeShow() {
    std::shared_ptr<const show::Picture> picture;
    bool inWindow = false;
    {
        std::lock_guard<std::mutex> hold(showSlot_.lock);
        if (!showSlot_.changed) {
            return;
        }
        showSlot_.changed = false;
        picture = std::move(showSlot_.picture);
        inWindow = showSlot_.inWindow;
    }
    if (picture) {
        show_.Show(std::move(picture), inWindow);
        show_.Keep(LockHandle());
    } else {
        show_.Close();
    }
    HoldOrReleaseInput();
}

void ScreenWindows::HoldOrReleaseInput() {
    if (lock_.Up() || show_.FullScreen()) {
        input_.Hold();
    } else {
        input_.Release(); // the student's keys and clicks come back
    }
}

void ScreenWindows::Unlock() {
    const bool wasUp = lock_.Up();
    lock_.Close();
    HoldOrReleaseInput(); // the keys and clicks come back unless a full-screen show is up
    desktopSwitched_.store(false);
    // A message that came while the lock was up is there, beneath where the lock was.
    if (wasUp) {
        message_.BringForward(nullptr);
    }
}

void ScreenWindows::Tick() {
    if (!TakeRequests()) {
        ending_ = true;
        ::PostQuitMessage(0);
        return;
    }
    TakeShow();
    if (!lock_.Up()) {
        if (show_.FullScreen()) {
            show_.Keep(nullptr);
            input_.Hold();
        }
        return;
    }
    FollowInputDesktop();
    lock_.Keep();
    show_.Keep(LockHandle());
    input_.Hold();
}

// While locked, the student's input must stay on the lock's desktop: back to it, and lock
// again there, or the console is told.
void ScreenWindows::FollowInputDesktop() {
    const InputDesktopAction action = ActOnInputDesktop(InputDesktopName(), lock_.Up());
    bool switchedBack = false;
    if (action == InputDesktopAction::switchBack) {
        switchedBack = SwitchToDefaultDesktop();
        if (switchedBack) {
            lock_.Keep();
            input_.Hold();
        }
    }
    desktopSwitched_.store(lock_.Up() && StudentSwitchedDesktops(action, switchedBack));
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
    // Asked after every request this thread made, so the windows' thread carries those out
    // first; its tick takes it even if the wake-up cannot be posted.
    if (control_ != nullptr) {
        Ask({StudentRequest::Kind::end, {}, 0});
    }
    thread_.join();
}

// The thread's windows, hooks and GDI objects live and die on this thread. The hidden window
// exists, and with it the thread's message queue, before the constructor is told to go on.
void StudentWindows::Run(std::promise<Started> started) {
    ScreenWindows windows(requests_, show_, messagesClosed_, desktopSwitched_);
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

void StudentWindows::Ask(StudentRequest request) {
    if (control_ == nullptr) {
        return;
    }
    if (requests_.Put(std::move(request)) && !::PostMessageW(control_, kWake, 0, 0)) {
        requests_.WakeLost(); // the tick takes it, and the next request asks again
    }
}

void StudentWindows::Lock(const std::string& line) {
    Ask({StudentRequest::Kind::lock, line, 0});
}

void StudentWindows::Unlock() {
    Ask({StudentRequest::Kind::unlock, {}, 0});
}

void StudentWindows::ShowMessage(const std::string& text) {
    if (control_ == nullptr) {
        return; // never shown: not open
    }
    const std::uint32_t number = ++messagesShown_;
    Ask({StudentRequest::Kind::message, text, number});
}

bool StudentWindows::MessageOpen() {
    return messagesShown_ != messagesClosed_.load();
}

void StudentWindows::ShowPicture(std::shared_ptr<const show::Picture> picture, bool inWindow) {
    {
        std::lock_guard<std::mutex> hold(show_.lock);
        show_.picture = std::move(picture);
        show_.inWindow = inWindow;
        show_.changed = true;
    }
    WakeForShow();
}

void StudentWindows::EndShow() {
    {
        std::lock_guard<std::mutex> hold(show_.lock);
        show_.picture.reset();
        show_.changed = true;
    }
    WakeForShow();
}

// The tick takes the slot too, should the wake-up be lost.
void StudentWindows::WakeForShow() {
    if (control_ != nullptr) {
        ::PostMessageW(control_, kWake, 0, 0);
    }
}

bool StudentWindows::DesktopSwitched() {
    return desktopSwitched_.load();
}
