// The screen server's standard output and error: an anonymous pipe whose write end is all the
// server inherits, read by a thread of the launcher that writes each of its lines into the log.
// The server never holds the log: what it writes is bounded with the rest of the log, and the
// student, whose program the server is, cannot write into the log through it. Its lines are cut
// as screen/log_lines.h says.
#pragma once

#include "platform/owners_win32.h"
#include "screen/screen_log_win32.h"

#include <functional>
#include <string>
#include <thread>

#include <windows.h>

class ServerOutput {
public:
    // takeLine, when given, sees each line first and keeps from the log those it takes.
    explicit ServerOutput(ScreenLog& log, std::function<bool(const std::string&)> takeLine = {})
        : log_(log), takeLine_(std::move(takeLine)) {}
    // Closes the write end and waits for the reader, which ends once no process holds the
    // write end any more: the server must have ended (its job closed) before.
    ~ServerOutput();
    ServerOutput(const ServerOutput&) = delete;
    ServerOutput& operator=(const ServerOutput&) = delete;

    // Makes the pipe and starts its reader; false with error set when it cannot.
    bool Open(std::string& error);
    // The write end, inheritable: the server's standard output and error.
    HANDLE WriteEnd() const { return writeEnd_.Get(); }
    // Closes this process's write end once the server holds its own: the pipe then ends when
    // the server does.
    void CloseWriteEnd() { writeEnd_.Close(); }

private:
    void Read();

    void Pass(const std::string& line);

    ScreenLog& log_;
    std::function<bool(const std::string&)> takeLine_;
    platform::OwnedHandle readEnd_;
    platform::OwnedHandle writeEnd_;
    std::thread reader_;
};
