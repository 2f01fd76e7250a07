// Whether Windows lets a service raise the secure attention sequence (SendSAS), by the policy
// "Disable or enable software Secure Attention Sequence": the value SoftwareSASGeneration under
// HKLM\SOFTWARE\Microsoft\Windows\CurrentVersion\Policies\System, 1 for services, 2 for Ease of
// Access applications, 3 for both, 0 for none. Without the value only Ease of Access
// applications on the secure desktop may, so a service's request does nothing at all.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

inline constexpr const char* kSoftwareSasKey =
    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Policies\\System";
inline constexpr const char* kSoftwareSasValue = "SoftwareSASGeneration";

// Why the launcher cannot raise the sequence under this policy value (nullopt: the value is not
// set, or not a number), for its log; empty when services may.
std::string SoftwareSasRefusal(std::optional<std::uint32_t> policy);
