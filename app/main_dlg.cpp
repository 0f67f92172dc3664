// SPDX-License-Identifier: MIT
#include "main_dlg.h"

#include <array>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "field_checks.h"
#include "iptc_fields.h"
#include "iptc_status.h"
#include "xmp_fields.h"

namespace {

// The edit box of each text field of the record, in the template's order.
struct FieldControl {
    int id;
    CString CIptcData::*member;
};
constexpr FieldControl kFieldControls[] = {
    {IDC_BYLINE, &CIptcData::m_strByline},
    {IDC_BYLINE_TITLE, &CIptcData::m_strBylineTitle},
    {IDC_CREDITS, &CIptcData::m_strCredits},
    {IDC_SOURCE, &CIptcData::m_strSource},
    {IDC_CAPTION, &CIptcData::m_strCaption},
    {IDC_CAPTION_WRITER, &CIptcData::m_strCaptionWriter},
    {IDC_HEADLINE, &CIptcData::m_strHeadline},
    {IDC_SPECIAL_INSTRUCTIONS, &CIptcData::m_strSpecialInstructions},
    {IDC_OBJECT_NAME, &CIptcData::m_strObjectName},
    {IDC_DATE_CREATED, &CIptcData::m_strDateCreated},
    {IDC_CITY, &CIptcData::m_strCity},
    {IDC_STATE, &CIptcData::m_strState},
    {IDC_COUNTRY, &CIptcData::m_strCountry},
    {IDC_ORIG_TR, &CIptcData::m_strOrigTR},
    {IDC_CATEGORY, &CIptcData::m_strCategory},
    {IDC_COPYRIGHT, &CIptcData::m_strCopyright},
};

} // namespace

// The list box of each list of the record, with the words the window uses
// for its items.
struct CMainDlg::ListControl {
    int id;
    CListBox CMainDlg::*box;
    CStringArray CIptcData::*member;
    const char* item;  // "keyword"
    const char* items; // "keywords"
    const char* title; // of the input box: "Keyword"
};

