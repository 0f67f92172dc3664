// SPDX-License-Identifier: MIT
#include "main_dlg.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "batch_apply.h"
#include "iptc_fields.h"
#include "list_editor.h"
#include "more_fields_page.h"
#include "pad_dlg.h"
#include "photo_container.h"
#include "stationery.h"
#include "status_texts.h"

namespace {

// The edit box of each text field of the record, in the template's order.
struct FieldControl {
    int id;
    std::size_t row; // of the field table
};
// Each row is looked up from its key at compile time, so the order of the entries only decides the
// order in which boxes are read and filled. PullBoxes, ShowRecord and OnBoxChanged all walk this
// table; a text box missing here would be neither shown nor saved.
constexpr FieldControl kFieldControls[] = {
    {IDC_BYLINE, KeyRow("byline")},
    {IDC_BYLINE_TITLE, KeyRow("bylineTitle")},
    {IDC_CREDITS, KeyRow("credits")},
    {IDC_SOURCE, KeyRow("source")},
    {IDC_CAPTION, KeyRow("caption")},
    {IDC_CAPTION_WRITER, KeyRow("captionWriter")},
    {IDC_HEADLINE, KeyRow("headline")},
    {IDC_SPECIAL_INSTRUCTIONS, KeyRow("specialInstructions")},
    {IDC_OBJECT_NAME, KeyRow("objectName")},
    {IDC_DATE_CREATED, KeyRow("dateCreated")},
    {IDC_CITY, KeyRow("city")},
    {IDC_STATE, KeyRow("state")},
    {IDC_COUNTRY, KeyRow("country")},
    {IDC_ORIG_TR, KeyRow("origTR")},
    {IDC_CATEGORY, KeyRow("category")},
    {IDC_COPYRIGHT, KeyRow("copyright")},
};

} // namespace

// The list box of each list of the record.
struct CMainDlg::ListControl {
    int id;
    CListBox CMainDlg::*box;
    std::size_t row; // of the field table
};

namespace {

// OnAddKeyword and its siblings pick entries by position: 0 is the keywords, 1 the supplemental
// categories. Swapping the two would send each command to the other list, and the checks below
// would not notice.
constexpr CMainDlg::ListControl kListControls[] = {
    {IDC_KEYWORDS, &CMainDlg::m_lbKeywords, KeyRow("keywords")},
    {IDC_SUPPLEMENTAL_CATEGORIES, &CMainDlg::m_lbSupplementalCategories, KeyRow("supplementalCategories")},
};

// True when each row of the window's first page has exactly one control
// of its kind, each control its own id.
template <typename Control, std::size_t N>
constexpr bool EachFieldOnce(const Control (&controls)[N], bool lists)
{
    std::size_t rows = 0;
    for (std::size_t row = 0; row < kFirstMoreRow; ++row) {
        if (kFields[row].IsList() != lists)
            continue;
        ++rows;
        int n = 0;
        for (const Control& c : controls)
            n += c.row == row ? 1 : 0;
        if (n != 1)
            return false;
    }
    // One control for each field is not enough: an entry pointing at a row of the other kind, or
    // at a row from kFirstMoreRow on, was counted for no field. It shows up here, as 17 entries
    // against 16 rows would.
    if (rows != N)
        return false;
    // Two fields with one id would both be read from the same box and, when shown, the later would
    // overwrite the earlier.
    for (std::size_t i = 0; i < N; ++i)
        for (std::size_t j = i + 1; j < N; ++j)
            if (controls[i].id == controls[j].id)
                return false;
    return true;
}
static_assert(EachFieldOnce(kFieldControls, false), "every text field needs exactly one edit box");
static_assert(EachFieldOnce(kListControls, true), "every list needs exactly one list box");

// The keys of the window and of its boxes.
constexpr ACCEL kWindowKeys[] = {
    {FVIRTKEY | FCONTROL, VK_NEXT, ID_NEXT_PHOTO},
    {FVIRTKEY | FCONTROL, VK_PRIOR, ID_PREVIOUS_PHOTO},
    {FVIRTKEY | FCONTROL | FSHIFT, 'V', ID_PASTE_STATIONERY},
    {FVIRTKEY | FCONTROL, 'S', ID_SAVE_PHOTO},
    {FVIRTKEY | FCONTROL | FSHIFT, 'S', ID_APPLY_PAD},
    {FVIRTKEY | FCONTROL, 'M', ID_MORE_FIELDS},
    {FVIRTKEY | FCONTROL, VK_RETURN, ID_SAVE_AND_NEXT},
    {FVIRTKEY | FCONTROL | FSHIFT, 'R', ID_PASTE_PREVIOUS},
};

// Tab runs through the boxes in the order a caption is written: Caption,
// Headline and Keywords first, then the credits, the place and the rest.
constexpr int kTabOrder[] = {
    IDC_SHOW_ME,
    IDCANCEL,
    IDC_FILE_PATH,
    IDC_CAPTION,
    IDC_HEADLINE,
    IDC_KEYWORDS,
    IDC_BYLINE,
    IDC_BYLINE_TITLE,
    IDC_CREDITS,
    IDC_SOURCE,
    IDC_CAPTION_WRITER,
    IDC_SPECIAL_INSTRUCTIONS,
    IDC_OBJECT_NAME,
    IDC_DATE_CREATED,
    IDC_CITY,
    IDC_STATE,
    IDC_COUNTRY,
    IDC_ORIG_TR,
    IDC_CATEGORY,
    IDC_SUPPLEMENTAL_CATEGORIES,
    IDC_COPYRIGHT,
    IDC_SAVE,
    IDC_PAD,
    IDC_MORE_FIELDS,
    IDC_FILMSTRIP,
};
// OnInitDialog attaches these to the box's own handle rather than the window's, since Insert and
// Delete have their usual meaning in the edit boxes.
constexpr ACCEL kKeywordKeys[] = {
    {FVIRTKEY, VK_INSERT, ID_KEYWORD_ADD},
    {FVIRTKEY, VK_DELETE, ID_KEYWORD_REMOVE},
    {FVIRTKEY, VK_F2, ID_KEYWORD_EDIT},
};
constexpr ACCEL kCategoryKeys[] = {
    {FVIRTKEY, VK_INSERT, ID_CATEGORY_ADD},
    {FVIRTKEY, VK_DELETE, ID_CATEGORY_REMOVE},
    {FVIRTKEY, VK_F2, ID_CATEGORY_EDIT},
};
constexpr ACCEL kCaptionKeys[] = {{FVIRTKEY, VK_F2, ID_CAPTION_EDIT}};
constexpr ACCEL kInstructionsKeys[] = {{FVIRTKEY, VK_F2, ID_INSTRUCTIONS_EDIT}};

constexpr MenuCommand kKeywordMenu[] = {
    {"Add…", ID_KEYWORD_ADD, false}, {"Edit…", ID_KEYWORD_EDIT, true}, {"Remove", ID_KEYWORD_REMOVE, true}};
constexpr MenuCommand kCategoryMenu[] = {{"Add…", ID_CATEGORY_ADD, false},
                                         {"Edit…", ID_CATEGORY_EDIT, true},
                                         {"Remove", ID_CATEGORY_REMOVE, true}};
constexpr MenuCommand kCaptionMenu[] = {{"Edit in a larger box…", ID_CAPTION_EDIT, false}};
constexpr MenuCommand kInstructionsMenu[] = {{"Edit in a larger box…", ID_INSTRUCTIONS_EDIT, false}};

} // namespace

