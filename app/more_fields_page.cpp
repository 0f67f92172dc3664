// SPDX-License-Identifier: MIT
#include "more_fields_page.h"

#include <algorithm>
#include <cstddef>
#include <utility>

#include "list_editor.h"
#include "resource.h"
#include "status_texts.h"
#include "vocabularies.h"

namespace {

constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
constexpr DWORD kLabel = kChild | SS_LEFT | WS_GROUP;
constexpr DWORD kEdit = kChild | ES_LEFT | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP;
// LBS_SORT orders the strings in the box, so an item's index there need not be its index in the
// record's list. LBS_NOTIFY is what makes the box report double clicks.
constexpr DWORD kList = kChild | LBS_NOTIFY | LBS_SORT | LBS_NOINTEGRALHEIGHT | LBS_EXTENDEDSEL | WS_VSCROLL |
                        WS_BORDER | WS_TABSTOP;
// Without CBS_SORT the entries stay in the order they were added. OnChoiceMade depends on this, as
// it uses the box's index to look up m_choiceValues.
constexpr DWORD kDropDown = kChild | CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP;

// Dialog units. A label stands left of its editor, its top two units
// below the editor's, as in the main dialog.
constexpr short kMargin = 7;
constexpr short kLabelWidth = 76;
// Counted from the column's left edge, not the dialog's. With labels 76 wide this leaves 4 units
// between label and editor.
constexpr short kEditorX = 80;
constexpr short kEditorWidth = 160;
constexpr short kColumnGap = 12;
constexpr short kRowGap = 4;
constexpr short kButtonWidth = 50;
constexpr short kButtonHeight = 16;
constexpr short kPreviewHeight = 100;

// All the list boxes share these three commands; CommandList finds out which box one came from.
constexpr ACCEL kListKeys[] = {
    {FVIRTKEY, VK_INSERT, ID_MORE_ITEM_ADD},
    {FVIRTKEY, VK_DELETE, ID_MORE_ITEM_REMOVE},
    {FVIRTKEY, VK_F2, ID_MORE_ITEM_EDIT},
};
constexpr MenuCommand kListMenu[] = {{"Add…", ID_MORE_ITEM_ADD, false},
                                     {"Edit…", ID_MORE_ITEM_EDIT, true},
                                     {"Remove", ID_MORE_ITEM_REMOVE, true}};
// The same command id as in the main window, but the page's own message map takes it to the page's
// OnSave.
constexpr ACCEL kPageKeys[] = {{FVIRTKEY | FCONTROL, 'S', ID_SAVE_PHOTO}};

bool IsLines(const IptcField& f)
{
    return f.xmp.form == XmpForm::LangAlt;
}

bool IsChoice(const IptcField& f)
{
    return VocabularyOf(f.values) != nullptr;
}

// A row's editor: its height and kind.
short EditorHeight(const IptcField& f)
{
    // The list test comes before the others, so a list whose values have a vocabulary is still a
    // list box. LayOut, OnInitDialog and ShowRecord test in the same order; they must agree on the
    // kind of control behind an id.
    if (f.IsList())
        return 36;
    if (IsLines(f))
        return 30; // three lines
    return IsChoice(f) ? 14 : 12;
}

// Takes the row of the page, not of the record: row 3 has the id IDC_MORE_FIRST + 3, while its
// text is at RowAt(3), which is kFirstMoreRow + 3.
int EditorId(std::size_t row)
{
    return IDC_MORE_FIRST + static_cast<int>(row);
}

// The record's row of a row of the page.
std::size_t RowAt(std::size_t i)
{
    return kFirstMoreRow + i;
}

} // namespace

// Both ranges cover one id for each field, whatever its control. LBN_SELCHANGE has the same value
// as CBN_SELCHANGE, so selecting in a list box can reach OnChoiceMade too, which skips rows
// without a drop-down.
BEGIN_MESSAGE_MAP(CMoreFieldsPage, CDialog)
ON_CONTROL_RANGE(EN_CHANGE, IDC_MORE_FIRST, IDC_MORE_FIRST + static_cast<int>(kMoreFields.size()) - 1,
                 &CMoreFieldsPage::OnBoxChanged)
ON_CONTROL_RANGE(CBN_SELCHANGE, IDC_MORE_FIRST, IDC_MORE_FIRST + static_cast<int>(kMoreFields.size()) - 1,
                 &CMoreFieldsPage::OnChoiceMade)