namespace {

constexpr CMainDlg::ListControl kListControls[] = {
    {IDC_KEYWORDS, &CMainDlg::m_lbKeywords, &CIptcData::m_saKeywords, "keyword", "keywords", "Keyword"},
    {IDC_SUPPLEMENTAL_CATEGORIES, &CMainDlg::m_lbSupplementalCategories,
     &CIptcData::m_saSupplementalCategories, "supplemental category", "supplemental categories",
     "Supplemental category"},
};

// True when each row of the field table has exactly one control, each
// control its own id.
template <typename Control, typename Field, std::size_t N, std::size_t M>
constexpr bool EachFieldOnce(const Control (&controls)[N], const std::array<Field, M>& fields)
{
    if (N != M)
        return false;
    for (const Field& f : fields) {
        int n = 0;
        for (const Control& c : controls)
            n += c.member == f.member ? 1 : 0;
        if (n != 1)
            return false;
    }
    for (std::size_t i = 0; i < N; ++i)
        for (std::size_t j = i + 1; j < N; ++j)
            if (controls[i].id == controls[j].id)
                return false;
    return true;
}
static_assert(EachFieldOnce(kFieldControls, kTextFields), "every text field needs exactly one edit box");
static_assert(EachFieldOnce(kListControls, kListFields), "every list needs exactly one list box");

constexpr const char* kDateForms = "a date looks like 20240501, 2024-05-01 or 2024:05:01";

// The keys of the window and of its boxes.
constexpr ACCEL kWindowKeys[] = {
    {FVIRTKEY | FCONTROL, VK_NEXT, ID_NEXT_PHOTO},
    {FVIRTKEY | FCONTROL, VK_PRIOR, ID_PREVIOUS_PHOTO},
    {FVIRTKEY | FCONTROL | FSHIFT, 'V', ID_PASTE_STATIONERY},
};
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

// The file's name as the status line shows it: the last part of the path,
// or the path itself when it ends in a slash (a folder).
std::string DisplayName(const CString& path)
{
    const std::string& s = path.Str();
    const auto slash = s.find_last_of('/');
    if (slash == std::string::npos)
        return s;
    if (slash + 1 == s.size()) {
        const auto before = s.find_last_of('/', slash == 0 ? 0 : slash - 1);
        return slash == 0 || before == std::string::npos ? s : s.substr(before + 1);
    }
    return s.substr(slash + 1);
}

std::string Count(std::size_t n, const char* one, const char* many)
{
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

std::string LoadedStatus(const CIptcData& record, const std::string& name)
{
    int fields = 0;
    for (const auto& f : kTextFields)
        fields += (record.*f.member).IsEmpty() ? 0 : 1;
    std::string text = "Loaded " + Count(static_cast<std::size_t>(fields), "field", "fields");
    const int categories = record.m_saSupplementalCategories.GetSize();
    if (categories > 0)
        text += ", " + Count(static_cast<std::size_t>(categories), "supplemental category",
                             "supplemental categories");
    return text + " and " +
           Count(static_cast<std::size_t>(record.m_saKeywords.GetSize()), "keyword", "keywords") + " from " +
           name;
}

bool HasAnyValue(const CIptcData& record)
{
    for (const auto& f : kTextFields)
        if (!(record.*f.member).IsEmpty())
            return true;
    for (const auto& f : kListFields)
        if (!(record.*f.member).IsEmpty())
            return true;
    return false;
}

// Where the sources of the shown values disagree, which one each came
// from: "; sources differ in 2 fields: Caption, City from XMP".
std::string SourcesStatus(const PhotoSources& sources)
{
    std::string text;
    if (sources.unreadable > 0)
        text += sources.packets > 1 ? "; an XMP packet cannot be read" : "; the XMP packet cannot be read";
    const std::vector<const char*> differing = DifferingLabels(sources);
    if (differing.empty())
        return text;
    text += "; sources differ in " + Count(differing.size(), "field", "fields") + ": ";
    bool firstGroup = true;
    for (const meta::MwgSource from :
         {meta::MwgSource::Xmp, meta::MwgSource::Exif, meta::MwgSource::Iim, meta::MwgSource::None}) {
        std::string labels;
        const auto add = [&](const std::vector<FieldOrigin>& origins, std::size_t i, const char* label) {
            if (i < origins.size() && origins[i].differs && origins[i].from == from)
                labels += (labels.empty() ? "" : ", ") + std::string(label);
        };
        for (std::size_t i = 0; i < kTextFields.size(); ++i)
            add(sources.text, i, kTextFields[i].label);
        for (std::size_t i = 0; i < kListFields.size(); ++i)
            add(sources.lists, i, kListFields[i].label);
        if (labels.empty())
            continue;
        text += (firstGroup ? "" : "; ") + labels +
                (from == meta::MwgSource::None ? " empty" : std::string(" from ") + SourceName(from));
        firstGroup = false;
    }
    return text;
}

std::string LoadFailedStatus(const IptcOutcome& outcome, const std::string& name)
{
    switch (outcome.status) {
    case IptcStatus::NotJpeg: return "Not a JPEG file: " + name;
    case IptcStatus::CannotOpen:
        return "Cannot open " + name +
               (outcome.osError != 0 ? ": " + std::string(std::strerror(outcome.osError)) : "");
    default: return "Cannot read " + name + ": " + outcome.Message();
    }
}

std::string SaveFailedStatus(const IptcOutcome& outcome, const std::string& name)
{
    // "read-only" already says what the system's "Permission denied" would.
    const std::string reason =
        outcome.status == IptcStatus::ReadOnly ? StatusMessage(outcome.status) : outcome.Message();
    return "Cannot save " + name + ": " + reason;
}

// Values longer than IIM allows are saved whole; the status line says
// which, so that the user can shorten them for tools that cut them.
std::string LengthWarnings(const CIptcData& record)
{
    std::string text;
    for (const OverlongValue& v : OverlongValues(record))
        text += "; warning: " + Describe(v);
    return text;
}

bool SameLists(const CIptcData& a, const CIptcData& b)
{
    for (const auto& f : kListFields)
        if (!(a.*f.member == b.*f.member))
            return false;
    return true;
}

// Two paths name one file when they lead to the same inode; a path to no
// file is compared as written.
bool SameFile(const CString& a, const CString& b)
{
    std::error_code ec;
    const bool same = std::filesystem::equivalent(a.Str(), b.Str(), ec);
    return ec ? a == b : same;
}

bool Contains(const CStringArray& list, const CString& item)
{
    for (const CString& s : list)
        if (s == item)
            return true;
    return false;
}

// The index in the record's list of the list box's entry: equal entries
// stand in the list box in the record's order (each goes behind its
// equals), so the n-th equal entry is the n-th equal item.
int RecordIndex(const CListBox& box, const CStringArray& list, int entry)
{
    CString text;
    box.GetText(entry, text);
    int nth = 0;
    for (int i = 0; i < entry; ++i) {
        CString other;
        box.GetText(i, other);
        nth += other == text ? 1 : 0;
    }
    for (int i = 0; i < list.GetSize(); ++i)
        if (list[i] == text && nth-- == 0)
            return i;
    return -1;
}

std::vector<int> Selection(const CListBox& box)
{
    std::vector<int> selected(static_cast<std::size_t>(box.GetSelCount()));
    if (!selected.empty())
        box.GetSelItems(static_cast<int>(selected.size()), selected.data());
    return selected;
}

const IptcTextField& FieldOf(CString CIptcData::*member)
{
    for (const auto& f : kTextFields)
        if (f.member == member)
            return f;
    return kTextFields.front();
}

} // namespace

BEGIN_MESSAGE_MAP(CMainDlg, CDialog)
ON_WM_PAINT()
ON_WM_QUERYDRAGICON()
ON_BN_CLICKED(IDC_SHOW_ME, &CMainDlg::OnShowMe)
ON_BN_CLICKED(IDC_SAVE, &CMainDlg::OnSave)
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
END_MESSAGE_MAP()

CMainDlg::CMainDlg(CWnd* pParent) : CDialog(IDD_MAIN, pParent)
{
    m_hIcon = AfxGetApp()->LoadIcon(IDI_MAIN);
}

CMainDlg::~CMainDlg() = default;

void CMainDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    for (const auto& c : kListControls)
        DDX_Control(pDX, c.id, this->*c.box);
    DDX_Control(pDX, IDC_PREVIEW, m_preview);
    DDX_Text(pDX, IDC_FILE_PATH, m_strFilePath);
    for (const auto& c : kFieldControls)
        DDX_Text(pDX, c.id, m_iptc.*c.member);
}