// The range entry sends EN_CHANGE of the boxes from IDC_BYLINE to IDC_COPYRIGHT to one handler, so
// a text box whose id lay outside it would be typed into unnoticed until the next PullBoxes.
// Saving and the further fields have two entries apiece, since the button and the accelerator
// arrive with different ids.
BEGIN_MESSAGE_MAP(CMainDlg, CDialog)
ON_WM_PAINT()
ON_WM_QUERYDRAGICON()
ON_BN_CLICKED(IDC_SHOW_ME, &CMainDlg::OnShowMe)
ON_BN_CLICKED(IDC_SAVE, &CMainDlg::OnSave)
ON_COMMAND(ID_SAVE_PHOTO, &CMainDlg::OnSave)
ON_WM_DROPFILES()
ON_COMMAND(ID_NEXT_PHOTO, &CMainDlg::OnNextPhoto)
ON_COMMAND(ID_PREVIOUS_PHOTO, &CMainDlg::OnPreviousPhoto)
ON_COMMAND(ID_PASTE_STATIONERY, &CMainDlg::OnPasteStationery)
ON_COMMAND(ID_KEYWORD_ADD, &CMainDlg::OnAddKeyword)
ON_COMMAND(ID_KEYWORD_EDIT, &CMainDlg::OnEditKeyword)
ON_COMMAND(ID_KEYWORD_REMOVE, &CMainDlg::OnRemoveKeywords)
ON_COMMAND(ID_CATEGORY_ADD, &CMainDlg::OnAddCategory)
ON_COMMAND(ID_CATEGORY_EDIT, &CMainDlg::OnEditCategory)
ON_COMMAND(ID_CATEGORY_REMOVE, &CMainDlg::OnRemoveCategories)
ON_COMMAND(ID_CAPTION_EDIT, &CMainDlg::OnEditCaption)
ON_COMMAND(ID_INSTRUCTIONS_EDIT, &CMainDlg::OnEditSpecialInstructions)
ON_CONTROL_RANGE(EN_CHANGE, IDC_BYLINE, IDC_COPYRIGHT, &CMainDlg::OnBoxChanged)
ON_CONTROL(FSN_CURRENT, IDC_FILMSTRIP, &CMainDlg::OnStripCurrent)
ON_BN_CLICKED(IDC_PAD, &CMainDlg::OnPad)
ON_COMMAND(ID_APPLY_PAD, &CMainDlg::OnApplyPad)
ON_BN_CLICKED(IDC_MORE_FIELDS, &CMainDlg::OnMoreFields)
ON_COMMAND(ID_MORE_FIELDS, &CMainDlg::OnMoreFields)
ON_COMMAND(ID_SAVE_AND_NEXT, &CMainDlg::OnSaveAndNext)
ON_COMMAND(ID_PASTE_PREVIOUS, &CMainDlg::OnPastePrevious)
END_MESSAGE_MAP()