ON_COMMAND(ID_MORE_ITEM_ADD, &CMoreFieldsPage::OnAddItem)
ON_COMMAND(ID_MORE_ITEM_EDIT, &CMoreFieldsPage::OnEditItem)
ON_COMMAND(ID_MORE_ITEM_REMOVE, &CMoreFieldsPage::OnRemoveItems)
ON_BN_CLICKED(IDC_MORE_SAVE, &CMoreFieldsPage::OnSave)
ON_COMMAND(ID_SAVE_PHOTO, &CMoreFieldsPage::OnSave)
END_MESSAGE_MAP()

CMoreFieldsPage::CMoreFieldsPage(CWnd* pParent, CSession& session, const std::string& caption,
                                 std::function<std::string()> save)
    : CDialog(m_template, pParent), m_session(session), m_save(std::move(save)), m_caption(caption)
{
    short cx = 0;
    short cy = 0;
    // LayOut comes first because it also gives the size the template needs. The template points at
    // the characters of m_caption, so the caption is copied into a member and must not change
    // while the template is in use.
    m_items = LayOut(cx, cy);
    m_template = {DS_MODALFRAME | DS_SETFONT | WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU,
                  0,
                  0,
                  0,
                  cx,
                  cy,
                  m_caption.c_str(),
                  "MS Sans Serif",
                  8,
                  m_items,
                  {}};
}

CMoreFieldsPage::~CMoreFieldsPage() = default;

std::vector<DialogItemTemplate> CMoreFieldsPage::LayOut(short& cx, short& cy)
{
    using C = ControlClass;
    // The height of everything in a single column: 104 for the photo with its gap, then for
    // instance 16 for a one-line box and 40 for a list, gaps included.
    int total = kPreviewHeight + kRowGap;
    for (const auto& f : kMoreFields)
        total += EditorHeight(f) + kRowGap;
    // In the table's order, down the first column and on in the second,
    // below the photo, once the first holds half the height of it all.
    std::vector<DialogItemTemplate> items;
    short x = kMargin;
    short y = kMargin;
    short bottom = 0;
    for (std::size_t i = 0; i < kMoreFields.size(); ++i) {
        const IptcField& f = kMoreFields[i];
        // True at most once, as x then leaves kMargin. The second column starts at 7 + 80 + 160 +
        // 12 = 259, and its first field at 7 + 100 + 4 = 111, under the photo. If the fields were
        // too few to reach half of the total, neither the column nor the preview would be made.
        if (x == kMargin && 2 * (y - kMargin) >= total) {
            x = static_cast<short>(kMargin + kEditorX + kEditorWidth + kColumnGap);
            items.push_back({C::Static, IDC_MORE_PREVIEW, "", x, kMargin,
                             static_cast<short>(kEditorX + kEditorWidth), kPreviewHeight,
                             kChild | SS_BITMAP});
            y = static_cast<short>(kMargin + kPreviewHeight + kRowGap);
        }
        const short h = EditorHeight(f);
        const short ex = static_cast<short>(x + kEditorX);
        items.push_back({C::Static, -1, f.label, x, static_cast<short>(y + 2), kLabelWidth, 8, kLabel});
        if (f.IsList())
            items.push_back({C::ListBox, EditorId(i), "", ex, y, kEditorWidth, h, kList});
        else if (IsChoice(f))
            items.push_back({C::ComboBox, EditorId(i), "", ex, y, kEditorWidth, h, kDropDown});
        else
            items.push_back(
                {C::Edit, EditorId(i), "", ex, y, kEditorWidth, h, kEdit | (IsLines(f) ? ES_MULTILINE : 0)});
        y = static_cast<short>(y + h + kRowGap);
        // The larger of the two columns' ends, so the buttons clear both whichever is longer.
        bottom = std::max(bottom, y);
    }
    // With two columns this is 259 + 80 + 160 + 7 = 506. The status text then runs from 7 to 387,
    // "Save" starts at 395 and "Close" at 449.
    cx = static_cast<short>(x + kEditorX + kEditorWidth + kMargin);
    // Below both columns: what the last save did, "Save" and "Close".
    const short by = static_cast<short>(bottom + 2);
    items.push_back({C::Static, IDC_MORE_STATUS, "", kMargin, by,
                     static_cast<short>(cx - 2 * kMargin - 2 * kButtonWidth - 12), 18,
                     kChild | SS_LEFT | SS_NOPREFIX});
    items.push_back({C::Button, IDC_MORE_SAVE, "Save",
                     static_cast<short>(cx - kMargin - 2 * kButtonWidth - 4), by, kButtonWidth, kButtonHeight,
                     kChild | BS_PUSHBUTTON | WS_TABSTOP});
    items.push_back({C::Button, IDOK, "Close", static_cast<short>(cx - kMargin - kButtonWidth), by,
                     kButtonWidth, kButtonHeight, kChild | BS_DEFPUSHBUTTON | WS_TABSTOP});
    cy = static_cast<short>(by + 18 + kMargin);
    return items;
}