BOOL CMainDlg::OnInitDialog()
{
    CDialog::OnInitDialog();

    SetIcon(m_hIcon, TRUE);
    SetIcon(m_hIcon, FALSE);

    // A JPEG file dropped on the window or any of its boxes is shown at
    // once, and the path box completes paths as they are typed.
    DragAcceptFiles(TRUE);
    SHAutoComplete(GetDlgItem(IDC_FILE_PATH)->GetSafeHwnd(),
                   SHACF_FILESYSTEM | SHACF_AUTOAPPEND_FORCE_ON | SHACF_AUTOSUGGEST_FORCE_OFF);

    SetAccelerators(this, GetSafeHwnd(), kWindowKeys);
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

    SetStatus("Type the path of a JPEG file and press \"Show Me!\".");
    if (!m_strOpenAtStart.IsEmpty()) {
        SetDlgItemText(IDC_FILE_PATH, m_strOpenAtStart);
        LoadFile(m_strOpenAtStart);
    }
    return TRUE;
}

void CMainDlg::OnPaint()
{
    if (IsIconic()) {
        CPaintDC dc(this);

        SendMessage(WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc.GetSafeHdc()), 0);

        // A minimised window shows the icon centred; an odd spare unit goes
        // to the left or top margin.
        int cxIcon = GetSystemMetrics(SM_CXICON);
        int cyIcon = GetSystemMetrics(SM_CYICON);
        CRect rect;
        GetClientRect(&rect);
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

bool CMainDlg::HasTypedWork()
{
    // The boxes as they are against what was loaded or saved; the record
    // keeps the loaded values until "Save", but its lists are edited in
    // place.
    for (const auto& c : kFieldControls) {
        CString text;
        GetDlgItem(c.id)->GetWindowText(text);
        if (!(text == m_shown.*c.member))
            return true;
    }
    return !SameLists(m_iptc, m_shown);
}

bool CMainDlg::KeepTypedWork()
{
    if (!HasTypedWork())
        return true;
    if (m_loadedPath.IsEmpty()) {
        // Typed before any photo was loaded: there is no file to save to.
        return AskQuestion(this, "Discard the fields typed so far?",
                           {{"Discard", IDNO}, {"Cancel", IDCANCEL}}, IDCANCEL) == IDNO;
    }
    const std::string name = DisplayName(m_loadedPath);
    switch (AskQuestion(this, "Save changes to " + name + "?",
                        {{"Save", IDYES}, {"Discard", IDNO}, {"Cancel", IDCANCEL}}, IDCANCEL)) {
    case IDYES: return SaveFields(m_loadedPath);
    case IDNO: return true;
    default: return false;
    }
}

bool CMainDlg::LoadFile(const CString& path, const std::string& where)
{
    const std::string name = DisplayName(path);
    // The file goes into a fresh record, which replaces the dialog's only
    // when the load succeeds: a failed load leaves the dialog, and what the
    // user typed into it, as it was.
    CIptcData loaded;
    IptcOutcome outcome;
    CLoadedPhoto photo;
    const BOOL ok = loaded.LoadFromFile(path, &outcome, photo);
    const CFileStamp stamp = photo.m_stamp;
    const PhotoSources sources = photo.m_sources;
    photo.Release();
    if (!ok && !IsNoIptcBlock(outcome.status)) {
        SetStatus(LoadFailedStatus(outcome, name) + where);
        return false;
    }
    // A file without an IPTC block loads as an empty record, ready to be
    // filled in and saved with a new block.
    m_iptc = loaded;
    m_shown = loaded;
    m_loadedPath = path;
    m_stamp = stamp;

    for (const auto& c : kListControls) {
        CListBox& box = this->*c.box;
        const CStringArray& list = m_iptc.*c.member;
        box.ResetContent();
        for (int i = 0; i < list.GetSize(); i++)
            box.AddString(list.GetAt(i));
    }
    m_strFilePath = path;
    UpdateData(FALSE);
    m_preview.ShowFile(path);

    const bool hasBlock = ok && outcome.status == IptcStatus::Loaded;
    std::string status = hasBlock               ? LoadedStatus(m_iptc, name)
                         : !HasAnyValue(m_iptc) ? "No IPTC data in " + name
                                                : LoadedStatus(m_iptc, name) + " (XMP; no IPTC block yet)";
    status += SourcesStatus(sources);
    SetStatus(status + where);
    return true;
}

void CMainDlg::OnShowMe()
{
    CString path;
    GetDlgItem(IDC_FILE_PATH)->GetWindowText(path);
    if (path.IsEmpty()) {
        SetStatus("Type the path of a JPEG file first.");
        return;
    }
    if (!KeepTypedWork())
        return;
    m_stepPath = CString();
    LoadFile(path);
}

void CMainDlg::OnSave()
{
    CString path;
    GetDlgItem(IDC_FILE_PATH)->GetWindowText(path);
    if (path.IsEmpty()) {
        SetStatus("Type the path of a JPEG file first.");
        return;
    }
    // Fields go into another photo only by choice.
    if (!m_loadedPath.IsEmpty() && !SameFile(path, m_loadedPath)) {
        const std::string question = "The fields come from " + DisplayName(m_loadedPath) +
                                     ". Write them into " + DisplayName(path) + "?";
        if (AskQuestion(this, question, {{"Write", IDOK}, {"Cancel", IDCANCEL}}, IDCANCEL) != IDOK) {
            SetStatus("Nothing saved: " + DisplayName(path) + " keeps its fields");
            return;
        }
    }
    SaveFields(path);
}

bool CMainDlg::SaveFields(const CString& path)
{
    const std::string name = DisplayName(path);
    const CString typedPath = m_strFilePath;
    UpdateData(TRUE);
    m_strFilePath = typedPath;

    // Date Created is stored as IIM has it, CCYYMMDD.
    std::string date;
    if (!NormalizeIimDate(m_iptc.m_strDateCreated.View(), date)) {
        SetStatus("Nothing saved: DateCreated \"" + m_iptc.m_strDateCreated.Str() + "\" is no date; " +
                  kDateForms);
        return false;
    }
    if (CString(date) != m_iptc.m_strDateCreated) {
        m_iptc.m_strDateCreated = date;
        SetDlgItemText(IDC_DATE_CREATED, date);
    }

    // Only the file the fields came from is checked for a change by
    // another program; a copy into another photo replaces what it holds.
    // Only the file the fields came from is checked for a change by
    // another program since the load; a copy into another photo replaces
    // what it holds. "Overwrite" saves all the same, "Reload" shows the
    // other program's version and drops what was typed (the user's choice).
    const bool own = !m_loadedPath.IsEmpty() && SameFile(path, m_loadedPath);
    const CFileStamp* loaded = own ? &m_stamp : nullptr;
    const auto overwrite = [&] {
        switch (AskQuestion(this,
                            name + " was changed by another program since it was loaded. Overwrite that "
                                   "change with these fields, or reload the photo?",
                            {{"Overwrite", IDYES}, {"Reload", IDNO}, {"Cancel", IDCANCEL}}, IDCANCEL)) {
        case IDYES: return true;
        case IDNO: LoadFile(path); return false;
        default: SetStatus("Nothing saved: " + name + " keeps the other program's change"); return false;
        }
    };
    IptcOutcome outcome;
    BOOL ok = m_iptc.SaveToFile(path, &outcome, FALSE, loaded);
    if (!ok && outcome.status == IptcStatus::FileChanged) {
        if (!overwrite())
            return false;
        loaded = nullptr;
        ok = m_iptc.SaveToFile(path, &outcome);
    }
    bool created = false;
    if (!ok && outcome.status == IptcStatus::NoBlockToReplace) {
        // A photo without IPTC data gets a new block, but only when asked.
        const CString question = name + " has no IPTC data yet. Add it?";
        if (MessageBox(question, CString(), MB_OKCANCEL | MB_ICONQUESTION, "Add") != IDOK) {
            SetStatus("Nothing saved: " + name + " still has no IPTC data");
            return false;
        }
        ok = m_iptc.SaveToFile(path, &outcome, TRUE, loaded);
        created = true;
    }
    if (!ok) {
        SetStatus(SaveFailedStatus(outcome, name));
        return false;
    }

    std::string text = "Saved " + name;
    if (created)
        text += " with new IPTC data";
    if (outcome.status == IptcStatus::SavedInPlace)
        text += " in place";
    else if (outcome.status == IptcStatus::SavedNotDurable)
        text += ", but the change may not yet be durable";
    // What the save had to leave as it was, e.g. an XMP packet that cannot
    // be read: other programs may still show the old values.
    for (const IptcStatus note : outcome.notes)
        text += std::string("; ") + StatusMessage(note);
    SetStatus(text + LengthWarnings(m_iptc));

    // The boxes now show what the file holds.
    m_shown = m_iptc;
    m_loadedPath = path;
    // The file is now the one saved: the next save starts from it.
    CFileStamp::OfPath(path, m_stamp);
    m_stationery = m_iptc;
    m_stationeryPath = path;
    m_haveStationery = true;
    return true;
}

void CMainDlg::OnDropFiles(HDROP hDropInfo)
{
    CString path;
    const bool dropped =
        DragQueryFile(hDropInfo, 0xFFFFFFFF, nullptr) > 0 && DragQueryFile(hDropInfo, 0, &path) > 0;
    DragFinish(hDropInfo);
    if (!dropped || !KeepTypedWork())
        return;
    SetDlgItemText(IDC_FILE_PATH, path);
    m_stepPath = CString();
    LoadFile(path);
}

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
    // From the file the last step went to, so that one that cannot be read
    // is stepped over, not met again.
    const CString from = !m_stepPath.IsEmpty() ? m_stepPath : m_loadedPath;
    if (from.IsEmpty()) {
        SetStatus("Load a photo first: Ctrl+Page Down and Ctrl+Page Up step through its folder.");
        return;
    }
    const std::vector<CString> listing = ListJpegFiles(FolderOf(from));
    bool found = false;
    const std::size_t at = FolderPosition(listing, from, &found);
    std::size_t to = 0;
    if (direction > 0 && (found ? at + 1 : at) < listing.size()) {
        to = found ? at + 1 : at;
    } else if (direction < 0 && at > 0) {
        to = at - 1;
    } else {
        SetStatus(DisplayName(from) + (direction > 0 ? " is the last" : " is the first") +
                  " JPEG in its folder" +
                  (listing.empty() ? std::string() : " (" + Count(listing.size(), "photo", "photos") + ")"));
        return;
    }
    if (!KeepTypedWork())
        return;
    m_stepPath = listing[to];
    SetDlgItemText(IDC_FILE_PATH, listing[to]);
    LoadFile(listing[to], " (" + std::to_string(to + 1) + " of " + std::to_string(listing.size()) + ")");
}

