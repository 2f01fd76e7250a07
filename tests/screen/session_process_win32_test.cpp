// The screen server's process as the launcher starts it, with a harmless program in its place
// and this process's own token for the user's: its permissions are read back from Windows and
// tried, its job's limit seen at work, its output followed through the pipe into the log, and
// the Ctrl+Alt+Del event it is handed read back and set through the handle it inherits.
#include "platform/module_path.h"
#include "platform/owners_win32.h"
#include "screen/secure_attention_win32.h"
#include "screen/server_output_win32.h"
#include "screen/session_process_win32.h"
#include "support/scratch_dir.h"

#include <gtest/gtest.h>

#include <aclapi.h>
#include <sddl.h>
#include <winternl.h>

#include <cstdint>

#include <string>
#include <vector>

namespace {

constexpr DWORD kWaitAndName = SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION;
constexpr DWORD kThreadWaitAndName = SYNCHRONIZE | THREAD_QUERY_LIMITED_INFORMATION;

std::string Child(const char* word) {
    return "\"" + platform::ModuleFolder() + "\\harmless-child.exe\" " + word;
}

platform::OwnedHandle OwnToken() {
    platform::OwnedHandle token;
    ::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY | TOKEN_DUPLICATE | TOKEN_ASSIGN_PRIMARY,
                       token.Out());
    return token;
}

std::string SidText(PSID sid) {
    char* text = nullptr;
    if (!::ConvertSidToStringSidA(sid, &text)) {
        return "?";
    }
    platform::LocalMemory owned(text);
    return text;
}

// "SID=mask" for each allowing entry, in order; "type N" for an entry of another type.
struct ReadBack {
    bool read = false;
    bool isProtected = false;
    std::vector<std::string> entries;
};

ReadBack ReadDacl(HANDLE object) {
    ReadBack back;
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (::GetSecurityInfo(object, SE_KERNEL_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr,
                          &dacl, nullptr, &descriptor) != ERROR_SUCCESS) {
        return back;
    }
    platform::LocalMemory owned(descriptor);
    back.read = dacl != nullptr;
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    ::GetSecurityDescriptorControl(descriptor, &control, &revision);
    back.isProtected = (control & SE_DACL_PROTECTED) != 0;
    for (DWORD i = 0; dacl != nullptr && i < dacl->AceCount; ++i) {
        ACE_HEADER* header = nullptr;
        ::GetAce(dacl, i, reinterpret_cast<void**>(&header));
        if (header->AceType == ACCESS_ALLOWED_ACE_TYPE) {
            auto* ace = reinterpret_cast<ACCESS_ALLOWED_ACE*>(header);
            back.entries.push_back(SidText(&ace->SidStart) + "=" + std::to_string(ace->Mask));
        } else {
            back.entries.push_back("type " + std::to_string(header->AceType));
        }
    }
    return back;
}

std::string Entry(const char* sid, DWORD mask) {
    return std::string(sid) + "=" + std::to_string(mask);
}

class SessionProcessTest : public ::testing::Test {
protected:
    void TearDown() override {
        if (started.process) {
            ::TerminateProcess(started.process.Get(), 0);
            ::WaitForSingleObject(started.process.Get(), 10000);
        }
    }

    void Start(const char* word, HANDLE output = nullptr, HANDLE alsoInherited = nullptr) {
        platform::OwnedHandle token = OwnToken();
        ASSERT_TRUE(token) << platform::ErrorText(::GetLastError());
        std::string error;
        started = StartAsUser(token.Get(), Child(word), platform::ModuleFolder(), output,
                              alsoInherited, error);
        ASSERT_TRUE(started) << error;
        ASSERT_TRUE(started.job);
    }

    SessionProcess started;
};