CMainDlg::CMainDlg(CWnd* pParent) : CDialog(IDD_MAIN, pParent)
{
    m_hIcon = AfxGetApp()->LoadIcon(IDI_MAIN);
}

CMainDlg::~CMainDlg() = default;

// Binds the list boxes, the preview and the strip to their members, and exchanges only the path as
// text. The record's fields do not pass through here: PullBoxes and ShowRecord carry them, so an
// UpdateData call moves none of them.
void CMainDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    for (const auto& c : kListControls)
        DDX_Control(pDX, c.id, this->*c.box);
    DDX_Control(pDX, IDC_PREVIEW, m_preview);
    DDX_Control(pDX, IDC_FILMSTRIP, m_strip);
    DDX_Text(pDX, IDC_FILE_PATH, m_strFilePath);
}

BOOL CMainDlg::OnInitDialog()
{
    // The base call runs DoDataExchange, which binds the controls. The strip, the preview and the
    // list boxes have no window before it, so it has to come first.
    CDialog::OnInitDialog();

    SetIcon(m_hIcon, TRUE);
    SetIcon(m_hIcon, FALSE);

    // A JPEG file dropped on the window or any of its boxes is shown at
    // once, and the path box completes paths as they are typed.
    DragAcceptFiles(TRUE);
    SHAutoComplete(GetDlgItem(IDC_FILE_PATH)->GetSafeHwnd(),
                   SHACF_FILESYSTEM | SHACF_AUTOAPPEND_FORCE_ON | SHACF_AUTOSUGGEST_FORCE_OFF);

    SetAccelerators(this, GetSafeHwnd(), kWindowKeys);
    SetTabOrder(this, kTabOrder);
    // One row for each box with commands of its own. The spans point into the constexpr tables
    // above, which outlive the dialog. A double click sends the same edit command as F2.
    const struct {
        int id;
        std::span<const ACCEL> keys;
        std::span<const MenuCommand> menu;
        WORD doubleClick;
    } boxes[] = {
        {IDC_KEYWORDS, kKeywordKeys, kKeywordMenu, ID_KEYWORD_EDIT},
        {IDC_SUPPLEMENTAL_CATEGORIES, kCategoryKeys, kCategoryMenu, ID_CATEGORY_EDIT},
        {IDC_CAPTION, kCaptionKeys, kCaptionMenu, ID_CAPTION_EDIT},
        {IDC_SPECIAL_INSTRUCTIONS, kInstructionsKeys, kInstructionsMenu, ID_INSTRUCTIONS_EDIT},
    };
    for (const auto& b : boxes) {
        const HWND h = GetDlgItem(b.id)->GetSafeHwnd();
        SetAccelerators(this, h, b.keys);
        SetContextMenu(this, h, b.menu);
        SetDoubleClickCommand(this, h, b.doubleClick);
    }

    // What was chosen once: the code replacements and the word lists.
    SetStatus(m_desk.Start());
    OfferWords();
    // This comes last, with the controls bound and the words offered. The load's status line
    // replaces the one the desk's start gave. Nothing has been typed yet, so there is no call to
    // KeepTypedWork.
    if (!m_strOpenAtStart.IsEmpty()) {
        SetDlgItemText(IDC_FILE_PATH, m_strOpenAtStart);
        LoadFile(m_strOpenAtStart);
    }
    return TRUE;
}

void CMainDlg::OnPaint()
{
    if (IsIconic()) {
        // CPaintDC begins and ends the paint, which validates the window; without that Windows
        // would go on sending WM_PAINT. The other branch leaves it to Default.
        CPaintDC dc(this);

        SendMessage(WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc.GetSafeHdc()), 0);

        // A minimised window shows the icon centred; an odd spare unit goes
        // to the left or top margin.
        int cxIcon = GetSystemMetrics(SM_CXICON);
        int cyIcon = GetSystemMetrics(SM_CYICON);
        CRect rect;
        GetClientRect(&rect);
        // With a client width of 37 and an icon of 32 this gives (37 - 32 + 1) / 2 = 3 on the
        // left, which leaves 2 on the right.
        int x = (rect.Width() - cxIcon + 1) / 2;
        int y = (rect.Height() - cyIcon + 1) / 2;

        dc.DrawIcon(x, y, m_hIcon);
    } else {
        Default();
    }
}

