#include "main_app.h"

#include "main_dlg.h"
#include "version.h"

BEGIN_MESSAGE_MAP(CMainApp, CWinApp)
ON_COMMAND(ID_HELP, &CWinApp::OnHelp)
END_MESSAGE_MAP()

CMainApp::CMainApp() : CWinApp(nullptr)
{
    m_pszProductName = norvane::about::kProductName;
    m_pszVersion = NORVANE_VERSION_STRING;
    m_aboutLines = {norvane::about::kDescription, norvane::about::kCopyright};
    m_resources = {&FindDialogResource, &FindIconResource};
}

CMainApp::~CMainApp() = default;

CMainApp theApp;

BOOL CMainApp::InitInstance()
{
    CMainDlg dlg(nullptr);
    m_pMainWnd = &dlg;
    dlg.DoModal();

    // The dialog has closed; returning FALSE ends the program without a
    // message loop of its own.
    return FALSE;
}
