#include "main_dlg.h"

#include <array>
#include <cstddef>
#include <cstring>
#include <string>

#include "iptc_fields.h"
#include "iptc_status.h"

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

// The list box of each list of the record.
struct ListControl {
    int id;
    CListBox CMainDlg::*box;
    CStringArray CIptcData::*member;
};
constexpr ListControl kListControls[] = {
    {IDC_KEYWORDS, &CMainDlg::m_lbKeywords, &CIptcData::m_saKeywords},
    {IDC_SUPPLEMENTAL_CATEGORIES, &CMainDlg::m_lbSupplementalCategories,
     &CIptcData::m_saSupplementalCategories},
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

// The file's name as the status line shows it: the last part of the path.
std::string DisplayName(const CString& path)
{
    const std::string& s = path.Str();
    const auto slash = s.find_last_of('/');
    return slash == std::string::npos ? s : s.substr(slash + 1);
}

std::string Count(int n, const char* one, const char* many)
{
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

std::string LoadedStatus(const CIptcData& record, const std::string& name)
{
    int fields = 0;
    for (const auto& f : kTextFields)
        fields += (record.*f.member).IsEmpty() ? 0 : 1;
    std::string text = "Loaded " + Count(fields, "field", "fields");
    const int categories = record.m_saSupplementalCategories.GetSize();
    if (categories > 0)
        text += ", " + Count(categories, "supplemental category", "supplemental categories");
    return text + " and " + Count(record.m_saKeywords.GetSize(), "keyword", "keywords") + " from " + name;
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

} // namespace

BEGIN_MESSAGE_MAP(CMainDlg, CDialog)
ON_WM_PAINT()
ON_WM_QUERYDRAGICON()
ON_BN_CLICKED(IDC_SHOW_ME, &CMainDlg::OnShowMe)
ON_BN_CLICKED(IDC_SAVE, &CMainDlg::OnSave)
ON_WM_DROPFILES()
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
    DDX_Text(pDX, IDC_FILE_PATH, m_strFilePath);
    for (const auto& c : kFieldControls)
        DDX_Text(pDX, c.id, m_iptc.*c.member);
}

BOOL CMainDlg::OnInitDialog()
{
    CDialog::OnInitDialog();

    SetIcon(m_hIcon, TRUE);
    SetIcon(m_hIcon, FALSE);

    // A JPEG file dropped on the window is shown at once, and the path box
    // completes paths as they are typed.
    DragAcceptFiles(TRUE);
    SHAutoComplete(GetDlgItem(IDC_FILE_PATH)->GetSafeHwnd(),
                   SHACF_FILESYSTEM | SHACF_AUTOAPPEND_FORCE_ON | SHACF_AUTOSUGGEST_FORCE_OFF);
    SetStatus("Type the path of a JPEG file and press \"Show Me!\".");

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

void CMainDlg::OnShowMe()
{
    // Only the path is read: the edit boxes reach the record on "Save", so
    // that a failed load leaves the record as it was.
    GetDlgItem(IDC_FILE_PATH)->GetWindowText(m_strFilePath);
    const std::string name = DisplayName(m_strFilePath);
    if (m_strFilePath.IsEmpty()) {
        SetStatus("Type the path of a JPEG file first.");
        return;
    }

    // The file goes into a fresh record, which replaces the dialog's only
    // when the load succeeds: a failed load leaves the dialog, and what the
    // user typed into it, as it was.
    CIptcData loaded;
    IptcOutcome outcome;
    CFileStamp stamp;
    const BOOL ok = loaded.LoadFromFile(m_strFilePath, &outcome, &stamp);
    if (!ok && !IsNoIptcBlock(outcome.status)) {
        SetStatus(LoadFailedStatus(outcome, name));
        return;
    }
    m_strLoadedPath = m_strFilePath;
    m_loadedStamp = stamp;
    // A file without an IPTC block loads as an empty record, ready to be
    // filled in and saved with a new block.
    m_iptc = loaded;

    for (const auto& c : kListControls) {
        CListBox& box = this->*c.box;
        const CStringArray& list = m_iptc.*c.member;
        box.ResetContent();
        for (int i = 0; i < list.GetSize(); i++)
            box.AddString(list.GetAt(i));
    }

    UpdateData(FALSE);

    SetStatus(ok && outcome.status == IptcStatus::Loaded ? LoadedStatus(m_iptc, name)
                                                         : "No IPTC data in " + name);
}

void CMainDlg::OnSave()
{
    UpdateData(TRUE);
    const std::string name = DisplayName(m_strFilePath);
    if (m_strFilePath.IsEmpty()) {
        SetStatus("Type the path of a JPEG file first.");
        return;
    }

    IptcOutcome outcome;
    const CFileStamp* loaded = m_strFilePath == m_strLoadedPath ? &m_loadedStamp : nullptr;
    BOOL ok = m_iptc.SaveToFile(m_strFilePath, &outcome, FALSE, loaded);
    bool created = false;
    if (!ok && outcome.status == IptcStatus::NoBlockToReplace) {
        // A photo without IPTC data gets a new block, but only when asked.
        const CString question = name + " has no IPTC data yet. Add it?";
        if (MessageBox(question, CString(), MB_OKCANCEL | MB_ICONQUESTION, "Add") != IDOK) {
            SetStatus("Nothing saved: " + name + " still has no IPTC data");
            return;
        }
        ok = m_iptc.SaveToFile(m_strFilePath, &outcome, TRUE, loaded);
        created = true;
    }

    if (ok) {
        // The file is now the one saved: the next save starts from it.
        m_strLoadedPath = m_strFilePath;
        CFileStamp::OfPath(m_strFilePath, m_loadedStamp);
        std::string saved = created ? "Saved " + name + " with new IPTC data" : "Saved " + name;
        if (outcome.status == IptcStatus::SavedInPlace)
            saved += " in place";
        else if (outcome.status == IptcStatus::SavedNotDurable)
            saved += ", but the change may not yet be durable";
        SetStatus(saved);
    } else {
        SetStatus(SaveFailedStatus(outcome, name));
    }
}

void CMainDlg::OnDropFiles(HDROP hDropInfo)
{
    CString path;
    const bool dropped =
        DragQueryFile(hDropInfo, 0xFFFFFFFF, nullptr) > 0 && DragQueryFile(hDropInfo, 0, &path) > 0;
    DragFinish(hDropInfo);
    if (!dropped)
        return;
    SetDlgItemText(IDC_FILE_PATH, path);
    OnShowMe();
}

void CMainDlg::SetStatus(const CString& text)
{
    SetDlgItemText(IDC_STATUS, text);
}
