#include "screen/server_output_win32.h"

#include "screen/log_lines.h"

ServerOutput::~ServerOutput() {
    writeEnd_.Close();
    if (reader_.joinable()) {
        reader_.join();
    }
}

bool ServerOutput::Open(std::string& error) {
    // Only the write end is made inheritable: the read end stays with the launcher.
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE readEnd = nullptr;
    HANDLE writeEnd = nullptr;
    if (!::CreatePipe(&readEnd, &writeEnd, &inherit, 0)) {
        error =
            "cannot make the screen server's output pipe: " + platform::ErrorText(::GetLastError());
        return false;
    }
    readEnd_ = platform::OwnedHandle(readEnd);
    writeEnd_ = platform::OwnedHandle(writeEnd);
    if (!::SetHandleInformation(readEnd_.Get(), HANDLE_FLAG_INHERIT, 0)) {
        error = "cannot keep the screen server's output pipe to the launcher: " +
                platform::ErrorText(::GetLastError());
        return false;
    }
    reader_ = std::thread([this] { Read(); });
    return true;
}

// Until every write end is closed (ERROR_BROKEN_PIPE), each line into the log as it completes.
void ServerOutput::Read() {
    LogLineSplitter splitter;
    char buffer[4096];
    DWORD got = 0;
    while (::ReadFile(readEnd_.Get(), buffer, sizeof buffer, &got, nullptr)) {
        for (const std::string& line : splitter.Take(std::string_view(buffer, got))) {
            Pass(line);
        }
    }
    for (const std::string& line : splitter.Finish()) {
        Pass(line);
    }
}

void ServerOutput::Pass(const std::string& line) {
    if (!takeLine_ || !takeLine_(line)) {
        log_.Write(line);
    }
}