void CMainDlg::OnPasteStationery()
{
    if (!m_haveStationery) {
        SetStatus("Nothing to paste yet: Ctrl+Shift+V fills the empty boxes from the last photo saved here.");
        return;
    }
    // Into the boxes only; the record takes them on "Save".
    std::size_t filled = 0;
    for (const auto& c : kFieldControls) {
        CString value;
        GetDlgItem(c.id)->GetWindowText(value);
        const CString& given = m_stationery.*c.member;
        if (value.IsEmpty() && !given.IsEmpty()) {
            SetDlgItemText(c.id, given);
            ++filled;
        }
    }
    std::vector<std::string> parts = {Count(filled, "box", "boxes")};
    for (const auto& c : kListControls) {
        CStringArray& list = m_iptc.*c.member;
        std::size_t n = 0;
        for (const CString& item : m_stationery.*c.member)
            if (!Contains(list, item)) {
                list.Add(item);
                (this->*c.box).AddString(item);
                ++n;
            }
        if (n > 0)
            parts.push_back(Count(n, c.item, c.items));
    }
    std::string what = parts.front();
    for (std::size_t i = 1; i < parts.size(); ++i)
        what += (i + 1 == parts.size() ? " and " : ", ") + parts[i];
    SetStatus("Filled " + what + " from " + DisplayName(m_stationeryPath) + "; \"Save\" writes them");
}

