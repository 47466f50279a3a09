// Creating the store's files and opening them for the store routines.
#include "public/StoreFile.h"

#include "public/FileName.h"

namespace {

const BYTE kUtf16Mark[] = {0xFF, 0xFE};

bool StartsWithUtf16Mark(LPCWSTR path)
{
    HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, NULL,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    BYTE start[2] = {};
    DWORD read = 0;
    const BOOL ok = ReadFile(file, start, sizeof(start), &read, NULL);
    CloseHandle(file);
    return ok && read == sizeof(start) && start[0] == kUtf16Mark[0] && start[1] == kUtf16Mark[1];
}

// Whether the ANSI code page has every character of text as itself (no best-fit substitutes, no
// default character).
bool FitsAnsiCodePage(LPCWSTR text)
{
    if (!text || !text[0])
        return true;
    // With UTF-8 as the ANSI code page every text fits, and the call refuses the two last arguments.
    if (GetACP() == CP_UTF8)
        return true;
    BOOL usedDefault = FALSE;
    const int bytes = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text, -1, NULL, 0, NULL, &usedDefault);
    return bytes > 0 && !usedDefault;
}

}  // namespace

BOOL CreateStoreFile(LPCWSTR path)
{
    if (!path || !path[0])
        return FALSE;
    // CREATE_NEW fails on a present file, so nothing the other program wrote is ever truncated.
    HANDLE file = CreateFileW(path, GENERIC_WRITE, 0, NULL, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, NULL);
    if (file == INVALID_HANDLE_VALUE)
        return GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES;
    DWORD written = 0;
    WriteFile(file, kUtf16Mark, sizeof(kUtf16Mark), &written, NULL);
    CloseHandle(file);
    return TRUE;
}

BOOL CanStoreText(LPCWSTR path, LPCWSTR text)
{
    if (FitsAnsiCodePage(text))
        return TRUE;
    if (!path || !path[0] || GetFileAttributesW(path) == INVALID_FILE_ATTRIBUTES)
        return TRUE;
    return StartsWithUtf16Mark(path);
}

BOOL IsStoreName(LPCWSTR name, LPCWSTR listFile)
{
    return IsSafeFileName(name) && CanStoreText(listFile, name);
}

CStoreFile::CStoreFile(const CString& path) : m_open(!path.IsEmpty()), m_ini(path) {}

int CStoreFile::Int(LPCWSTR section, LPCWSTR key, int def)
{
    return m_open ? static_cast<int>(m_ini.GetInt(section, key, def)) : def;
}

CString CStoreFile::String(LPCWSTR section, LPCWSTR key)
{
    return m_open ? m_ini.GetString(section, key, CString()) : CString();
}

void CStoreFile::Struct(LPCWSTR section, LPCWSTR key, LPVOID block, UINT size)
{
    if (m_open)
        m_ini.GetStruct(section, key, block, size);
}

void CStoreFile::WriteInt(LPCWSTR section, LPCWSTR key, int value)
{
    if (!m_open)
        return;
    PrepareWrite();
    m_ini.WriteInt(section, key, value);
}

void CStoreFile::WriteString(LPCWSTR section, LPCWSTR key, LPCWSTR value)
{
    if (!m_open)
        return;
    PrepareWrite();
    m_ini.WriteString(section, key, value);
}

void CStoreFile::PrepareWrite()
{
    if (m_created)
        return;
    CreateStoreFile(m_ini.m_strFileName);
    m_created = true;
}
