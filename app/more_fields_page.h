// SPDX-License-Identifier: MIT
// CMoreFieldsPage: the page of the fields beyond the main dialog's sixteen
// and two (alt text, licensing, how the image was made, ...), one labelled
// editor for each row of kMoreFields, laid out from that table, and the
// photo, which the page would otherwise hide from its alt text. It shows
// the session's edited record and hands every change to the session at
// once, as the main dialog's boxes do; closing it keeps what was typed,
// for "Save" to write.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "desk.h"
#include "iptc_fields.h"
#include "list_editor.h"
#include "resources.h"
#include "session.h"
#include "ui.h"

struct Vocabulary;

class CMoreFieldsPage : public CDialog {
public:
    // save saves the photo as the main dialog's "Save" does and gives the
    // status line's text.
    CMoreFieldsPage(CWnd* pParent, CSession& session, const std::string& caption,
                    std::function<std::string()> save);
    ~CMoreFieldsPage() override;

    // Codes typed as =code= in the page's boxes are replaced by the
    // desk's, as in the main dialog's.
    void SetDesk(const CDesk& desk) { m_desk = &desk; }

    // The page's template, made from kMoreFields: a label and an editor for
    // each row, in the table's order, over two columns, the second headed
    // by the photo.
    static std::vector<DialogItemTemplate> LayOut(short& cx, short& cy);

    // The drop-down's entries for a row with a vocabulary: the empty
    // choice, the vocabulary's names, and a value the photo holds that the
    // vocabulary lacks, as it stands. values receives each entry's value;
    // gives the entry of current.
    static int VocabularyChoices(const Vocabulary& vocabulary, const CString& current,
                                 std::vector<CString>& names, std::vector<CString>& values);

protected:
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnOK() override;

    void OnBoxChanged();
    void OnChoiceMade();
    void OnAddItem();
    void OnEditItem();
    void OnRemoveItems();
    void OnSave();

    DECLARE_MESSAGE_MAP()

private:
    void ShowRecord();
    // The list row whose box gave the command now handled, or -1.
    int CommandList() const;
    void ShowListEdit(const ListEditResult& r);

    CSession& m_session;
    std::function<std::string()> m_save;
    std::string m_caption;
    std::vector<DialogItemTemplate> m_items;
    DialogTemplate m_template{};
    CPreview m_preview;
    std::array<CListBox, kMoreFields.size()> m_lists;    // the list rows'
    std::array<CComboBox, kMoreFields.size()> m_choices; // the rows with a vocabulary
    std::array<std::vector<CString>, kMoreFields.size()> m_choiceValues;
    const CDesk* m_desk = nullptr;
    HWND m_commandFrom = nullptr;
    bool m_showing = false;
};
