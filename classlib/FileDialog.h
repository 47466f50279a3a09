// CFileDialog: the system's open and save dialogs with the class library's '|'-separated filters.
#pragma once

#include "classlib/Wnd.h"

#include <commdlg.h>

class CFileDialog : public CObject
{
    DECLARE_DYNAMIC(CFileDialog)
public:
    // filter: "Name|*.ext|Name|*.a;*.b||" pairs; the file name may be a pattern ("*.ini") or a name.
    explicit CFileDialog(BOOL openFileDialog, LPCWSTR defaultExtension = nullptr, LPCWSTR fileName = nullptr,
                         DWORD flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, LPCWSTR filter = nullptr,
                         CWnd* parent = nullptr, DWORD size = 0, BOOL vistaStyle = TRUE);
    CFileDialog(const CFileDialog&) = delete;
    CFileDialog& operator=(const CFileDialog&) = delete;

    // IDOK with a file chosen, IDCANCEL otherwise. m_ofn may be adjusted first (lpstrInitialDir, lpstrTitle).
    virtual INT_PTR DoModal();
    CString GetPathName() const { return CString(m_fileName); }
    CString GetFileName() const;
    CString GetFileExt() const;
    CString GetFileTitle() const;
    CString GetFolderPath() const;

    OPENFILENAMEW m_ofn = {};

private:
    BOOL m_bOpenFileDialog;
    CString m_filter;  // with '\0' separators
    CString m_defaultExtension;
    WCHAR m_fileName[MAX_PATH * 4] = {};
    WCHAR m_fileTitle[MAX_PATH] = {};
};
