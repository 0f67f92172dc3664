// SPDX-License-Identifier: MIT
// The application object: the program's entry finds the one object of a
// class derived from CWinApp, calls its InitInstance once and ends when
// it returns FALSE.
#pragma once

#include <string>
#include <vector>

#include "byte_string.h"
#include "message_map.h"
#include "resources.h"
#include "ui_types.h"

class CWnd;

class CWinApp : public CCmdTarget {
public:
    // A null name takes the program's file name.
    explicit CWinApp(const char* pszAppName = nullptr);
    ~CWinApp() override;

    // Before the toolkit starts (no window can be shown yet, and none is
    // needed): FALSE ends the program with ExitInstance's code, so that
    // `--help` works without a display.
    virtual BOOL InitApplication();
    virtual BOOL InitInstance();
    // The message loop, entered only when InitInstance returns TRUE.
    virtual int Run();
    virtual int ExitInstance();

    HICON LoadIcon(UINT nIDResource) const;

    // What the program remembers between runs (a file chosen once, the
    // recent templates), by section and key, in the user's settings.
    CString GetProfileString(const char* section, const char* key, const CString& fallback = CString()) const;
    void WriteProfileString(const char* section, const char* key, const CString& value);
    // The three-dimensional look is the toolkit's own; nothing to ask for.
    BOOL Enable3dControls() { return TRUE; }

    // Help: the product's name and version as the heading, then the
    // application's lines below it, each a paragraph of its own.
    void OnHelp();

    CWnd* m_pMainWnd = nullptr;
    // The command line after the program's name; by InitInstance, without
    // the toolkit's own options (-platform, -style, ...).
    std::vector<std::string> m_arguments;
    const char* m_pszAppName;
    // What Help and the toolkit show of the program; the application sets
    // them before the entry runs it. An empty version leaves it unset.
    const char* m_pszProductName = "";
    const char* m_pszVersion = "";
    std::vector<const char*> m_aboutLines;
    // Where the dialog templates and icons come from.
    ResourceLookup m_resources;

    DECLARE_MESSAGE_MAP()
};

CWinApp* AfxGetApp();

// The program's entry: makes the toolkit's application object, then runs
// the application object as above.
int AfxWinMain(int argc, char** argv);