HCURSOR CMainDlg::OnQueryDragIcon()
{
    return m_hIcon;
}

// Copies the text boxes into the session's edited record. The lists are not read, because the list
// commands change the record themselves. KeepTypedWork, SaveFields and the two pastes start with
// this call, so that they work on what the boxes hold now.
void CMainDlg::PullBoxes()
{
    for (const auto& c : kFieldControls) {
        CString text;
        GetDlgItem(c.id)->GetWindowText(text);
        m_session.SetText(c.row, text);
    }
}

// The reverse of PullBoxes, lists included. It overwrites what the boxes hold, so typed text has
// to be pulled, saved or given up before.
void CMainDlg::ShowRecord()
{
    for (const auto& c : kFieldControls)
        SetDlgItemText(c.id, m_session.Edited().Text(c.row));
    ShowLists();
}

void CMainDlg::ShowLists()
{
    for (const auto& c : kListControls) {
        CListBox& box = this->*c.box;
        const CStringArray& list = m_session.Edited().Items(c.row);
        // Emptied first, or a second call would add the items again. The selection in the box goes
        // with them.
        box.ResetContent();
        for (int i = 0; i < list.GetSize(); i++)
            box.AddString(list.GetAt(i));
    }
}

// The session decides, once the boxes are pulled, whether to ask at all and whether saving can be
// offered. Discard only returns true: the record keeps the typed text until the caller loads
// something or closes the window.
bool CMainDlg::KeepTypedWork()
{
    PullBoxes();
    switch (m_session.BeforeLeaving()) {
    case CSession::Leave::Go: return true;
    case CSession::Leave::AskDiscard:
        return AskQuestion(this, m_session.LeaveQuestion(), {{"Discard", IDNO}, {"Cancel", IDCANCEL}},
                           IDCANCEL) == IDNO;
    case CSession::Leave::AskSave: break;
    }
    switch (AskQuestion(this, m_session.LeaveQuestion(),
                        {{"Save", IDYES}, {"Discard", IDNO}, {"Cancel", IDCANCEL}}, IDCANCEL)) {
    // Saves to the photo the session holds, not to the path box, where another path may already be
    // typed. A refused or failed save returns false and so stops the caller, as does "Reload",
    // which SaveFields also reports as not ok.
    case IDYES: return SaveFields(m_session.Path()).ok;
    case IDNO: return true;
    default: return false;
    }
}

CDesk::Said CMainDlg::LoadFile(const CString& path, const std::string& where, bool step)
{
    // Both are taken before the session loads, since the load can replace its path and
    // m_savedShown is reset below. The mark of the photo left depends on these old values.
    const CString before = m_session.Path();
    const bool savedBefore = m_savedShown;
    const CSession::LoadResult r = step ? m_session.StepTo(path) : m_session.Load(path);
    // The photo left shows its file's mark again: not "edited" after a
    // Discard.
    if ((r.ok || step) && !before.IsEmpty() && before != path) {
        // Reloading the path already shown does not come here, so m_savedShown outlives it. A
        // plain load that failed does not either, as the old photo is still the one shown.
        m_savedShown = false;
        ShowMark(before, m_desk.marks.Left(before, savedBefore));
    }
    if (!r.ok && step) {
        // The file stepped to is the one shown, empty, with why.
        ShowRecord();
        m_strFilePath = path;
        SetDlgItemText(IDC_FILE_PATH, path);
        m_preview.ShowFile(path);
        ShowInStrip(path);
    }
    // The session already holds the new path at this point. ShowInStrip relies on that: it ends in
    // MarkCurrent, which asks the session for its path, and OnStripCurrent ignores a notice whose
    // path is the session's.
    if (r.ok) {
        ShowRecord();
        m_strFilePath = path;
        SetDlgItemText(IDC_FILE_PATH, path);
        m_preview.ShowFile(path);
        ShowInStrip(path);
        OfferWords();
    }
    // The text in where is added after success and failure alike, so a step tells its position
    // even for a file that could not be read.
    const std::string said = r.status + where;
    SetStatus(said);
    return {r.ok, said};
}

// The path is read before any question, so an empty box ends with a status line alone. SteppedTo
// gets an empty path because this photo was not reached by stepping; Step hands it the photo it
// goes to.
void CMainDlg::OnShowMe()
{
    CString path;
    GetDlgItem(IDC_FILE_PATH)->GetWindowText(path);
    if (path.IsEmpty()) {
        SetStatus(status_text::kTypePathFirst);
        return;
    }
    if (!KeepTypedWork())
        return;
    m_desk.SteppedTo(CString());
    LoadFile(path);
}

