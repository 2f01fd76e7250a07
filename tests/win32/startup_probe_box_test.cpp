// The program's own start-up installs the probe's error box. With this test program's import of
// ioctlsocket pointed at one that refuses the first probe socket's switch to non-blocking mode,
// the first scan, which the splash starts, shows the failure in a box captioned with the
// application's name, and the console opens only after the box has been closed. The console
// that opens shows the PC icon of the program's resources in its node list.
#include <gtest/gtest.h>

#include <windows.h> // and with it winsock.h, for ioctlsocket's declaration

#include <commctrl.h>

#include "app/ClumaDeckApp.h"
#include "app/app_identity.h"
#include "discovery/subnet_prefix.h"
#include "platform/module_path.h"
#include "resource.h"
#include "support/import_patch.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

// This test program is cluma_startup_probe_box_tests.exe: its application name drops the extension.
constexpr char kAppName[] = "cluma_startup_probe_box_tests";
constexpr int kMessageTextId = 0xFFFF; // a message box's static text

// One box, not one per probe thread: Wine 8 has been seen to corrupt its heap when sixteen
// threads open message boxes at once.
std::atomic<bool> refused{false};
using IoctlSocket = int(PASCAL*)(SOCKET, long, u_long*);
IoctlSocket systemIoctlSocket = nullptr; // the program's own import now leads to RefuseOnce

int PASCAL RefuseOnce(SOCKET socket, long command, u_long* argument) {
    sockaddr_in bound{};
    int length = sizeof bound;
    // A probe's socket is not bound yet when it is switched; the push listener's is.
    const bool probeSocket =
        ::getsockname(socket, reinterpret_cast<sockaddr*>(&bound), &length) == SOCKET_ERROR;
    if (command == static_cast<long>(FIONBIO) && probeSocket && !refused.exchange(true)) {
        ::WSASetLastError(WSAEINVAL);
        return SOCKET_ERROR;
    }
    return systemIoctlSocket(socket, command, argument);
}

// An icon as a user sees it: drawn at its size over a background of a colour it does not hold,
// read back as 0x00RRGGBB words, row after row.
std::vector<DWORD> DrawnIcon(HICON icon, int width, int height) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height; // rows top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HDC screen = ::GetDC(nullptr);
    HDC memory = ::CreateCompatibleDC(screen);
    HBITMAP canvas = ::CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    std::vector<DWORD> pixels;
    if (canvas != nullptr) {
        HGDIOBJ previous = ::SelectObject(memory, canvas);
        pixels.assign(static_cast<std::size_t>(width) * height, 0);
        std::fill_n(static_cast<DWORD*>(bits), pixels.size(), 0x00FF00FF);
        ::DrawIconEx(memory, 0, 0, icon, width, height, 0, nullptr, DI_NORMAL);
        ::GdiFlush();
        std::copy_n(static_cast<const DWORD*>(bits), pixels.size(), pixels.begin());
        ::SelectObject(memory, previous);
        ::DeleteObject(canvas);
    }
    ::DeleteDC(memory);
    ::ReleaseDC(nullptr, screen);
    return pixels;
}

// The node list's icon as the list holds it, read back from the list's own image list.
struct ListIcon {
    int images = 0;
    int width = 0, height = 0;
    std::vector<DWORD> drawn;
};

ListIcon ReadListIcon(HWND console) {
    ListIcon read;
    HWND list = ::GetDlgItem(console, IDC_NODE_LIST);
    auto images =
        reinterpret_cast<HIMAGELIST>(::SendMessageA(list, LVM_GETIMAGELIST, LVSIL_NORMAL, 0));
    if (images == nullptr) {
        return read;
    }
    read.images = ::ImageList_GetImageCount(images);
    ::ImageList_GetIconSize(images, &read.width, &read.height);
    if (HICON icon = ::ImageList_GetIcon(images, 0, ILD_NORMAL)) {
        read.drawn = DrawnIcon(icon, read.width, read.height);
        ::DestroyIcon(icon);
    }
    return read;
}