void CMainDlg::AddListItem(const ListControl& c)
{
    CString item;
    if (!InputBox(this, std::string("Add ") + c.item, std::string("New ") + c.item + ":", item) ||
        item.IsEmpty())
        return;
    CStringArray& list = m_iptc.*c.member;
    CListBox& box = this->*c.box;
    if (Contains(list, item)) {
        SetStatus("\"" + item.Str() + "\" is already a " + c.item);
        return;
    }
    list.Add(item);
    const int at = box.AddString(item);
    box.SetSel(-1, FALSE);
    box.SetSel(at, TRUE);
    SetStatus("Added the " + std::string(c.item) + " \"" + item.Str() + "\"; \"Save\" writes it");
}

void CMainDlg::EditListItem(const ListControl& c)
{
    CListBox& box = this->*c.box;
    const std::vector<int> selected = Selection(box);
    if (selected.empty()) {
        SetStatus(std::string("Select a ") + c.item + " to edit.");
        return;
    }
    CStringArray& list = m_iptc.*c.member;
    const int entry = selected.front();
    const int index = RecordIndex(box, list, entry);
    if (index < 0)
        return;
    CString item = list[index];
    const CString before = item;
    if (!InputBox(this, std::string("Edit ") + c.item, std::string(c.title) + ":", item) || item == before)
        return;
    if (item.IsEmpty()) {
        SetStatus(std::string("A ") + c.item + " cannot be empty; Delete removes it.");
        return;
    }
    if (Contains(list, item)) {
        SetStatus("\"" + item.Str() + "\" is already a " + c.item);
        return;
    }
    list[index] = item; // in its place: the record keeps the file's order
    box.DeleteString(entry);
    const int at = box.AddString(item);
    box.SetSel(-1, FALSE);
    box.SetSel(at, TRUE);
    SetStatus("Changed the " + std::string(c.item) + " \"" + before.Str() + "\" to \"" + item.Str() +
              "\"; \"Save\" writes it");
}

void CMainDlg::RemoveListItems(const ListControl& c)
{
    CListBox& box = this->*c.box;
    const std::vector<int> selected = Selection(box);
    if (selected.empty()) {
        SetStatus(std::string("Select the ") + c.items + " to remove.");
        return;
    }
    CStringArray& list = m_iptc.*c.member;
    // From the last, so that the entries before keep their places.
    for (auto it = selected.rbegin(); it != selected.rend(); ++it) {
        const int index = RecordIndex(box, list, *it);
        if (index >= 0)
            list.RemoveAt(index);
        box.DeleteString(*it);
    }
    SetStatus("Removed " + Count(selected.size(), c.item, c.items) + "; \"Save\" writes the list");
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

void CMainDlg::EditInLargerBox(int id)
{
    for (const auto& c : kFieldControls) {
        if (c.id != id)
            continue;
        const IptcTextField& field = FieldOf(c.member);
        CWnd* edit = GetDlgItem(id);
        CString text;
        edit->GetWindowText(text);
        const CString before = text;
        if (EditLongText(this, field.label, text, field.maxBytes) && text != before)
            edit->SetWindowText(text);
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
