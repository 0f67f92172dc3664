#include "main_app.h"

#include "main_dlg.h"

BEGIN_MESSAGE_MAP(CMainApp, CWinApp)
ON_COMMAND(ID_HELP, &CWinApp::OnHelp)
END_MESSAGE_MAP()

CMainApp::CMainApp() : CWinApp(nullptr) {}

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
