// SPDX-License-Identifier: MIT
// CMainDlg: the main dialog. It shows the session (session.h) - the
// record's fields in the edit boxes, its lists in the two list boxes, the
// photo in the preview - and hands it what the user does: "Show Me!"
// loads, "Save" writes, and the answers to the session's questions.
#pragma once

#include <string>
#include <vector>

#include "desk.h"
#include "iptc_data.h"
#include "iptc_fields.h"
#include "list_editor.h"
#include "resource.h"
#include "session.h"
#include "ui.h"

class CMainDlg : public CDialog {
public:
    explicit CMainDlg(CWnd* pParent = nullptr);
    ~CMainDlg() override;

    CListBox m_lbKeywords;
    CListBox m_lbSupplementalCategories;
    CPreview m_preview;
    CFilmstrip m_strip;
    CString m_strFilePath;
    CSession m_session;
    // The window's settings, for what the desk keeps from one start to the
    // next.
    struct ProfileSettings final : DeskSettings {
        CString Get(const char* section, const char* key, const CString& fallback) const override;
        void Put(const char* section, const char* key, const CString& value) override;
    };
    ProfileSettings m_settings;
    // The pad, the code replacements, the word lists, the strip's marks.
    CDesk m_desk{m_settings};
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
    void OnPastePrevious();
    void OnSaveAndNext();
    void OnAddKeyword();
    void OnEditKeyword();
    void OnRemoveKeywords();
    void OnAddCategory();
    void OnEditCategory();
    void OnRemoveCategories();
    void OnEditCaption();
    void OnEditSpecialInstructions();
    void OnBoxChanged();
    void OnStripCurrent();
    void OnPad();
    void OnApplyPad();
    void OnMoreFields();

    DECLARE_MESSAGE_MAP()

public:
    // A list box, its list in the record and the words for its items.
    struct ListControl;

private:
    // Asks "Save changes to x.jpg?" when a box or a list differs from what
    // was last loaded or saved; true when the action may go on.
    bool KeepTypedWork();
    // The boxes' texts into the session's record, and the record into the
    // boxes and lists.
    void PullBoxes();
    void ShowRecord();
    void ShowLists();
    // Loads the file into the dialog; not ok, with the boxes as they were,
    // when it cannot be read, or emptied where the file was stepped to.
    // where is added to the status line. Gives what the status line now
    // says.
    CDesk::Said LoadFile(const CString& path, const std::string& where = std::string(), bool step = false);
    // Saves the boxes and lists into the file; not ok when nothing was
    // saved. Gives what the status line now says.
    CDesk::Said SaveFields(const CString& path);
    void Step(int direction);
    static ListWords WordsOf(const ListControl& c);
    void ShowListEdit(const ListEditResult& r);
    void AddListItem(const ListControl& c);
    void EditListItem(const ListControl& c);
    void RemoveListItems(const ListControl& c);
    void EditInLargerBox(int id);
    void SetStatus(const CString& text);
    // The strip shows the loaded photo's folder, that photo current and
    // marked when the record differs from the file.
    void ShowInStrip(const CString& path);
    void MarkCurrent();
    void ShowMark(const CString& path, status_text::PhotoMark mark);
    // A paste into the boxes and lists, as if typed.
    void ShowPaste(const CSession::PasteResult& r);
    // The pad into the photos selected, or the one shown; ask: first the
    // question that counts them (Ctrl+Shift+S).
    void ApplyPad(bool ask);
    // The photos selected in the strip, and the status line's word that
    // typing edits the one shown alone.
    std::vector<CString> Selected() const;
    void SayWhatIsEdited();

    // Completion: the desk's words for each box, the values shown joined;
    // a list's words are offered in the box that adds an item to it.
    void OfferWords();

    CString m_stripFolder;
    bool m_showing = false;    // the boxes are being set from the session
    bool m_savedShown = false; // the photo shown was saved since its load
};
