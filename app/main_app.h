// CMainApp: the application object. Its InitInstance runs the main dialog
// modally and returns FALSE, so the program ends when the dialog closes.
#pragma once

#include "ui.h"

class CMainApp : public CWinApp {
public:
    CMainApp();
    ~CMainApp() override;

    BOOL InitInstance() override;

    DECLARE_MESSAGE_MAP()
};

extern CMainApp theApp;