// SYSTEM may do all; the student (the owner through OWNER RIGHTS, everyone else through
// Everyone) may only wait for the server and see it listed: not end, suspend or read it, nor
// rewrite these permissions. Nothing is inherited into them.
TEST_F(SessionProcessTest, OnlySystemMayDoMoreThanWaitForTheServerOrSeeItListed) {
    Start("wait");
    platform::OwnedHandle thread(::OpenThread(READ_CONTROL, FALSE, started.threadId));
    ASSERT_TRUE(thread) << platform::ErrorText(::GetLastError());
    const struct {
        const char* what;
        HANDLE handle;
        std::vector<std::string> expected;
    } objects[] = {
        {"the process",
         started.process.Get(),
         {Entry("S-1-5-18", PROCESS_ALL_ACCESS), Entry("S-1-3-4", kWaitAndName),
          Entry("S-1-1-0", kWaitAndName)}},
        {"its first thread",
         thread.Get(),
         {Entry("S-1-5-18", THREAD_ALL_ACCESS), Entry("S-1-3-4", kThreadWaitAndName),
          Entry("S-1-1-0", kThreadWaitAndName)}},
    };
    for (const auto& object : objects) {
        SCOPED_TRACE(object.what);
        ReadBack back = ReadDacl(object.handle);
        ASSERT_TRUE(back.read);
        EXPECT_TRUE(back.isProtected);
        EXPECT_EQ(back.entries, object.expected);
    }
}

// What the student's own programs get when they open the server: this test runs as the user
// the program was started as, as they do. Wine checks an opening against the object's DACL as
// Windows does, so it shows this; what it does not show is the OWNER RIGHTS entry at work
// (Wine leaves an owner its implicit READ_CONTROL and WRITE_DAC whatever the DACL says), which
// the read-back above and Microsoft's documentation stand for.
TEST_F(SessionProcessTest, TheUsersProgramsMayWaitForTheServerButNotEndOrChangeIt) {
    Start("wait");
    const DWORD pid = ::GetProcessId(started.process.Get());
    const struct {
        const char* what;
        bool thread;
        DWORD access;
        bool granted;
    } opens[] = {
        {"wait for the process", false, SYNCHRONIZE, true},
        {"see the process listed", false, PROCESS_QUERY_LIMITED_INFORMATION, true},
        {"end the process", false, PROCESS_TERMINATE, false},
        {"suspend the process", false, PROCESS_SUSPEND_RESUME, false},
        {"write into its memory", false, PROCESS_VM_WRITE, false},
        {"take its handles", false, PROCESS_DUP_HANDLE, false},
        {"read more of it", false, PROCESS_QUERY_INFORMATION, false},
        {"wait for the thread", true, SYNCHRONIZE, true},
        {"end the thread", true, THREAD_TERMINATE, false},
        {"suspend the thread", true, THREAD_SUSPEND_RESUME, false},
        {"set the thread's registers", true, THREAD_SET_CONTEXT, false},
    };
    for (const auto& open : opens) {
        SCOPED_TRACE(open.what);
        platform::OwnedHandle handle(open.thread
                                         ? ::OpenThread(open.access, FALSE, started.threadId)
                                         : ::OpenProcess(open.access, FALSE, pid));
        const DWORD error = handle ? DWORD{ERROR_SUCCESS} : ::GetLastError();
        EXPECT_EQ(error, open.granted ? DWORD{ERROR_SUCCESS} : DWORD{ERROR_ACCESS_DENIED});
    }
}

// The launcher holds the server's job, which ends its processes when its last handle closes:
// a launcher that ends, however it ends, takes the server with it. Wine's
// QueryInformationJobObject reads no limits back (all zero, even for this job), but Wine does
// end a job's processes on its close, so the limit is shown by what it does.
TEST_F(SessionProcessTest, TheServerIsInAJobThatEndsItWhenTheLauncherLetsGo) {
    Start("wait");
    BOOL inJob = FALSE;
    ASSERT_TRUE(::IsProcessInJob(started.process.Get(), started.job.Get(), &inJob));
    EXPECT_TRUE(inJob);
    ASSERT_EQ(::WaitForSingleObject(started.process.Get(), 0), DWORD{WAIT_TIMEOUT})
        << "the program waits to be ended";
    started.job.Close();
    EXPECT_EQ(::WaitForSingleObject(started.process.Get(), 10000), DWORD{WAIT_OBJECT_0})
        << "the job's close ends the program (it would wait a minute)";
}

