// SPDX-License-Identifier: MIT
// Windows, the data exchange between a dialog's controls and its members,
// list boxes and painting. A CWnd is attached to one widget of the toolkit
// through its handle; the toolkit itself stays inside the layer.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "byte_string.h"
#include "message_map.h"
#include "ui_types.h"

class CDataExchange;

class CWnd : public CCmdTarget {
public:
    CWnd();
    ~CWnd() override;

    HWND m_hWnd = nullptr;
    HWND GetSafeHwnd() const { return m_hWnd; }

    // Runs the message through this window's map and, when no entry takes
    // it, through the default handling of the window's kind.
    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);

    // TRUE: controls to members; FALSE: members to controls.
    BOOL UpdateData(BOOL bSaveAndValidate = TRUE);

    HICON SetIcon(HICON hIcon, BOOL bBigIcon);
    BOOL IsIconic() const;
    void GetClientRect(LPRECT lpRect) const;

    // The child with the control id, or null. The object is owned by this
    // window and lives as long as its window does.
    CWnd* GetDlgItem(int nID);
    void SetDlgItemText(int nID, const CString& text);

    // Window texts are byte strings. Bytes that are valid UTF-8 show as that
    // text, other bytes as Windows-1252; a text the user did not change
    // gives back exactly the bytes it was set from, a changed one is UTF-8.
    void SetWindowText(const CString& text);
    void GetWindowText(CString& text) const;
    // Replaces an edit box's whole text as the user's own edit would:
    // Ctrl+Z in the box brings back what it held.
    void ReplaceWindowText(const CString& text, bool cursorAtEnd = false);
    // What an edit box offers to complete as the user types.
    void SetCompletionWords(const std::vector<CString>& words);

    // A modal message box over this window; gives IDOK or IDCANCEL. With
    // MB_OKCANCEL, okText names the OK button where "OK" would not say what
    // it does.
    int MessageBox(const CString& text, const CString& caption = CString(), UINT nType = MB_OK,
                   const CString& okText = CString());

    void DragAcceptFiles(BOOL bAccept = TRUE);

    // Makes this window's top-level window the active one again, its focus
    // where it was (after a question over another window).
    void SetActiveWindow();

    // The layer's own: the window's handle changes owner when it is
    // created or destroyed.
    void Attach(HWND hWnd) { m_hWnd = hWnd; }
    HWND Detach();

protected:
    virtual void DoDataExchange(CDataExchange* pDX);
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);

    // The default handling of the message now being handled.
    LRESULT Default();
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);

    DECLARE_MESSAGE_MAP()

private:
    struct CurrentMessage {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
    };
    std::vector<CurrentMessage> m_current;
    std::map<int, std::unique_ptr<CWnd>> m_children;

    friend class CDialog;
};

class CDataExchange {
public:
    CDataExchange(CWnd* pDlgWnd, BOOL bSaveAndValidate)
        : m_bSaveAndValidate(bSaveAndValidate), m_pDlgWnd(pDlgWnd)
    {
    }
    BOOL m_bSaveAndValidate;
    CWnd* m_pDlgWnd;
};

// Moves the control's whole text to or from the string.
void DDX_Text(CDataExchange* pDX, int nIDC, CString& value);
// Attaches the member to the control on the first exchange.
void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl);

class CListBox : public CWnd {
public:
    // Adds at the sorted place when the list box sorts (LBS_SORT), else at
    // the end; gives the entry's index.
    int AddString(const CString& item);
    int DeleteString(int nIndex); // gives the entries left, or LB_ERR
    void ResetContent();
    int GetCount() const;
    // The entry's bytes as they were added; gives their length, or LB_ERR.
    int GetText(int nIndex, CString& item) const;
    // Selects (or with FALSE clears) the entry; index -1 means every entry.
    int SetSel(int nIndex, BOOL bSelect = TRUE);
    int GetSelCount() const;
    // The indexes of the selected entries, in order; gives how many.
    int GetSelItems(int nMaxItems, int* rgIndex) const;
};

// A drop-down list: the entries in the order added, one of them selected.
class CComboBox : public CWnd {
public:
    int AddString(const CString& item); // gives the entry's index
    void ResetContent();
    int GetCount() const;
    int GetCurSel() const; // CB_ERR when none is selected
    int SetCurSel(int nIndex);
};

class CDC {
public:
    CDC() = default;
    CDC(const CDC&) = delete;
    CDC& operator=(const CDC&) = delete;
    virtual ~CDC() = default;

    HDC m_hDC = nullptr;
    HDC GetSafeHdc() const { return m_hDC; }
    BOOL DrawIcon(int x, int y, HICON hIcon);
};

// Painting a window: inside the window's paint event it paints the window;
// sent at any other time it paints a scratch surface that nobody sees.
class CPaintDC : public CDC {
public:
    explicit CPaintDC(CWnd* pWnd);
    ~CPaintDC() override;

private:
    struct Surface;
    std::unique_ptr<Surface> m_surface;
};

int GetSystemMetrics(int nIndex);

// Dropped files: with iFile 0xFFFFFFFF the count, else the path of file
// iFile into *pFile and its length.
UINT DragQueryFile(HDROP hDrop, UINT iFile, CString* pFile);
void DragFinish(HDROP hDrop);

// Completes what is typed in an edit box (SHACF_FILESYSTEM: paths).
void SHAutoComplete(HWND hwndEdit, DWORD dwFlags);
