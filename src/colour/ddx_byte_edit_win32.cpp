/*
 * Lets the window-free DDX_ByteEdit overload from byte_edit_exchange.h work on a real dialog edit
 * control by wrapping its window handle in an EditField that talks to the control through window
 * text and edit messages. The CDataExchange overload prepares the control, wraps it and passes on
 * the exchange's direction.
 */
#include "colour/ddx_byte_edit_win32.h"

#include "colour/byte_edit_exchange.h"

#include <vector>

namespace {

// A single-line edit control through its messages.
class EditControl final : public EditField {
public:
    explicit EditControl(HWND hWnd) : hWnd_(hWnd) {}

    std::string Text() const override {
        const int length = ::GetWindowTextLengthA(hWnd_);
        // One extra byte holds the terminator, and a zero or failed length still gives a one-byte
        // buffer.
        std::vector<char> buffer(static_cast<std::size_t>(length > 0 ? length : 0) + 1, '\0');
        const int copied = ::GetWindowTextA(hWnd_, buffer.data(), static_cast<int>(buffer.size()));
        // The string uses the count actually copied, not the earlier length, so a failed read
        // gives an empty string.
        return std::string(buffer.data(), copied > 0 ? static_cast<std::size_t>(copied) : 0);
    }
    void SetText(const std::string& text) override { ::SetWindowTextA(hWnd_, text.c_str()); }
    EditSelection Selection() const override {
        // EM_GETSEL writes the selection's start and end character positions through these two
        // pointers.
        DWORD start = 0;
        DWORD end = 0;
        ::SendMessageA(hWnd_, EM_GETSEL, reinterpret_cast<WPARAM>(&start),
                       reinterpret_cast<LPARAM>(&end));
        return {static_cast<int>(start), static_cast<int>(end)};
    }
    void SetSelection(EditSelection selection) override {
        ::SendMessageA(hWnd_, EM_SETSEL, static_cast<WPARAM>(selection.start), selection.end);
    }
    void ScrollCaretIntoView() override { ::SendMessageA(hWnd_, EM_SCROLLCARET, 0, 0); }

private:
    HWND hWnd_;
};

} // namespace

void DDX_ByteEdit(CDataExchange* pDX, int nIDC, std::uint8_t& value, std::uint8_t limit) {
    HWND hWndCtrl = pDX->PrepareEditCtrl(nIDC);
    if (hWndCtrl == nullptr) {
        return; // the exchange is already marked failed
    }
    EditControl edit(hWndCtrl);
    // A set m_bSaveAndValidate means edits to the member; clear means the member to the edit.
    DDX_ByteEdit(edit, pDX->m_bSaveAndValidate != FALSE, value, limit);
}
