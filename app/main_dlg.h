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
    CString m_strByline;
    CString m_strBylineTitle;
    CString m_strCaption;
    CString m_strCaptionWriter;
    CString m_strCity;
    CString m_strCountry;
    CString m_strCredits;
    CString m_strDateCreated;
    CString m_strHeadline;
    CString m_strObjectName;
    CString m_strOrigTR;
    CString m_strSpecialInstructions;
    CString m_strState;
    CString m_strCategory;
    CString m_strCopyright;
    CString m_strSource;
    CIptcData m_iptc;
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
    void CopyRecordToFields();
    void CopyFieldsToRecord();
    void SetStatus(const CString& text);
};
