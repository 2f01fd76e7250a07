// Ctrl+Alt+Del for the screen server: the server runs in the user's session, where no injected
// key raises the secure attention sequence and only a service may ask Windows for it (SendSAS).
// So the launcher gives each server it starts an event of its own, unnamed and made for SYSTEM
// alone, of which the server inherits a handle that may only set it; the launcher waits on it
// and, when the server sets it, raises the sequence in that server's session. No other program
// can set it: it has no name to be opened by, and the server's process lets nobody but SYSTEM
// take its handles.
#pragma once

#include "platform/owners_win32.h"

#include <cstdint>
#include <optional>
#include <string>

#include <windows.h>

// Only SYSTEM, in full (0x1f0003, EVENT_ALL_ACCESS); protected, so nothing is inherited into it.
inline constexpr const char* kSecureAttentionEventSecurity = "D:P(A;;0x1f0003;;;SY)";

class SecureAttentionEvent {
public:
    // Makes the event (auto-reset, unset) and the server's copy of its handle, inheritable and
    // with EVENT_MODIFY_STATE alone; false with error set when it cannot.
    bool Make(std::string& error);
    // The launcher's handle, to wait on.
    HANDLE Waitable() const { return event_.Get(); }
    // The handle the server inherits; its value goes on the server's command line.
    HANDLE ServerCopy() const { return serverCopy_.Get(); }
    // Closes the launcher's hold on the server's copy once the server holds its own.
    void CloseServerCopy() { serverCopy_.Close(); }

private:
    platform::OwnedHandle event_;
    platform::OwnedHandle serverCopy_;
};

// SoftwareSASGeneration as the policy has it; nullopt when it is not set or not a number.
std::optional<std::uint32_t> ReadSoftwareSasPolicy();

// Raises the secure attention sequence in the session of the asking process (the server, whose
// token the launcher takes on for the call, as SendSAS's documentation describes for a service
// that acts for another process), when policy lets services; says what it did or why it could
// not, for the log. Where SendSAS cannot be called (no sas.dll, no such function, or Wine, whose
// sas.dll has only a stub that aborts the process calling it), it says so and calls nothing.
std::string RaiseSecureAttention(HANDLE askingProcess, std::optional<std::uint32_t> policy);
