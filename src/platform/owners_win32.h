// The Windows owners every program and test uses: each closes, frees or deletes what it holds
// when it goes out of scope, so that no path out of a function leaks a handle. Also the one way to
// put a Windows error code into words. Windows only.
#pragma once

#include <windows.h>

#include <string>
#include <utility>

namespace platform {

// Owns one value of a Windows handle type and releases it with Release(value) unless it is
// Empty. Movable, not copyable.
template <typename Value, Value Empty, typename Releaser> class Owner {
public:
    Owner() = default;
    explicit Owner(Value value) : value_(value) {}
    ~Owner() { Close(); }
    Owner(const Owner&) = delete;
    Owner& operator=(const Owner&) = delete;
    Owner(Owner&& other) noexcept : value_(std::exchange(other.value_, Empty)) {}
    Owner& operator=(Owner&& other) noexcept {
        if (this != &other) {
            Close();
            value_ = std::exchange(other.value_, Empty);
        }
        return *this;
    }

    // Releases the value now; false when the system refused (a file's last write may be lost).
    bool Close() {
        bool released = true;
        if (value_ != Empty) {
            released = Releaser{}(value_);
            value_ = Empty;
        }
        return released;
    }
    // Where a function that gives its result through a pointer writes it; releases any old value.
    Value* Out() {
        Close();
        return &value_;
    }
    // Gives the value up without releasing it.
    Value Release() { return std::exchange(value_, Empty); }

    Value Get() const { return value_; }
    explicit operator bool() const { return value_ != Empty; }

private:
    Value value_ = Empty;
};

struct CloseHandleReleaser {
    bool operator()(HANDLE handle) const { return ::CloseHandle(handle) != 0; }
};
struct ServiceHandleReleaser {
    bool operator()(SC_HANDLE handle) const { return ::CloseServiceHandle(handle) != 0; }
};
struct RegistryKeyReleaser {
    bool operator()(HKEY key) const { return ::RegCloseKey(key) == ERROR_SUCCESS; }
};
struct LocalMemoryReleaser {
    bool operator()(void* memory) const { return ::LocalFree(memory) == nullptr; }
};
struct GdiObjectReleaser {
    bool operator()(HGDIOBJ object) const { return ::DeleteObject(object) != 0; }
};
struct ScreenDcReleaser {
    bool operator()(HDC dc) const { return ::ReleaseDC(nullptr, dc) != 0; }
};
struct MemoryDcReleaser {
    bool operator()(HDC dc) const { return ::DeleteDC(dc) != 0; }
};

// A kernel handle: process, thread, token, event, file. INVALID_HANDLE_VALUE, which file
// functions give on failure, is held as no handle at all.
class OwnedHandle : public Owner<HANDLE, nullptr, CloseHandleReleaser> {
public:
    OwnedHandle() = default;
    explicit OwnedHandle(HANDLE handle)
        : Owner(handle == INVALID_HANDLE_VALUE ? nullptr : handle) {}
};

using ServiceHandle = Owner<SC_HANDLE, nullptr, ServiceHandleReleaser>;
using RegistryKey = Owner<HKEY, nullptr, RegistryKeyReleaser>;
// Memory that a Windows function allocated with LocalAlloc for the caller to free (security
// descriptors, SID texts, FormatMessage buffers).
using LocalMemory = Owner<HLOCAL, nullptr, LocalMemoryReleaser>;

// A GDI object the caller made, held as its own handle type: GdiObject<HBITMAP>. The system
// refuses to delete an object that is still selected into a device context, so select the
// context's previous object back first.
template <typename Object> using GdiObject = Owner<Object, nullptr, GdiObjectReleaser>;
// The device context of the whole screen, from GetDC(nullptr).
using ScreenDc = Owner<HDC, nullptr, ScreenDcReleaser>;
// A memory device context, from CreateCompatibleDC.
using MemoryDc = Owner<HDC, nullptr, MemoryDcReleaser>;

// A Windows error code in words, without a trailing full stop: "Access is denied", or
// "error 1234" for a code the system has no text for.
std::string ErrorText(DWORD code);

// UTF-8 to UTF-16; each invalid byte becomes U+FFFD, so a damaged text still shows what it can.
std::wstring Utf16(const std::string& text);

} // namespace platform