// Writes to the path in the box, which need not be the photo loaded. KeepTypedWork, by contrast,
// saves to the session's own path.
void CMainDlg::OnSave()
{
    CString path;
    GetDlgItem(IDC_FILE_PATH)->GetWindowText(path);
    if (path.IsEmpty()) {
        SetStatus(status_text::kTypePathFirst);
        return;
    }
    SaveFields(path);
}

// Calls the session's Save until it has nothing left to ask. Each round either ends the function
// or adds one answer and tries again: with one question about a changed file and then one about
// IPTC data, both agreed to, Save runs three times. The session must not repeat a question whose
// answer is set, or the loop would go on asking.
CDesk::Said CMainDlg::SaveFields(const CString& path)
{
    PullBoxes();
    CSession::SaveAnswers answers;
    for (;;) {
        const CSession::SaveResult r = m_session.Save(path, answers);
        // The date as it was stored (CCYYMMDD).
        CString shownDate;
        // The save may leave the date in the record in another form than the one typed. Were the
        // box left as it was, the next PullBoxes would put the typed form back into the record. An
        // equal date is not set again.
        GetDlgItem(IDC_DATE_CREATED)->GetWindowText(shownDate);
        if (shownDate != m_session.Edited().m_strDateCreated)
            SetDlgItemText(IDC_DATE_CREATED, m_session.Edited().m_strDateCreated);
        bool yes = false;
        switch (r.ask) {
        // No question is left, which covers a failed save too: r.saved tells the two apart and the
        // status carries the words. LoadFile uses m_savedShown later, when this photo is left and
        // its mark is chosen.
        case CSession::SaveAsk::None:
            SetStatus(r.status);
            MarkCurrent();
            if (r.saved) {
                m_savedShown = true;
                OfferWords();
            }
            return {r.saved, r.status};
        case CSession::SaveAsk::WriteIntoOther:
            yes = AskQuestion(this, r.question, {{"Write", IDOK}, {"Cancel", IDCANCEL}}, IDCANCEL) == IDOK;
            answers.writeIntoOther = true;
            break;
        case CSession::SaveAsk::OverwriteChange:
            // "Overwrite" saves all the same, "Reload" shows the other
            // program's version and drops what was typed (the user's choice).
            switch (AskQuestion(this, r.question,
                                {{"Overwrite", IDYES}, {"Reload", IDNO}, {"Cancel", IDCANCEL}}, IDCANCEL)) {
            case IDYES: yes = true; break;
            // Not ok even when the reload succeeds, since nothing was written. OnSaveAndNext
            // therefore stays on this photo, and KeepTypedWork stops its caller.
            case IDNO: return {false, LoadFile(path).status};
            default: break;
            }
            // Also set on "Cancel", where it has no effect: yes is still false, so the function
            // returns below and the answers go with it.
            answers.overwriteChange = true;
            break;
        case CSession::SaveAsk::AddIptc:
            yes = MessageBox(r.question, CString(), MB_OKCANCEL | MB_ICONQUESTION, "Add") == IDOK;
            answers.addIptc = true;
            break;
        case CSession::SaveAsk::ReplaceXmp:
            // "Keep it" saves all the same, the packet left as it was.
            switch (AskQuestion(this, r.question,
                                {{"Replace", IDYES}, {"Keep it", IDNO}, {"Cancel", IDCANCEL}}, IDCANCEL)) {
            // Both choices go on with the save, each with its own flag; only "Cancel" leaves yes
            // false.
            case IDYES: answers.replaceXmp = yes = true; break;
            case IDNO: answers.keepXmp = yes = true; break;
            default: break;
            }
            break;
        }
        // The answers are local, so a save turned down here starts again without them next time.
        // The question refused decides the status text.
        if (!yes) {
            const std::string said = CSession::Refused(r.ask, path);
            SetStatus(said);
            return {false, said};
        }
    }
}

// Index 0xFFFFFFFF asks for the number of files; of several dropped, the first alone is taken. The
// path has been copied out when the handle is released, and the release comes before any question,
// so each way out has freed it.
void CMainDlg::OnDropFiles(HDROP hDropInfo)
{
    CString path;
    const bool dropped =
        DragQueryFile(hDropInfo, 0xFFFFFFFF, nullptr) > 0 && DragQueryFile(hDropInfo, 0, &path) > 0;
    DragFinish(hDropInfo);
    if (!dropped || !KeepTypedWork())
        return;
    SetDlgItemText(IDC_FILE_PATH, path);
    m_desk.SteppedTo(CString());
    LoadFile(path);
}

// Closing goes through the same question as changing the photo. The window stays open when that
// question is cancelled or its save does not go through.
void CMainDlg::OnCancel()
{
    if (KeepTypedWork())
        CDialog::OnCancel();
}

