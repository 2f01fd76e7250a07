// The launcher raising Ctrl+Alt+Del for a server, under every policy, with this process standing
// in for the server: each request ends in a line for the log, the thread acts as itself again
// afterwards, and under Wine, whose SendSAS is a stub that aborts its caller, nothing is called.
// Only real Windows shows the secure desktop itself.
#include "platform/owners_win32.h"
#include "screen/secure_attention_win32.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

bool UnderWine() {
    HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
    return ntdll != nullptr && ::GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

bool ActsAsItself() {
    platform::OwnedHandle token;
    return !::OpenThreadToken(::GetCurrentThread(), TOKEN_QUERY, TRUE, token.Out()) &&
           ::GetLastError() == ERROR_NO_TOKEN;
}

TEST(RaiseSecureAttention, SaysWhyNotOrWhereAndNeverCallsWinesStub) {
    if (!UnderWine()) {
        GTEST_SKIP() << "on Windows this would ask for the secure attention sequence";
    }
    platform::OwnedHandle ended(::CreateEventW(nullptr, FALSE, FALSE, nullptr));
    const struct {
        const char* what;
        std::optional<std::uint32_t> policy;
        HANDLE asking;
        const char* says;
    } cases[] = {
        {"no policy", std::nullopt, ::GetCurrentProcess(), "SoftwareSASGeneration is not set"},
        {"no software may", 0, ::GetCurrentProcess(), "SoftwareSASGeneration is 0, which"},
        {"Ease of Access applications only", 2, ::GetCurrentProcess(),
         "SoftwareSASGeneration is 2, which"},
        {"services", 1, ::GetCurrentProcess(), "in session "},
        {"services and Ease of Access applications", 3, ::GetCurrentProcess(), "in session "},
        {"an asker that is no process", 1, ended.Get(), "cannot act for the screen server: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string line = RaiseSecureAttention(c.asking, c.policy);
        EXPECT_EQ(line.rfind("cannot raise Ctrl+Alt+Del", 0), 0u) << line;
        EXPECT_NE(line.find(c.says), std::string::npos) << line;
        if (std::string(c.says) == "in session ") {
            EXPECT_NE(line.find(": this is Wine, whose sas.dll has SendSAS only as a stub"),
                      std::string::npos)
                << line;
        }
        EXPECT_TRUE(ActsAsItself());
    }
}

} // namespace
