#include "screen/secure_attention_win32.h"

#include "screen/software_sas_policy.h"

#include <sddl.h>

namespace {

using SendSasFunction = VOID(WINAPI*)(BOOL asUser);

// sas.dll's SendSAS, looked for once: whether Windows has it does not change while the service
// runs. sas.dll is taken from the system folder only, never from the program's or the current
// folder; it stays loaded for the service's life.
struct SendSasEntry {
    SendSasFunction send = nullptr;
    bool wine = false;   // Wine exports SendSAS as a stub that aborts the process calling it
    std::string missing; // why there is no SendSAS
};

const SendSasEntry& FindSendSas() {
    static const SendSasEntry entry = [] {
        SendSasEntry found;
        HMODULE sas = ::LoadLibraryExW(L"sas.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
        if (sas == nullptr) {
            found.missing = "sas.dll cannot be loaded from the system folder (" +
                            platform::ErrorText(::GetLastError()) +
                            "); Windows 7 and later have it";
            return found;
        }
        found.send = reinterpret_cast<SendSasFunction>(
            reinterpret_cast<void (*)()>(::GetProcAddress(sas, "SendSAS")));
        if (found.send == nullptr) {
            found.missing = "sas.dll has no SendSAS";
        }
        // Wine's own way to tell itself apart: ntdll exports its version.
        HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
        found.wine = ntdll != nullptr && ::GetProcAddress(ntdll, "wine_get_version") != nullptr;
        return found;
    }();
    return entry;
}

// This thread acting as the asking process's user, in its session, until it goes out of scope.
class ActingAs {
public:
    ~ActingAs() {
        if (acting_) {
            ::RevertToSelf();
        }
    }
    ActingAs() = default;
    ActingAs(const ActingAs&) = delete;
    ActingAs& operator=(const ActingAs&) = delete;

    // False with error set when the process's token cannot be taken on; session is its session.
    bool Begin(HANDLE process, DWORD& session, std::string& error) {
        platform::OwnedHandle token;
        platform::OwnedHandle copy;
        DWORD size = 0;
        if (!::OpenProcessToken(process, TOKEN_DUPLICATE | TOKEN_QUERY, token.Out()) ||
            !::DuplicateTokenEx(token.Get(), TOKEN_IMPERSONATE | TOKEN_QUERY, nullptr,
                                SecurityImpersonation, TokenImpersonation, copy.Out()) ||
            !::GetTokenInformation(copy.Get(), TokenSessionId, &session, sizeof session, &size) ||
            !::SetThreadToken(nullptr, copy.Get())) {
            error = "cannot act for the screen server: " + platform::ErrorText(::GetLastError());
            return false;
        }
        acting_ = true;
        return true;
    }

private:
    bool acting_ = false;
};

} // namespace

bool SecureAttentionEvent::Make(std::string& error) {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!::ConvertStringSecurityDescriptorToSecurityDescriptorA(
            kSecureAttentionEventSecurity, SDDL_REVISION_1, &descriptor, nullptr)) {
        error = "cannot build the Ctrl+Alt+Del event's permissions: " +
                platform::ErrorText(::GetLastError());
        return false;
    }
    platform::LocalMemory owned(descriptor);
    SECURITY_ATTRIBUTES security{sizeof security, descriptor, FALSE};
    event_ = platform::OwnedHandle(::CreateEventW(&security, FALSE, FALSE, nullptr));
    if (!event_ || !::DuplicateHandle(::GetCurrentProcess(), event_.Get(), ::GetCurrentProcess(),
                                      serverCopy_.Out(), EVENT_MODIFY_STATE, TRUE, 0)) {
        error = "cannot make the Ctrl+Alt+Del event: " + platform::ErrorText(::GetLastError());
        event_.Close();
        return false;
    }
    return true;
}

std::optional<std::uint32_t> ReadSoftwareSasPolicy() {
    // The machine's own view of the key, also for the 32-bit build on 64-bit Windows.
    platform::RegistryKey key;
    DWORD value = 0;
    DWORD size = sizeof value;
    if (::RegOpenKeyExA(HKEY_LOCAL_MACHINE, kSoftwareSasKey, 0, KEY_QUERY_VALUE | KEY_WOW64_64KEY,
                        key.Out()) != ERROR_SUCCESS ||
        ::RegGetValueA(key.Get(), nullptr, kSoftwareSasValue, RRF_RT_REG_DWORD, nullptr, &value,
                       &size) != ERROR_SUCCESS) {
        return std::nullopt;
    }
    return value;
}

std::string RaiseSecureAttention(HANDLE askingProcess, std::optional<std::uint32_t> policy) {
    const std::string refusal = SoftwareSasRefusal(policy);
    if (!refusal.empty()) {
        return refusal;
    }
    const SendSasEntry& sas = FindSendSas();
    if (sas.send == nullptr) {
        return "cannot raise Ctrl+Alt+Del: " + sas.missing;
    }
    ActingAs acting;
    DWORD session = 0;
    std::string error;
    if (!acting.Begin(askingProcess, session, error)) {
        return "cannot raise Ctrl+Alt+Del: " + error;
    }
    const std::string where = " in session " + std::to_string(session);
    if (sas.wine) {
        return "cannot raise Ctrl+Alt+Del" + where +
               ": this is Wine, whose sas.dll has SendSAS only as a stub that aborts its caller";
    }
    sas.send(FALSE); // FALSE: the caller is a service, not the session's user
    return "asked Windows for Ctrl+Alt+Del" + where;
}
