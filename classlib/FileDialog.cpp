// CFileDialog over GetOpenFileNameW and GetSaveFileNameW.
#include "classlib/FileDialog.h"

IMPLEMENT_DYNAMIC(CFileDialog, CObject)

CFileDialog::CFileDialog(BOOL openFileDialog, LPCWSTR defaultExtension, LPCWSTR fileName, DWORD flags, LPCWSTR filter,
                         CWnd* parent, DWORD, BOOL)
    : m_bOpenFileDialog(openFileDialog), m_filter(filter), m_defaultExtension(defaultExtension)
{
    // The system wants pairs separated by '\0' and a second '\0' at the end; a trailing "||" gives exactly that.
    for (int i = 0; i < m_filter.GetLength(); ++i) {
        if (m_filter[i] == L'|')
            m_filter.SetAt(i, L'\0');
    }
    m_filter += L'\0';
    if (fileName)
        lstrcpynW(m_fileName, fileName, MAX_PATH * 4);
    m_ofn.lStructSize = sizeof(m_ofn);
    m_ofn.hwndOwner = CWnd::HandleOf(parent);
    m_ofn.lpstrFilter = filter ? m_filter.GetString() : nullptr;
    m_ofn.lpstrFile = m_fileName;
    m_ofn.nMaxFile = MAX_PATH * 4;
    m_ofn.lpstrFileTitle = m_fileTitle;
    m_ofn.nMaxFileTitle = MAX_PATH;
    // The system takes the extension without its dot.
    m_ofn.lpstrDefExt = m_defaultExtension.IsEmpty()
        ? nullptr
        : m_defaultExtension.GetString() + (m_defaultExtension[0] == L'.' ? 1 : 0);
    m_ofn.Flags = flags | OFN_EXPLORER | OFN_ENABLESIZING;
}

INT_PTR CFileDialog::DoModal()
{
    BOOL chosen = m_bOpenFileDialog ? ::GetOpenFileNameW(&m_ofn) : ::GetSaveFileNameW(&m_ofn);
    return chosen ? IDOK : IDCANCEL;
}

CString CFileDialog::GetFileName() const
{
    CString path(m_fileName);
    return path.Mid(path.ReverseFind(L'\\') + 1);
}

CString CFileDialog::GetFileExt() const
{
    CString name = GetFileName();
    int dot = name.ReverseFind(L'.');
    return dot < 0 ? CString() : name.Mid(dot + 1);
}

CString CFileDialog::GetFileTitle() const
{
    CString name = GetFileName();
    int dot = name.ReverseFind(L'.');
    return dot < 0 ? name : name.Left(dot);
}

CString CFileDialog::GetFolderPath() const
{
    CString path(m_fileName);
    return path.Left(path.ReverseFind(L'\\'));
}
