#include "console/remote_viewer.h"

#include "platform/module_path.h"
#include "platform/owners_win32.h"
#include "room/viewer_texts.h"

#include <windows.h>

#include <shellapi.h>

#include <string>
#include <vector>

namespace {

constexpr const char* kMagnifierFileName = "magnify.exe";
// The product's own help page.
constexpr const char* kHelpPageAddress = "https://www.clumadeck.com/velmora/installAndSet.html";

// Starts a program; the process handle is closed at once, since the console neither waits for
// the program nor keeps track of it.
bool StartProgram(const std::string& file, const char* parameters) {
    SHELLEXECUTEINFOA info{};
    info.cbSize = sizeof info;
    // No zone check: a console unpacked from a downloaded zip keeps the zone mark on its
    // programs, and Windows would ask before every viewer the presenter starts.
    info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_NOZONECHECKS;
    info.lpFile = file.c_str();
    info.lpParameters = parameters;
    info.nShow = SW_SHOW;
    if (!::ShellExecuteExA(&info)) {
        return false;
    }
    platform::OwnedHandle(info.hProcess).Close();
    return true;
}

void StartBesideModule(const char* fileName, const char* parameters) {
    StartProgram(PathBesideModule(fileName), parameters);
}

// Windows' own magnifier. A 32-bit console on 64-bit Windows sees the 32-bit system folder
// under System32, which holds no Magnify.exe: Sysnative is the way to the real one there, and
// exists only for 32-bit programs on 64-bit Windows.
bool StartWindowsMagnifier() {
    char windows[MAX_PATH] = {};
    const UINT length = ::GetWindowsDirectoryA(windows, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) {
        return false;
    }
    for (const char* folder : {"\\Sysnative\\", "\\System32\\"}) {
        const std::string file = std::string(windows) + folder + "Magnify.exe";
        if (::GetFileAttributesA(file.c_str()) != INVALID_FILE_ATTRIBUTES) {
            return StartProgram(file, nullptr);
        }
    }
    return false;
}

BOOL CALLBACK CollectViewer(HWND window, LPARAM collected) {
    char className[260] = {};
    ::GetClassNameA(window, className, sizeof className);
    if (IsViewerWindowClass(className)) {
        reinterpret_cast<std::vector<HWND>*>(collected)->push_back(window);
    }
    return TRUE;
}

} // namespace

void LaunchRemoteViewer(const char* address) {
    std::string parameters = ViewerParameters(address);
    StartBesideModule(kViewerFileName, parameters.c_str());
}

void StartMagnifier() {
    // A magnifier put beside the console wins; else Windows' own rather than nothing.
    const std::string beside = PathBesideModule(kMagnifierFileName);
    if (::GetFileAttributesA(beside.c_str()) != INVALID_FILE_ATTRIBUTES &&
        StartProgram(beside, nullptr)) {
        return;
    }
    StartWindowsMagnifier();
}

void OpenHelpPage() {
    ::ShellExecuteA(nullptr, "open", kHelpPageAddress, nullptr, nullptr, SW_SHOW);
}

void CloseAllViewers() {
    std::vector<HWND> viewers;
    ::EnumWindows(CollectViewer, reinterpret_cast<LPARAM>(&viewers));
    for (HWND viewer : viewers) {
        DWORD_PTR ignored = 0;
        ::SendMessageTimeoutA(viewer, WM_CLOSE, 0, 0, SMTO_NORMAL, kViewerCloseWaitMs, &ignored);
    }
}