std::string HandleWord(HANDLE handle) {
    return std::to_string(reinterpret_cast<std::uintptr_t>(handle));
}

// The event the server sets to ask for Ctrl+Alt+Del: SYSTEM's alone, nothing inherited into its
// permissions; the launcher's handle stays with the launcher, and the copy the server inherits
// may set the event and do nothing else with it.
TEST_F(SessionProcessTest, TheCtrlAltDelEventIsSystemsAloneAndTheServersCopyMayOnlySetIt) {
    SecureAttentionEvent event;
    std::string error;
    ASSERT_TRUE(event.Make(error)) << error;
    ReadBack back = ReadDacl(event.Waitable());
    ASSERT_TRUE(back.read);
    EXPECT_TRUE(back.isProtected);
    EXPECT_EQ(back.entries, std::vector<std::string>{Entry("S-1-5-18", EVENT_ALL_ACCESS)});
    DWORD flags = 0;
    ASSERT_TRUE(::GetHandleInformation(event.Waitable(), &flags));
    EXPECT_EQ(flags & HANDLE_FLAG_INHERIT, 0u) << "the launcher's own handle";
    ASSERT_TRUE(::GetHandleInformation(event.ServerCopy(), &flags));
    EXPECT_NE(flags & HANDLE_FLAG_INHERIT, 0u) << "the server's copy";
    PUBLIC_OBJECT_BASIC_INFORMATION basic{};
    ASSERT_EQ(
        ::NtQueryObject(event.ServerCopy(), ObjectBasicInformation, &basic, sizeof basic, nullptr),
        0);
    EXPECT_EQ(basic.GrantedAccess, DWORD{EVENT_MODIFY_STATE});
}

// The server inherits the event it is handed, and through that handle sets it; another
// inheritable handle of the launcher's does not go with it.
TEST_F(SessionProcessTest, TheServerInheritsTheCtrlAltDelEventAndNoOtherHandle) {
    SecureAttentionEvent event;
    std::string error;
    ASSERT_TRUE(event.Make(error)) << error;
    SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
    platform::OwnedHandle stray(::CreateEventW(&inheritable, FALSE, FALSE, nullptr));
    ASSERT_TRUE(stray);
    Start(("set " + HandleWord(event.ServerCopy()) + " " + HandleWord(stray.Get())).c_str(),
          nullptr, event.ServerCopy());
    ASSERT_EQ(::WaitForSingleObject(started.process.Get(), 30000), WAIT_OBJECT_0);
    DWORD code = 0;
    ASSERT_TRUE(::GetExitCodeProcess(started.process.Get(), &code));
    EXPECT_EQ(code & 1, 0u) << "the server's copy could not be set";
    EXPECT_EQ(::WaitForSingleObject(event.Waitable(), 0), WAIT_OBJECT_0);
    // (The stray's value may name some other object of the child's: only the event tells.)
    EXPECT_EQ(::WaitForSingleObject(stray.Get(), 0), DWORD{WAIT_TIMEOUT});
}

// The server's standard output and error reach the log through the pipe, line by line.
TEST_F(SessionProcessTest, TheServersLinesReachTheLogThroughThePipe) {
    ScratchDir scratch;
    std::string folderPath = scratch.Path("held");
    ASSERT_TRUE(::CreateDirectoryA(folderPath.c_str(), nullptr));
    HeldFolder folder;
    ScreenLog log;
    std::string error;
    ASSERT_TRUE(folder.Open(folderPath, error)) << error;
    ASSERT_TRUE(log.Open(folder, "screen-log.txt", error)) << error;
    {
        ServerOutput output(log);
        ASSERT_TRUE(output.Open(error)) << error;
        Start("say", output.WriteEnd());
        output.CloseWriteEnd();
        ASSERT_EQ(::WaitForSingleObject(started.process.Get(), 30000), WAIT_OBJECT_0);
    } // the reader has written everything once the pipe has ended
    EXPECT_EQ(scratch.Read("held\\screen-log.txt"), "cluma-screen: a line on standard output\r\n"
                                                    "cluma-screen: a line on standard error\r\n");
}

} // namespace
