// Stands in for netsh.exe in an installers' test prefix (Wine's own makes and shows no firewall
// rule): appends each command line it is started with to netsh-calls.txt beside itself.
#include <windows.h>

#include <cstdio>
#include <string>

int main() {
    char self[MAX_PATH];
    const DWORD length = ::GetModuleFileNameA(nullptr, self, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) {
        return 2;
    }
    std::string folder(self, length);
    folder.erase(folder.find_last_of('\\') + 1);
    const std::string line = ::GetCommandLineA();
    if (FILE* calls = std::fopen((folder + "netsh-calls.txt").c_str(), "ab")) {
        std::fprintf(calls, "%s\n", line.c_str());
        std::fclose(calls);
    } else {
        return 2;
    }
    return 0;
}