// Fills two parallel lists, the names to show and the values to store, and returns the index to
// select. Entry 0 is "(none)" with an empty value. With three terms, a value that is the second
// gives 2; a value the vocabulary does not know is appended as entry 4 and selected.
int CMoreFieldsPage::VocabularyChoices(const Vocabulary& vocabulary, const CString& value,
                                       std::vector<CString>& names, std::vector<CString>& values)
{
    names = {CString("(none)")};
    values = {CString()};
    const VocabularyTerm* known = vocabulary.Find(value.View());
    int at = value.IsEmpty() ? 0 : -1;
    for (const VocabularyTerm& t : vocabulary.terms) {
        // Compares addresses, so Find has to return a pointer into this same vocabulary's terms.
        // The size before the name is added is the index it will get.
        if (&t == known)
            at = static_cast<int>(names.size());
        names.emplace_back(std::string(t.name));
        values.emplace_back(vocabulary.Uri(t));
    }
    // Kept as it stands: choosing it again, or nothing else, leaves it.
    if (at < 0) {
        at = static_cast<int>(names.size());
        names.push_back(value);
        values.push_back(value);
    }
    return at;
}

BOOL CMoreFieldsPage::OnInitDialog()
{
    CDialog::OnInitDialog();
    {
        CDataExchange dx(this, FALSE);
        DDX_Control(&dx, IDC_MORE_PREVIEW, m_preview);
    }
    if (m_session.HasPhoto())
        m_preview.ShowFile(m_session.Path());
    else
        m_preview.ShowNothing();
    for (std::size_t i = 0; i < kMoreFields.size(); ++i) {
        CDataExchange dx(this, FALSE);
        // Only lists and choices get bound to a member. For the other rows m_choices[i] keeps a
        // null handle, and ShowRecord, OnBoxChanged and OnChoiceMade use that to tell the kinds
        // apart.
        if (kMoreFields[i].IsList())
            DDX_Control(&dx, EditorId(i), m_lists[i]);
        else if (IsChoice(kMoreFields[i]))
            DDX_Control(&dx, EditorId(i), m_choices[i]);
        if (kMoreFields[i].IsList()) {
            const HWND h = m_lists[i].GetSafeHwnd();
            SetAccelerators(this, h, kListKeys);
            SetContextMenu(this, h, kListMenu);
            SetDoubleClickCommand(this, h, ID_MORE_ITEM_EDIT);
        }
    }
    SetAccelerators(this, GetSafeHwnd(), kPageKeys);
    // Needs the controls bound above: a choice not yet bound would be taken for a text box.
    ShowRecord();
    return TRUE;
}

// Refills the whole page from the session's record. m_showing is set throughout, so notices from
// the boxes being filled do not make OnBoxChanged write half-filled boxes back. The values behind
// each drop-down are rebuilt together with its names, which keeps the indexes in step.
void CMoreFieldsPage::ShowRecord()
{
    m_showing = true;
    for (std::size_t i = 0; i < kMoreFields.size(); ++i) {
        const CIptcData& record = m_session.Edited();
        if (kMoreFields[i].IsList()) {
            m_lists[i].ResetContent();
            for (const CString& item : record.Items(RowAt(i)))
                m_lists[i].AddString(item);
        } else if (m_choices[i].GetSafeHwnd() != nullptr) {
            std::vector<CString> names;
            const int at = VocabularyChoices(*VocabularyOf(kMoreFields[i].values), record.Text(RowAt(i)),
                                             names, m_choiceValues[i]);
            m_choices[i].ResetContent();
            for (const CString& name : names)
                m_choices[i].AddString(name);
            m_choices[i].SetCurSel(at);
        } else {
            SetDlgItemText(EditorId(i), record.Text(RowAt(i)));
        }
    }
    m_showing = false;
}

