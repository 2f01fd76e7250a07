// A harmless program for the launcher's Windows tests to start as the screen server is started.
//   harmless-child.exe say    writes one line to standard output and one to standard error,
//                             then ends
//   harmless-child.exe wait   waits to be ended (at most a minute, so that none is left behind)
//   harmless-child.exe set HANDLE...
//                             sets each event whose handle value is given (as the screen server
//                             sets the launcher's); its exit code has bit i set when the i-th
//                             could not be set
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <io.h>

#include <windows.h>

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "say") == 0) {
        // One line ends as on Linux, the other as on Windows (text mode adds the \r).
        ::_setmode(::_fileno(stdout), _O_BINARY);
        std::fputs("cluma-screen: a line on standard output\n", stdout);
        std::fflush(stdout);
        std::fputs("cluma-screen: a line on standard error\n", stderr);
        std::fflush(stderr);
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "wait") == 0) {
        ::Sleep(60000);
        return 0;
    }
    if (argc >= 3 && argc <= 10 && std::strcmp(argv[1], "set") == 0) {
        int failed = 0;
        for (int i = 2; i < argc; ++i) {
            HANDLE event = reinterpret_cast<HANDLE>(
                static_cast<std::uintptr_t>(std::strtoul(argv[i], nullptr, 10)));
            if (!::SetEvent(event)) {
                failed |= 1 << (i - 2);
            }
        }
        return failed;
    }
    std::fputs("usage: harmless-child.exe say|wait|set HANDLE...\n", stderr);
    return 64;
}
