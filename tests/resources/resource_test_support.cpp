#include "resource_test_support.h"

namespace cluma::test {

HINSTANCE Module() {
    return GetModuleHandleW(nullptr);
}

std::string Narrow(const std::u16string& s) {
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

std::string Narrow(const wchar_t* s) {
    return Narrow(std::u16string(reinterpret_cast<const char16_t*>(s)));
}

std::optional<Bytes> ResourceBytes(ResourceType type, int id) {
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

} // namespace cluma::test
