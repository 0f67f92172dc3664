// SPDX-License-Identifier: MIT
// A dialog built from a template of the module's resources.
#pragma once

#include "wnd.h"

struct DialogTemplate;

class CDialog : public CWnd {
public:
    explicit CDialog(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
    // A dialog whose template the program made at run time; it must live
    // as long as the dialog's window.
    CDialog(const DialogTemplate& dialogTemplate, CWnd* pParentWnd);
    ~CDialog() override;

    // Builds the dialog's window and its controls from the template, runs
    // it modally and destroys the window again. Gives the code EndDialog
    // was called with, or -1 when the dialog could not be created.
    virtual INT_PTR DoModal();

    // The first exchange (members to controls). TRUE puts the focus on the
    // first tab stop.
    virtual BOOL OnInitDialog();
    void EndDialog(int nResult);

protected:
    virtual void OnOK();
    virtual void OnCancel();

    DECLARE_MESSAGE_MAP()

private:
    UINT m_nIDTemplate;
    const DialogTemplate* m_pTemplate = nullptr;
    CWnd* m_pParentWnd;
    std::vector<CWnd*> m_attached;

    friend void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl);
};
