// CMainDlg: the main dialog. It owns the one caption record, shows its
// fields in the edit boxes and its lists in the two list boxes, loads it
// with "Show Me!" and writes it back with "Save".
#pragma once

#include "iptc_data.h"
#include "resource.h"
#include "ui.h"

class CMainDlg : public CDialog {
public:
    explicit CMainDlg(CWnd* pParent = nullptr);
    ~CMainDlg() override;

    CListBox m_lbKeywords;
    CListBox m_lbSupplementalCategories;
    CString m_strFilePath;
    CIptcData m_iptc; // the edit boxes exchange straight with its text fields
    HICON m_hIcon;
    // The file "Show Me!" read, and its stamp: a save of that file refuses
    // when another program changed it since.
    CString m_strLoadedPath;
    CFileStamp m_loadedStamp;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;

    void OnPaint();
    HCURSOR OnQueryDragIcon();
    void OnShowMe();
    void OnSave();
    void OnDropFiles(HDROP hDropInfo);

    DECLARE_MESSAGE_MAP()

private:
    void SetStatus(const CString& text);
};
