// What the resource tests share: the module that holds the resources, the raw bytes of one
// resource with bounds-checked reads from them, and plain text of wide strings.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>

#include "resource.h" // the ids the tests look the resources up by

namespace cluma::test {

// The test program itself: the resources are linked into it as into the console.
inline HINSTANCE Module() {
    return GetModuleHandleW(nullptr);
}

// Plain text of a UTF-16 string for comparisons and failure messages; anything beyond ASCII
// is written as \uXXXX.
inline std::string Narrow(const std::u16string& s) {
    std::string out;
    for (char16_t c : s) {
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else {
            char escaped[8];
            wsprintfA(escaped, "\\u%04X", static_cast<unsigned>(c));
            out += escaped;
        }
    }
    return out;
}

inline std::string Narrow(const wchar_t* s) {
    return Narrow(std::u16string(reinterpret_cast<const char16_t*>(s)));
}

struct Bytes {
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
};

// Resource types (the RT_ macros follow the ANSI or wide choice of the build).
enum ResourceType : WORD {
    kCursor = 1,
    kBitmap = 2,
    kIcon = 3,
    kDialog = 5,
    kGroupCursor = 12,
    kGroupIcon = 14,
};

// The raw bytes of one resource of this program, or nothing.
inline std::optional<Bytes> ResourceBytes(ResourceType type, int id) {
    HRSRC found = FindResourceW(Module(), MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(type));
    if (found == nullptr) {
        return std::nullopt;
    }
    HGLOBAL loaded = LoadResource(Module(), found);
    const void* data = loaded != nullptr ? LockResource(loaded) : nullptr;
    if (data == nullptr) {
        return std::nullopt;
    }
    return Bytes{static_cast<const std::uint8_t*>(data), SizeofResource(Module(), found)};
}

// Copies a T from offset into out; false, and nothing read, when it does not fit.
template <typename T> bool ReadAt(const Bytes& b, std::size_t offset, T& out) {
    if (offset > b.size || sizeof(T) > b.size - offset) {
        return false;
    }
    std::memcpy(&out, b.data + offset, sizeof(T));
    return true;
}

} // namespace cluma::test
