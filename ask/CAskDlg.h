// CAskDlg: the student's window. A line that says what it does, a reason, Send and Cancel
// (Close once a request is on its way: closing does not call it back).
// Send runs the request on a thread of its own (BackgroundAsk), so the window answers all
// the while; the thread's end is posted back as work, and the window then says what happened.
#pragma once

#include "framework/Framework.h"
#include "framework/PostedWork.h"

#include "ask/ask_dialog_state.h"
#include "ask/ask_options.h"
#include "ask/background_ask.h"

class CAskDlg : public CDialog {
public:
    explicit CAskDlg(AskOptions options);

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override; // Send, and Enter
    afx_msg void OnReasonChange();

    DECLARE_MESSAGE_MAP()

private:
    void ShowView();
    void OnAskFinished(); // posted by the sending thread once its attempt is kept

    AskOptions m_options;
    AskDialogState m_state;
    CEdit m_reason;
    CStatic m_status;
    CButton m_send;
    CButton m_close;
    PostedWork m_work;
    // Last, so that it is destroyed first: a request still on its way is waited for before
    // anything it could reach goes.
    BackgroundAsk m_sending;
};