void CMainDlg::OnNextPhoto()
{
    Step(+1);
}

void CMainDlg::OnPreviousPhoto()
{
    Step(-1);
}

void CMainDlg::Step(int direction)
{
    const CString from = m_desk.StepFrom(m_session.Path());
    if (from.IsEmpty()) {
        SetStatus(status_text::kLoadFirst);
        return;
    }
    // The folder is listed anew on each step, so files added or removed since the last one count.
    // found tells StepIn whether the starting photo is still among them.
    const std::vector<CString> listing = ListPhotoFiles(FolderOf(from), TakesPhotoName);
    bool found = false;
    const std::size_t at = FolderPosition(listing, from, &found);
    const CDesk::Step step = CDesk::StepIn(from, listing.size(), at, found, direction);
    // Tested before KeepTypedWork, so a step with nowhere to go asks nothing about typed work.
    if (!step.go) {
        SetStatus(step.status);
        return;
    }
    if (!KeepTypedWork())
        return;
    // The desk is told of the target before the load, and the load runs as a step. A file that
    // cannot be read is then still the one shown, and the desk has its path for the next step.
    m_desk.SteppedTo(listing[step.to]);
    SetDlgItemText(IDC_FILE_PATH, listing[step.to]);
    LoadFile(listing[step.to], step.status, true);
}

void CMainDlg::OnSaveAndNext()
{
    CString path;
    GetDlgItem(IDC_FILE_PATH)->GetWindowText(path);
    if (path.IsEmpty()) {
        SetStatus(status_text::kTypePathFirst);
        return;
    }
    // Nothing typed since: the step asks nothing. A save that did not go
    // through stays on the photo, its status line saying why.
    if (SaveFields(path).ok)
        Step(+1);
}

void CMainDlg::OnPasteStationery()
{
    // Into the record and the boxes; the file takes them on "Save". The
    // pad, when it gives anything; else the last photo saved.
    PullBoxes();
    // The pad is used only when it has a checked entry and a photo is loaded. With no photo the
    // call goes to PasteStationery, even if the pad is filled.
    ShowPaste(m_desk.pad.AnyChecked() && m_session.HasPhoto() ? m_session.PastePad(m_desk.pad)
                                                              : m_session.PasteStationery());
}

void CMainDlg::OnPastePrevious()
{
    PullBoxes();
    ShowPaste(m_session.PastePrevious());
}

void CMainDlg::ShowPaste(const CSession::PasteResult& r)
{
    // As if typed: Ctrl+Z in a box takes its paste back. The boxes are
    // the session's already; what they say of the change is no news.
    m_showing = true;
    // A filled row without a box in this window matches nothing here. Were m_showing off, the
    // first box replaced would make OnBoxChanged pull all the boxes, and the old text of those not
    // yet replaced would overwrite their pasted values in the record.
    for (const auto& c : kFieldControls)
        for (const std::size_t row : r.filled)
            if (row == c.row)
                GetDlgItem(c.id)->ReplaceWindowText(m_session.Edited().Text(c.row));
    m_showing = false;
    if (r.listsChanged)
        ShowLists();
    SetStatus(r.status);
    MarkCurrent();
}

// A status may come without a change, so the two are tested apart. The note about the selection
// comes last and, when there is one, replaces the edit's own status.
void CMainDlg::ShowListEdit(const ListEditResult& r)
{
    if (!r.status.empty())
        SetStatus(r.status);
    if (r.changed) {
        MarkCurrent();
        SayWhatIsEdited();
    }
}

// Gives paths rather than indexes, so the result still names the same photos after the strip is
// filled again.
std::vector<CString> CMainDlg::Selected() const
{
    std::vector<CString> photos;
    for (const int i : m_strip.GetSelection())
        photos.push_back(m_strip.GetPath(i));
    return photos;
}

void CMainDlg::SayWhatIsEdited()
{
    if (const std::string note = CDesk::SelectionNote(m_session.Path(), Selected()); !note.empty())
        SetStatus(note);
}

ListWords CMainDlg::WordsOf(const ListControl& c)
{
    return status_text::ListItemWords(c.row);
}

void CMainDlg::AddListItem(const ListControl& c)
{
    // The leading :: reaches the free function; the member of the same name would hide it
    // otherwise. The completion words are fetched at each call, because OfferWords serves the edit
    // boxes only.
    ShowListEdit(::AddListItem(this, this->*c.box, m_session, c.row, WordsOf(c), m_desk.Words(c.row)));
}

void CMainDlg::EditListItem(const ListControl& c)
{
    ShowListEdit(::EditListItem(this, this->*c.box, m_session, c.row, WordsOf(c)));
}

void CMainDlg::RemoveListItems(const ListControl& c)
{
    ShowListEdit(::RemoveListItems(this->*c.box, m_session, c.row, WordsOf(c)));
}