BOOL CMoreFieldsPage::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // The list commands act on the box they came from.
    m_commandFrom = reinterpret_cast<HWND>(lParam);
    return CDialog::OnCommand(wParam, lParam);
}

void CMoreFieldsPage::OnOK()
{
    // What was typed is the session's already; "Save" writes it.
    EndDialog(IDOK);
}

// The handler is not told which box changed, so it compares them all and writes only the texts
// that differ from the record. Without a desk, codes stay as typed.
void CMoreFieldsPage::OnBoxChanged()
{
    if (m_showing)
        return;
    for (std::size_t i = 0; i < kMoreFields.size(); ++i) {
        if (kMoreFields[i].IsList() || m_choices[i].GetSafeHwnd() != nullptr)
            continue;
        CString text;
        CWnd* box = GetDlgItem(EditorId(i));
        box->GetWindowText(text);
        // A code is replaced as soon as its closing delimiter is typed.
        if (m_desk != nullptr && m_desk->ReplaceCodes(text)) {
            m_showing = true;
            box->ReplaceWindowText(text, true);
            m_showing = false;
        }
        // text already has the replacement in it, so the record gets the final form although the
        // notice from the box was ignored.
        if (text != m_session.Edited().Text(RowAt(i)))
            m_session.SetText(RowAt(i), text);
    }
}

void CMoreFieldsPage::OnChoiceMade()
{
    for (std::size_t i = 0; i < kMoreFields.size(); ++i) {
        // GetCurSel gives CB_ERR, a negative number, when nothing is selected. Rows without a
        // drop-down get the same value and are skipped with it.
        const int at = m_choices[i].GetSafeHwnd() != nullptr ? m_choices[i].GetCurSel() : CB_ERR;
        if (at < 0 || static_cast<std::size_t>(at) >= m_choiceValues[i].size())
            continue;
        const CString& chosen = m_choiceValues[i][static_cast<std::size_t>(at)];
        if (chosen != m_session.Edited().Text(RowAt(i)))
            m_session.SetText(RowAt(i), chosen);
    }
}

// The row of the page whose list box sent the current command, or -1 when none did. Callers must
// test for -1 before using it as an index.
int CMoreFieldsPage::CommandList() const
{
    for (std::size_t i = 0; i < kMoreFields.size(); ++i)
        if (kMoreFields[i].IsList() && m_lists[i].GetSafeHwnd() == m_commandFrom)
            return static_cast<int>(i);
    return -1;
}

// Only the status is shown. The changed flag is not needed here, since the main window renews the
// photo's mark when the page closes.
void CMoreFieldsPage::ShowListEdit(const ListEditResult& r)
{
    if (!r.status.empty())
        SetDlgItemText(IDC_MORE_STATUS, CString(r.status));
}

void CMoreFieldsPage::OnAddItem()
{
    if (const int row = CommandList(); row >= 0) {
        const auto i = static_cast<std::size_t>(row);
        ShowListEdit(
            ::AddListItem(this, m_lists[i], m_session, RowAt(i), status_text::ListItemWords(RowAt(i)), {}));
    }
}

void CMoreFieldsPage::OnEditItem()
{
    if (const int row = CommandList(); row >= 0) {
        const auto i = static_cast<std::size_t>(row);
        ShowListEdit(
            ::EditListItem(this, m_lists[i], m_session, RowAt(i), status_text::ListItemWords(RowAt(i))));
    }
}

void CMoreFieldsPage::OnRemoveItems()
{
    if (const int row = CommandList(); row >= 0) {
        const auto i = static_cast<std::size_t>(row);
        ShowListEdit(
            ::RemoveListItems(m_lists[i], m_session, RowAt(i), status_text::ListItemWords(RowAt(i))));
    }
}

// The page's edits are in the session already, so the callback needs nothing from here. It runs to
// its end, questions included, before its status is shown and the page is filled again.
void CMoreFieldsPage::OnSave()
{
    if (!m_save)
        return;
    SetDlgItemText(IDC_MORE_STATUS, CString(m_save()));
    // A save may have reloaded the photo (another program's change), and a
    // question it asked over the main window leaves that one active.
    ShowRecord();
    SetActiveWindow();
}
