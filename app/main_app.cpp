// SPDX-License-Identifier: MIT
#include "main_app.h"

#include <cstdio>
#include <string>

#include "command_line.h"
#include "main_dlg.h"
#include "status_texts.h"
#include "version.h"

namespace {

// Writes the text to the stream; false when it could not be written whole.
bool Print(std::FILE* stream, const std::string& text)
{
    return std::fwrite(text.data(), 1, text.size(), stream) == text.size() && std::fflush(stream) == 0;
}

} // namespace

BEGIN_MESSAGE_MAP(CMainApp, CWinApp)
ON_COMMAND(ID_HELP, &CWinApp::OnHelp)
END_MESSAGE_MAP()

CMainApp::CMainApp() : CWinApp(nullptr)
{
    m_pszProductName = norvane::about::kProductName;
    m_pszVersion = NORVANE_VERSION_STRING;
    // F1 shows the keys with the name and version.
    m_aboutLines = {norvane::about::kDescription, status_text::kKeys, norvane::about::kCopyright};
    m_resources = {&FindDialogResource, &FindIconResource};
}

CMainApp::~CMainApp() = default;

CMainApp theApp;

BOOL CMainApp::InitApplication()
{
    // Help and version before the toolkit starts, so that they need no
    // display; the toolkit's own options are not known here yet and are
    // looked at once it has taken them.
    const WindowCommandLine line = ParseWindowCommandLine(m_arguments);
    if (line.action != WindowCommandLine::Action::Help && line.action != WindowCommandLine::Action::Version)
        return TRUE;
    const std::string text =
        line.action == WindowCommandLine::Action::Help ? WindowHelpText() : WindowVersionText();
    if (!Print(stdout, text)) {
        Print(stderr, "norvane: cannot write to standard output\n");
        m_nExitCode = 1;
    }
    return FALSE;
}

BOOL CMainApp::InitInstance()
{
    const WindowCommandLine line = ParseWindowCommandLine(m_arguments);
    if (line.action == WindowCommandLine::Action::Error) {
        Print(stderr, "norvane: " + line.message + "\nTry 'norvane --help'.\n");
        m_nExitCode = 2;
        return FALSE;
    }

    CMainDlg dlg(nullptr);
    dlg.m_strOpenAtStart = line.file;
    m_pMainWnd = &dlg;
    dlg.DoModal();

    // The dialog has closed; returning FALSE ends the program without a
    // message loop of its own.
    return FALSE;
}

int CMainApp::ExitInstance()
{
    return m_nExitCode;
}
