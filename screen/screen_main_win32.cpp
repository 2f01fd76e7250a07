// cluma-screen.exe: serves the desktop of the session it runs in to the room's console: only a
// connection that proves the room's console key (and is shown this PC's key) sees the screen.
// The launcher service starts it in the logged-on user's session, as SYSTEM (not as the user);
// its lines go to standard output, which the launcher points at the screen server's log.
#include "keyed/key_store.h"
#include "node/console_key_setting.h"
#include "node/console_key_trust.h"
#include "node/console_state.h"
#include "node/node_settings_win32.h"
#include "node/state_folder_win32.h"
#include "room/room_password.h"
#include "screen/gdi_desktop_win32.h"
#include "screen/lock_record.h"
#include "screen/screen_options.h"
#include "screen/screen_server.h"
#include "screen/student_windows_win32.h"

#include <atomic>
#include <cstdint>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    std::string error;
    ScreenOptions options =
        ParseScreenOptions(std::vector<std::string>(argv + 1, argv + argc), error);
    if (!error.empty()) {
        std::cerr << "cluma-screen: " << error << "\n\n" << ScreenUsage();
        return 64;
    }
    if (options.help) {
        std::cout << ScreenUsage();
        return 0;
    }
    std::ostringstream settingsLog;
    NodeSettings agent = ReadNodeSettings(settingsLog);
    std::cout << settingsLog.str();
    const std::string statePath = DefaultConsoleStatePath();

    ScreenServerSettings settings;
    settings.port = options.port;
    settings.bindAddress = options.address;
    settings.show.dropMulticast = options.showWithoutMulticast;
    settings.desktopName = agent.name;
    settings.password = ScreenPassword(room::RoomPassword());
    // The console key the agent trusts: the one an administrator gave, else the first the
    // agent kept; both read again for every connection, so that a key given (or a reset made)
    // after this server started counts at once. This server never keeps a first key itself,
    // and a given key file it cannot read lets nobody in.
    settings.acceptConsole = [statePath](const keyed::PublicKey& key) {
        std::optional<keyed::PublicKey> given;
        std::string error;
        if (!ReadConsoleKeySetting(DefaultConsoleKeyPath(), false, given, error)) {
            return false;
        }
        ConsoleKeyTrust trust(given, FirstConsoleKeyPath(statePath),
                              ConsoleKeyTrust::FirstKey::leave);
        return KeyIsTrusted(trust.Judge(key, error));
    };
    // The agent makes this PC's key at its first start; whichever of the two starts first
    // makes it, readable by both.
    const std::string pcKeyPath = PcKeyPath(statePath);
    settings.pcKey = [pcKeyPath]() -> std::optional<keyed::SecretKey> {
        return keyed::LoadOrMakeSecretKey(keyed::KeyRole::pc, pcKeyPath,
                                          keyed::KeyFileReaders::pcServices)
            .key;
    };
    // The lock and the presenter's message on this screen. A lock kept by the launcher service
    // from before this start is on again at once; each change of it goes to the service as a
    // line of this program's output (screen/lock_record.h).
    StudentWindows student;
    if (std::string studentError; !student.Ready(studentError)) {
        std::cout << "cluma-screen: the screen cannot be locked nor shown a message: "
                  << studentError << std::endl;
    } else {
        settings.student = &student;
        settings.showSink = &student; // the console's shown screen, never kept for a restart
        std::ifstream record(DefaultStateFolder() + "\\" + kLockRecordFileName, std::ios::binary);
        settings.carriedLock = LockFromRecordFile(std::string(
            (std::istreambuf_iterator<char>(record)), std::istreambuf_iterator<char>()));
        settings.keepLock = [](const std::optional<std::string>& line) {
            std::cout << LockRecordLine(line) << std::endl;
        };
    }
    // The launcher's event, inherited by its value; the launcher waits on it for Ctrl+Alt+Del.
    GdiDesktop desktop(
        reinterpret_cast<HANDLE>(static_cast<std::uintptr_t>(options.secureAttentionEvent)));
    ScreenServer server(desktop, settings, std::cout);
    if (!server.Start(error)) {
        std::cout << "cluma-screen: " << error << std::endl;
        return 2;
    }
    std::cout << "cluma-screen: serving the screen as \"" << agent.name << "\" on port "
              << server.Port() << std::endl;
    static std::atomic<bool> stop{false};
    server.Run(stop); // until the process is ended: at log-off, or by the launcher
    return 0;
}
