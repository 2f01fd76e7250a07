// The launcher's pipe for the agent (node/student_actions.h), served by a thread of its own from
// construction to destruction: one connection at a time, one request each, each bounded in size
// and time, carried out by screen/student_actions_win32.h.
#pragma once

#include "platform/owners_win32.h"

#include <functional>
#include <string>
#include <thread>

class StudentActionPipe {
public:
    using Log = std::function<void(const std::string&)>;
    // Makes the pipe's first instance and starts serving it; log takes one line for each request
    // and each failure (from the pipe's thread but for the first instance's).
    explicit StudentActionPipe(Log log);
    // Stops serving: a request being carried out is given up, the thread ends.
    ~StudentActionPipe();
    StudentActionPipe(const StudentActionPipe&) = delete;
    StudentActionPipe& operator=(const StudentActionPipe&) = delete;

    // Whether the client at the other end of pipe runs agentProgram (compared without case);
    // false with its program's path (or why it is not known) in what.
    static bool IsAgent(HANDLE pipe, const std::wstring& agentProgram, std::string& what);

private:
    platform::OwnedHandle MakeInstance(bool first);
    void Serve();
    void Answer(HANDLE pipe);

    Log log_;
    platform::OwnedHandle stop_;
    platform::LocalMemory descriptor_;
    platform::OwnedHandle waiting_; // the first instance, until the thread takes it
    std::thread thread_;
};