void CMainDlg::OnAddKeyword()
{
    AddListItem(kListControls[0]);
}
void CMainDlg::OnEditKeyword()
{
    EditListItem(kListControls[0]);
}
void CMainDlg::OnRemoveKeywords()
{
    RemoveListItems(kListControls[0]);
}
void CMainDlg::OnAddCategory()
{
    AddListItem(kListControls[1]);
}
void CMainDlg::OnEditCategory()
{
    EditListItem(kListControls[1]);
}
void CMainDlg::OnRemoveCategories()
{
    RemoveListItems(kListControls[1]);
}

// The id picks the row, and the row gives the label and the length limit. Cancelling leaves the
// box alone, and so does closing with the same text, so neither adds an undo step. An id with no
// entry in kFieldControls does nothing.
void CMainDlg::EditInLargerBox(int id)
{
    for (const auto& c : kFieldControls) {
        if (c.id != id)
            continue;
        const IptcField& field = kFields[c.row];
        CWnd* edit = GetDlgItem(id);
        CString text;
        edit->GetWindowText(text);
        const CString before = text;
        if (!EditLongText(this, field.label, text, field.maxBytes))
            return;
        // Codes typed there are replaced as in the box itself.
        m_desk.ReplaceCodes(text);
        if (text != before) {
            // One step of Ctrl+Z takes it back; the box says it changed.
            edit->ReplaceWindowText(text);
            PullBoxes();
            MarkCurrent();
        }
        return;
    }
}

void CMainDlg::OnEditCaption()
{
    EditInLargerBox(IDC_CAPTION);
}

void CMainDlg::OnEditSpecialInstructions()
{
    EditInLargerBox(IDC_SPECIAL_INSTRUCTIONS);
}

void CMainDlg::SetStatus(const CString& text)
{
    SetDlgItemText(IDC_STATUS, text);
}

void CMainDlg::OnBoxChanged()
{
    // Without this return, the replacement below would enter the handler again from inside itself.
    if (m_showing)
        return;
    PullBoxes();
    // A code is replaced as soon as its closing delimiter is typed.
    for (const auto& c : kFieldControls) {
        CString text = m_session.Edited().Text(c.row);
        if (!m_desk.ReplaceCodes(text))
            continue;
        m_showing = true;
        GetDlgItem(c.id)->ReplaceWindowText(text, true);
        m_showing = false;
        // The notice from the replaced box was ignored above, so until this line the record still
        // has the text with the code in it.
        m_session.SetText(c.row, text);
    }
    MarkCurrent();
    SayWhatIsEdited();
}

void CMainDlg::ShowInStrip(const CString& path)
{
    const CString folder = FolderOf(path);
    // The strip is filled again only for another folder or for a photo it does not have, such as a
    // file added since. Otherwise its thumbnails and selection are kept.
    if (folder != m_stripFolder || m_strip.Find(path) < 0) {
        m_stripFolder = folder;
        // On the strip's threads: the embedded thumbnail and whether the
        // photo has IPTC data at all.
        const std::vector<CString> photos = ListPhotoFiles(folder, TakesPhotoName);
        m_desk.marks.SetPhotos(photos);
        // The reader is captured by value and the callback touches no member of the dialog. It has
        // to stay that way, since it runs on other threads while the dialog goes on changing.
        m_strip.SetPhotos(photos, [read = m_desk.marks.Reader()](const CString& photo, std::string& thumbnail,
                                                                 CString& mark) {
            StripMarks::Look look = read(photo);
            thumbnail = std::move(look.thumbnail);
            mark = status_text::MarkText(look.mark);
        });
    }
    // A photo made current in the strip keeps the selection made with it.
    const int at = m_strip.Find(path);
    if (m_strip.GetCurrent() != at)
        m_strip.SetCurrent(at);
    MarkCurrent();
}

void CMainDlg::ShowMark(const CString& path, status_text::PhotoMark mark)
{
    if (const int at = m_strip.Find(path); at >= 0)
        m_strip.SetMark(at, status_text::MarkText(mark));
}

void CMainDlg::MarkCurrent()
{
    const int at = m_strip.Find(m_session.Path());
    status_text::PhotoMark mark = status_text::PhotoMark::None;
    // Give fills the mark and tells whether there is one to set; when it returns false the strip
    // keeps what it shows.
    if (at >= 0 && m_desk.marks.Give(m_session.Path(), m_session.Differs(), mark))
        m_strip.SetMark(at, status_text::MarkText(mark));
}

