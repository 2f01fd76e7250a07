// CWallTextDlg: asks the presenter for a line of text from the wall (the line the lock shows,
// or a message for the students): one edit with a prompt above it, OK and Cancel.
#pragma once

#include "framework/Framework.h"

#include <cstddef>
#include <string>

class CWallTextDlg : public CDialog {
public:
    // title: the window's caption; prompt: the line above the edit; text: what the edit holds
    // at first (the console's code page). The console owns it: the keyboard comes back to the
    // console when it closes.
    // limit: the most characters the edit takes (a web address may be longer than a message).
    CWallTextDlg(CWnd* console, std::string title, std::string prompt, std::string text,
                 std::size_t limit = 0);

    // What the presenter typed, in UTF-8, cut to what the room's PCs take; valid after IDOK.
    const std::string& Utf8Text() const { return m_utf8; }
    // As typed, in the console's code page.
    const std::string& Text() const { return m_text; }

protected:
    BOOL OnInitDialog() override;
    afx_msg void OnBnClickedOk();

    DECLARE_MESSAGE_MAP()

private:
    std::string m_title, m_prompt, m_text, m_utf8;
    std::size_t m_limit;
};

// Text in the console's code page (what its edits hold) as UTF-8, as the PCs take it.
std::string CodePageToUtf8(const std::string& text);