// What a presenter sees: boxes to close, one at a time, then the console, which they leave by
// its exit command. The local address file is removed at the first box, so that the console's
// own rescans probe nothing and show no box of their own.
struct Presenter {
    std::string file;
    int boxes = 0;
    std::string firstText;
    bool consoleWhileABoxWasUp = false;
    bool consoleSeen = false;
    ListIcon nodeIcon;

    void Watch() {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (std::chrono::steady_clock::now() < deadline) {
            HWND console = ::FindWindowA(kConsoleWindowClass, nullptr);
            if (HWND box = ::FindWindowA("#32770", kAppName)) {
                consoleWhileABoxWasUp |= console != nullptr;
                if (boxes++ == 0) {
                    char text[256] = {};
                    ::GetWindowTextA(::GetDlgItem(box, kMessageTextId), text, sizeof text);
                    firstText = text;
                    std::filesystem::remove(file);
                }
                ::PostMessageA(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
                while (::IsWindow(box) && std::chrono::steady_clock::now() < deadline) {
                    ::Sleep(10);
                }
            } else if (console != nullptr && ::IsWindowVisible(console)) {
                // Shown once its dialog has set it up, lists and images included.
                consoleSeen = true;
                nodeIcon = ReadListIcon(console);
                ::PostMessageA(console, WM_COMMAND, MAKEWPARAM(IDC_EXIT, BN_CLICKED), 0);
                return;
            } else {
                ::Sleep(20);
            }
        }
    }
};

TEST(StartUp, TheFirstScanShowsABlockModeFailureInTheProgramsBox) {
    systemIoctlSocket = reinterpret_cast<IoctlSocket>(reinterpret_cast<void (*)()>(
        ::GetProcAddress(::GetModuleHandleA("ws2_32.dll"), "ioctlsocket")));
    ASSERT_NE(systemIoctlSocket, nullptr);
    ASSERT_TRUE(ReplaceImport("ws2_32.dll", "ioctlsocket", reinterpret_cast<void*>(&RefuseOnce)));
    Presenter presenter;
    presenter.file = PathBesideModule(kLocalAddressFileName);
    std::ofstream(presenter.file, std::ios::binary) << "127.0.0.1 ";

    std::thread watcher([&presenter] { presenter.Watch(); });
    const BOOL goOn = theApp.InitInstance();
    watcher.join();
    std::filesystem::remove(presenter.file);

    EXPECT_FALSE(goOn) << "the program ends";
    EXPECT_EQ(presenter.firstText, "socket setup block mode failed\n");
    EXPECT_EQ(presenter.boxes, 1);
    EXPECT_FALSE(presenter.consoleWhileABoxWasUp)
        << "the splash hands over when the scan has ended, and the scan waits for its boxes";
    ASSERT_TRUE(presenter.consoleSeen) << "no console within 60 s";

    // The node list's one picture is the PC icon, as Windows gives it at the system's size for
    // large icons (the list shows large icons), drawn the same.
    const int width = ::GetSystemMetrics(SM_CXICON), height = ::GetSystemMetrics(SM_CYICON);
    EXPECT_EQ(presenter.nodeIcon.images, 1);
    EXPECT_EQ(presenter.nodeIcon.width, width);
    EXPECT_EQ(presenter.nodeIcon.height, height);
    HICON resource = static_cast<HICON>(::LoadImageA(
        ::GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDI_MONITOR), IMAGE_ICON, width, height, 0));
    ASSERT_NE(resource, nullptr);
    const std::vector<DWORD> expected = DrawnIcon(resource, width, height);
    ::DestroyIcon(resource);
    ASSERT_EQ(presenter.nodeIcon.drawn.size(), expected.size());
    int differing = 0;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        differing += presenter.nodeIcon.drawn[i] != expected[i];
    }
    EXPECT_EQ(differing, 0) << "of " << expected.size() << " pixels";
}

} // namespace