void CMainDlg::OnStripCurrent()
{
    const int at = m_strip.GetCurrent();
    const CString path = m_strip.GetPath(at);
    // A notice for the photo already loaded ends here. Otherwise the SetCurrent that LoadFile
    // makes through ShowInStrip could start the same load again.
    if (at < 0 || path == m_session.Path())
        return;
    if (!KeepTypedWork()) {
        // The click has already moved the strip, so a refused change moves it back to the photo
        // still loaded. The test above ignores a notice this may cause.
        m_strip.SetCurrent(m_strip.Find(m_session.Path()));
        return;
    }
    m_desk.SteppedTo(path);
    // The index counts from zero and the position shown from one: index 4 in a strip of 12 gives 5
    // and 12. The load runs as a step, so an unreadable file is still the one shown, in agreement
    // with the strip.
    SetDlgItemText(IDC_FILE_PATH, path);
    // The selection the user made with the click stays.
    LoadFile(path,
             status_text::StepPosition(static_cast<std::size_t>(at) + 1,
                                       static_cast<std::size_t>(m_strip.GetCount())),
             true);
}

void CMainDlg::OnPad()
{
    // While it runs, the pad reaches the status line and the word lists through these two
    // callbacks. They hold this, which outlives the local pad.
    CPadDlg pad(
        this, m_desk, [this](const std::string& status) { SetStatus(status); }, [this] { OfferWords(); });
    // The pad's own button was the choice: no question.
    if (pad.Run() == CPadDlg::Result::Apply)
        ApplyPad(false);
}

void CMainDlg::OnMoreFields()
{
    // The page edits this same session, so the boxes go into it first. Its save callback runs
    // SaveFields here, with this window's path box and questions, and returns the status for the
    // page to show.
    PullBoxes();
    const std::string caption = status_text::MoreFieldsCaption(m_session.Path());
    CMoreFieldsPage page(this, m_session, caption, [this] {
        CString path;
        GetDlgItem(IDC_FILE_PATH)->GetWindowText(path);
        if (!path.IsEmpty())
            return SaveFields(path).status;
        SetStatus(status_text::kTypePathFirst);
        return std::string(status_text::kTypePathFirst);
    });
    page.SetDesk(m_desk);
    page.DoModal();
    // What was typed there marks the photo as edited, as typing here does.
    MarkCurrent();
}

void CMainDlg::OnApplyPad()
{
    ApplyPad(true);
}

void CMainDlg::ApplyPad(bool ask)
{
    if (!m_desk.pad.AnyChecked()) {
        SetStatus(status_text::kPadEmpty);
        return;
    }
    // The selection comes first; the photo shown is taken only when nothing is selected. With
    // three selected and a fourth shown, the three are written and the fourth is not.
    std::vector<CString> photos = Selected();
    if (photos.empty() && m_session.HasPhoto())
        photos.push_back(m_session.Path());
    if (photos.empty()) {
        SetStatus(status_text::kLoadFirst);
        return;
    }
    if (ask && AskQuestion(this, m_desk.ApplyQuestion(photos.size()), {{"Apply", IDOK}, {"Cancel", IDCANCEL}},
                           IDCANCEL) != IDOK) {
        SetStatus(status_text::kPadNotApplied);
        return;
    }
    // What was typed into the photo shown goes first, or the batch would
    // write over it.
    if (!KeepTypedWork())
        return;
    BatchSummary summary;
    {
        // The block ends the progress object before the marks and the status are touched. What its
        // Step returns is handed back to the batch.
        CProgress progress(this, status_text::Captioning(photos.size()), static_cast<int>(photos.size()));
        summary = ApplyPadToPhotos(m_desk.pad, photos, [&](std::size_t done, std::size_t) {
            return progress.Step(static_cast<int>(done));
        });
    }
    // Each photo written has IPTC data now.
    for (const CString& written : summary.written)
        ShowMark(written, m_desk.marks.Left(written, true));
    // The photo shown, when the batch wrote it, shows what it holds now.
    const CString shown = m_session.Path();
    // LoadFile writes a status of its own, so the summary has to be set after it. The path stays
    // the same, which leaves m_savedShown as it was.
    if (std::find(summary.written.begin(), summary.written.end(), shown) != summary.written.end())
        LoadFile(shown);
    SetStatus(summary.Text());
}

// Runs after a successful load or save and as the pad's callback, so new values turn up in the
// completion without a restart.
void CMainDlg::OfferWords()
{
    // The values of the record shown and saved join the lists.
    m_desk.OfferValues(m_session.Shown());
    for (const auto& c : kFieldControls)
        GetDlgItem(c.id)->SetCompletionWords(m_desk.Words(c.row));
}

// The fallback comes back when the key has no value. The desk is handed this object in a member
// initializer of CMainDlg, so m_settings has to stay declared before m_desk.
CString CMainDlg::ProfileSettings::Get(const char* section, const char* key, const CString& fallback) const
{
    return AfxGetApp()->GetProfileString(section, key, fallback);
}

void CMainDlg::ProfileSettings::Put(const char* section, const char* key, const CString& value)
{
    AfxGetApp()->WriteProfileString(section, key, value);
}
