// CIniFile: thin wrapper over the private-profile functions; no cache of its own.
#include "public/IniFile.h"

namespace {

const DWORD kValueChars = 4096;
const DWORD kNameListChars = 16384;

// The all-null call makes the system write its cached profile data to disk. Its result says
// nothing about the write before it (it reports failure even after a good write), so it is ignored.
void FlushProfileCache()
{
    WritePrivateProfileStringW(NULL, NULL, NULL, NULL);
}

void FlushStructCache()
{
    WritePrivateProfileStructW(NULL, NULL, NULL, 0, NULL);
}

}  // namespace

CIniFile::CIniFile(CString path) : m_strFileName(path) {}

void CIniFile::SetFileName(CString path)
{
    m_strFileName = path;
}

CString CIniFile::GetString(CString section, CString key, CString def)
{
    WCHAR buffer[kValueChars];
    GetPrivateProfileStringW(section, key, def, buffer, kValueChars, m_strFileName);
    return CString(buffer);
}

UINT CIniFile::GetInt(CString section, CString key, int def)
{
    return GetPrivateProfileIntW(section, key, def, m_strFileName);
}

BOOL CIniFile::GetStruct(CString section, CString key, LPVOID block, UINT size)
{
    if (!block || size == 0)
        return FALSE;
    // A stored structure is two hex digits a byte plus a two-digit checksum. Wine's reader accepts a
    // stored value of another size, so the length is checked here as Windows does.
    CString raw = GetString(section, key, CString());
    if (static_cast<UINT>(raw.GetLength()) != size * 2 + 2)
        return FALSE;
    std::string temp(size, '\0');
    if (!GetPrivateProfileStructW(section, key, &temp[0], size, m_strFileName))
        return FALSE;
    memcpy(block, temp.data(), size);
    return TRUE;
}

BOOL CIniFile::WriteString(CString section, CString key, CString value)
{
    BOOL written = WritePrivateProfileStringW(section, key, value, m_strFileName);
    FlushProfileCache();
    return written;
}

BOOL CIniFile::WriteInt(CString section, CString key, int value)
{
    WCHAR text[256];
    swprintf(text, 256, L"%d", value);
    BOOL written = WritePrivateProfileStringW(section, key, text, m_strFileName);
    FlushProfileCache();
    return written;
}

BOOL CIniFile::WriteStruct(CString section, CString key, LPVOID block, UINT size)
{
    BOOL written = WritePrivateProfileStructW(section, key, block, size, m_strFileName);
    FlushStructCache();
    return written;
}

BOOL CIniFile::GetSectionNames(CStringArray& names)
{
    return GetNameList(NULL, names);
}

BOOL CIniFile::GetKeyNames(CString section, CStringArray& names)
{
    return GetNameList(section, names);
}

// Section names when section is NULL, else the key names of that section. A list longer than
// the buffer comes back cut by the system.
BOOL CIniFile::GetNameList(LPCWSTR section, CStringArray& names)
{
    names.RemoveAll();
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, (kNameListChars + 1) * sizeof(WCHAR));
    if (!memory)
        return FALSE;
    LPWSTR list = static_cast<LPWSTR>(GlobalLock(memory));
    if (list) {
        if (section)
            GetPrivateProfileStringW(section, NULL, L"", list, kNameListChars, m_strFileName);
        else
            GetPrivateProfileSectionNamesW(list, kNameListChars, m_strFileName);
        for (LPCWSTR name = list; *name; name += wcslen(name) + 1)
            names.Add(CString(name));
        GlobalUnlock(memory);
    }
    GlobalFree(memory);
    return names.GetSize() > 0;
}

BOOL CIniFile::IsFileMissing()
{
    HANDLE file = CreateFileW(m_strFileName, GENERIC_READ, 0, NULL, OPEN_EXISTING, FILE_ATTRIBUTE_READONLY, NULL);
    if (file == INVALID_HANDLE_VALUE)
        return TRUE;
    CloseHandle(file);
    return FALSE;
}
