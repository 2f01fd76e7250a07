/*
 * Runs the modal dialog that asks for a line of wall text, starting from given text and producing
 * UTF-8. OnInitDialog centres the dialog on its owner, fills in the title, prompt and edit field,
 * and selects the whole field. OnBnClickedOk reads the field back, converts it from the ANSI code
 * page and cuts it to kMaxScreenTextBytes. Only that handler writes m_utf8, so Cancel leaves it as
 * it was.
 */
#include "console/CWallTextDlg.h"

#include "resource.h"
#include "room/screen_commands.h"

#include <vector>

BEGIN_MESSAGE_MAP(CWallTextDlg, CDialog)
ON_BN_CLICKED(IDOK, &CWallTextDlg::OnBnClickedOk)
ON_BN_CLICKED(IDCANCEL, &CDialog::OnCancel)
END_MESSAGE_MAP()

CWallTextDlg::CWallTextDlg(CWnd* console, std::string title, std::string prompt, std::string text,
                           std::size_t limit)
    : CDialog(IDD_WALL_TEXT, console), m_title(std::move(title)), m_prompt(std::move(prompt)),
      m_text(std::move(text)), m_limit(limit > 0 ? limit : kMaxScreenTextBytes) {}

namespace {

// Centred on its owner, the console: the template's origin would put it in the screen's corner,
// over the PC list.
void CentreOnOwner(HWND dialog) {
    HWND owner = ::GetWindow(dialog, GW_OWNER);
    RECT around{}, self{};
    // Without an owner or its window rectangles, the dialog stays where its template placed it.
    if (owner == nullptr || !::GetWindowRect(owner, &around) || !::GetWindowRect(dialog, &self)) {
        return;
    }
    // An owner 1000 pixels wide starting at x 0 and a dialog 400 wide give a left edge of 300.
    const int width = self.right - self.left;
    const int height = self.bottom - self.top;
    ::SetWindowPos(dialog, nullptr, around.left + (around.right - around.left - width) / 2,
                   around.top + (around.bottom - around.top - height) / 2, 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

} // namespace

BOOL CWallTextDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    CentreOnOwner(m_hWnd);
    SetWindowText(m_title.c_str());
    GetDlgItem(IDC_WALL_TEXT_PROMPT)->SetWindowText(m_prompt.c_str());
    CWnd* edit = GetDlgItem(IDC_WALL_TEXT);
    // As many characters as the wire takes bytes: the cut to whole UTF-8 characters follows.
    ::SendMessageA(edit->GetSafeHwnd(), EM_LIMITTEXT, m_limit, 0);
    // Set after the limit, then wholly selected by EM_SETSEL, so typing replaces the given text.
    edit->SetWindowText(m_text.c_str());
    ::SendMessageA(edit->GetSafeHwnd(), EM_SETSEL, 0, -1);
    edit->SetFocus();
    return FALSE; // the focus is set
}

void CWallTextDlg::OnBnClickedOk() {
    GetDlgItem(IDC_WALL_TEXT)->GetWindowText(m_text);
    // m_text keeps the code-page text, and m_utf8 is set before OnOK ends the dialog, so the
    // caller reads it once DoModal returns IDOK.
    m_utf8 = std::string(CutToWholeCharacters(CodePageToUtf8(m_text), kMaxScreenTextBytes));
    CDialog::OnOK();
}

std::string CodePageToUtf8(const std::string& text) {
    // Empty input returns at once, because the measuring call below would report 0, which counts
    // as failure.
    if (text.empty()) {
        return {};
    }
    // Each conversion takes two passes: called without a buffer, it returns the needed length,
    // then a second call fills a buffer of that size. The explicit lengths mean no terminator is
    // counted or stored.
    const int wide =
        ::MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    if (wide <= 0) {
        return {};
    }
    std::vector<wchar_t> characters(static_cast<std::size_t>(wide));
    ::MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), characters.data(),
                          wide);
    const int bytes =
        ::WideCharToMultiByte(CP_UTF8, 0, characters.data(), wide, nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(std::max(bytes, 0)), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, characters.data(), wide, utf8.data(), bytes, nullptr,
                          nullptr);
    return utf8;
}
