#include "main_dlg.h"

#include <cstring>
#include <string>

#include "iptc_fields.h"
#include "iptc_status.h"

namespace {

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
    m_strFilePath = "";
    m_strByline = "";
    m_strBylineTitle = "";
    m_strCaption = "";
    m_strCaptionWriter = "";
    m_strCity = "";
    m_strCountry = "";
    m_strCredits = "";
    m_strDateCreated = "";
    m_strHeadline = "";
    m_strObjectName = "";
    m_strOrigTR = "";
    m_strSpecialInstructions = "";
    m_strState = "";
    m_strCategory = "";
    m_strCopyright = "";
    m_strSource = "";
    m_hIcon = AfxGetApp()->LoadIcon(IDI_MAIN);
}

CMainDlg::~CMainDlg() = default;

void CMainDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_KEYWORDS, m_lbKeywords);
    DDX_Control(pDX, IDC_SUPPLEMENTAL_CATEGORIES, m_lbSupplementalCategories);
    DDX_Text(pDX, IDC_FILE_PATH, m_strFilePath);
    DDX_Text(pDX, IDC_BYLINE, m_strByline);
    DDX_Text(pDX, IDC_BYLINE_TITLE, m_strBylineTitle);
    DDX_Text(pDX, IDC_CAPTION, m_strCaption);
    DDX_Text(pDX, IDC_CAPTION_WRITER, m_strCaptionWriter);
    DDX_Text(pDX, IDC_CITY, m_strCity);
    DDX_Text(pDX, IDC_COUNTRY, m_strCountry);
    DDX_Text(pDX, IDC_CREDITS, m_strCredits);
    DDX_Text(pDX, IDC_DATE_CREATED, m_strDateCreated);
    DDX_Text(pDX, IDC_HEADLINE, m_strHeadline);
    DDX_Text(pDX, IDC_OBJECT_NAME, m_strObjectName);
    DDX_Text(pDX, IDC_ORIG_TR, m_strOrigTR);
    DDX_Text(pDX, IDC_SPECIAL_INSTRUCTIONS, m_strSpecialInstructions);
    DDX_Text(pDX, IDC_STATE, m_strState);
    DDX_Text(pDX, IDC_CATEGORY, m_strCategory);
    DDX_Text(pDX, IDC_COPYRIGHT, m_strCopyright);
    DDX_Text(pDX, IDC_SOURCE, m_strSource);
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

        // Centre the icon in the client area.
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
    UpdateData(TRUE);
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

    CopyRecordToFields();

    m_lbSupplementalCategories.ResetContent();
    for (int i = 0; i < m_iptc.m_saSupplementalCategories.GetSize(); i++)
        m_lbSupplementalCategories.AddString(m_iptc.m_saSupplementalCategories.GetAt(i));

    m_lbKeywords.ResetContent();
    for (int i = 0; i < m_iptc.m_saKeywords.GetSize(); i++)
        m_lbKeywords.AddString(m_iptc.m_saKeywords.GetAt(i));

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

    CopyFieldsToRecord();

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
    } else
        SetStatus(
            "Cannot save " + name + ": " +
            (outcome.status == IptcStatus::ReadOnly ? StatusMessage(outcome.status) : outcome.Message()));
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

void CMainDlg::CopyRecordToFields()
{
    m_strByline = m_iptc.m_strByline;
    m_strBylineTitle = m_iptc.m_strBylineTitle;
    m_strCaption = m_iptc.m_strCaption;
    m_strCaptionWriter = m_iptc.m_strCaptionWriter;
    m_strCity = m_iptc.m_strCity;
    m_strCountry = m_iptc.m_strCountry;
    m_strCredits = m_iptc.m_strCredits;
    m_strDateCreated = m_iptc.m_strDateCreated;
    m_strHeadline = m_iptc.m_strHeadline;
    m_strObjectName = m_iptc.m_strObjectName;
    m_strOrigTR = m_iptc.m_strOrigTR;
    m_strSpecialInstructions = m_iptc.m_strSpecialInstructions;
    m_strState = m_iptc.m_strState;
    m_strCategory = m_iptc.m_strCategory;
    m_strCopyright = m_iptc.m_strCopyright;
    m_strSource = m_iptc.m_strSource;
}

void CMainDlg::CopyFieldsToRecord()
{
    m_iptc.m_strByline = m_strByline;
    m_iptc.m_strBylineTitle = m_strBylineTitle;
    m_iptc.m_strCaption = m_strCaption;
    m_iptc.m_strCaptionWriter = m_strCaptionWriter;
    m_iptc.m_strCity = m_strCity;
    m_iptc.m_strCountry = m_strCountry;
    m_iptc.m_strCredits = m_strCredits;
    m_iptc.m_strDateCreated = m_strDateCreated;
    m_iptc.m_strHeadline = m_strHeadline;
    m_iptc.m_strObjectName = m_strObjectName;
    m_iptc.m_strOrigTR = m_strOrigTR;
    m_iptc.m_strSpecialInstructions = m_strSpecialInstructions;
    m_iptc.m_strState = m_strState;
    m_iptc.m_strCategory = m_strCategory;
    m_iptc.m_strCopyright = m_strCopyright;
    m_iptc.m_strSource = m_strSource;
}

void CMainDlg::SetStatus(const CString& text)
{
    SetDlgItemText(IDC_STATUS, text);
}
