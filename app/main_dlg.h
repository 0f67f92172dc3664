// SPDX-License-Identifier: MIT
// CMainDlg: the main dialog. It owns the one caption record, shows its
// fields in the edit boxes, its lists in the two list boxes and the photo
// in the preview, loads it with "Show Me!" and writes it back with "Save".
// Typed work is never dropped without a question.
#pragma once

#include <string>

#include "file_stamp.h"
#include "iptc_data.h"
#include "resource.h"
#include "ui.h"

class CMainDlg : public CDialog {
public:
    explicit CMainDlg(CWnd* pParent = nullptr);
    ~CMainDlg() override;

    CListBox m_lbKeywords;
    CListBox m_lbSupplementalCategories;
    CPreview m_preview;
    CString m_strFilePath;
    CIptcData m_iptc; // the edit boxes exchange straight with its text fields
    HICON m_hIcon;
    // A photo to load as the window opens, as if typed and "Show Me!"
    // pressed (`norvane FILE`).
    CString m_strOpenAtStart;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnCancel() override;

    void OnPaint();
    HCURSOR OnQueryDragIcon();
    void OnShowMe();
    void OnSave();
    void OnDropFiles(HDROP hDropInfo);
    void OnNextPhoto();
    void OnPreviousPhoto();
    void OnPasteStationery();
    void OnAddKeyword();
    void OnEditKeyword();
    void OnRemoveKeywords();
    void OnAddCategory();
    void OnEditCategory();
    void OnRemoveCategories();
    void OnEditCaption();
    void OnEditSpecialInstructions();

    DECLARE_MESSAGE_MAP()

public:
    // A list box, its list in the record and the words for its items.
    struct ListControl;

private:
    // Asks "Save changes to x.jpg?" when a box or a list differs from what
    // was last loaded or saved; true when the action may go on.
    bool KeepTypedWork();
    bool HasTypedWork();
    // Loads the file into the dialog; false, with the boxes as they were,
    // when it cannot be read. where is added to the status line.
    bool LoadFile(const CString& path, const std::string& where = std::string());
    // Saves the boxes and lists into the file; false when nothing was saved.
    bool SaveFields(const CString& path);
    void Step(int direction);
    void AddListItem(const ListControl& c);
    void EditListItem(const ListControl& c);
    void RemoveListItems(const ListControl& c);
    void EditInLargerBox(int id);
    void SetStatus(const CString& text);

    CIptcData m_shown;    // what the boxes and lists held after the last load or save
    CString m_loadedPath; // the file they came from; empty before the first load
    CFileStamp m_stamp;   // that file as it was then
    CString m_stepPath;   // the file the last step went to, loaded or not
    bool m_haveStationery = false;
    CIptcData m_stationery; // the last record saved in this window
    CString m_stationeryPath;
};
