// SPDX-License-Identifier: MIT
// CMainApp: the application object. Its InitInstance runs the main dialog
// modally, with the photo the command line names, and returns FALSE, so
// the program ends when the dialog closes.
#pragma once

#include "ui.h"

class CMainApp : public CWinApp {
public:
    CMainApp();
    ~CMainApp() override;

    BOOL InitApplication() override;
    BOOL InitInstance() override;
    int ExitInstance() override;

    // The process's exit status: 1 when help could not be printed, 2 for
    // arguments that make no sense.
    int m_nExitCode = 0;

    DECLARE_MESSAGE_MAP()
};

extern CMainApp theApp;
