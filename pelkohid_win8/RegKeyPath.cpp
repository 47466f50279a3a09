// The registry key wrapper.
#include "pelkohid_win8/RegKeyPath.h"

#include "pelkohid_win8/CommonRoutines.h"
#include "pelkohid_win8/Pause.h"

#include <cwchar>

namespace {

constexpr DWORD kDwordReadPauseMs = 40;

struct RootName
{
    LPCWSTR name;
    HKEY root;
};

const RootName kRoots[] = {
    {L"HKEY_LOCAL_MACHINE", HKEY_LOCAL_MACHINE},
    {L"HKEY_CURRENT_USER", HKEY_CURRENT_USER},
    {L"HKEY_CURRENT_CONFIG", HKEY_CURRENT_CONFIG},
    {L"HKEY_CLASSES_ROOT", HKEY_CLASSES_ROOT},
};

HKEY RootNamed(LPCWSTR name, size_t length)
{
    for (const RootName& root : kRoots) {
        if (wcslen(root.name) == length && _wcsnicmp(root.name, name, length) == 0)
            return root.root;
    }
    return nullptr;
}

}  // namespace

CRegKeyPath::CRegKeyPath(LPCWSTR path)
{
    Open(path, KEY_ALL_ACCESS);
}

CRegKeyPath::~CRegKeyPath()
{
    Close();
}

BOOL CRegKeyPath::SplitPath(LPCWSTR path)
{
    if (!path || wcslen(path) >= REG_SUBKEY_CHARS)
        return FALSE;
    LPCWSTR slash = wcschr(path, L'\\');
    if (!slash)
        return FALSE;
    if (HKEY root = RootNamed(path, static_cast<size_t>(slash - path))) {
        m_hRoot = root;
        wcscpy(m_szSubKey, slash + 1);
    } else {
        m_hRoot = HKEY_LOCAL_MACHINE;
        wcscpy(m_szSubKey, path);
    }
    return TRUE;
}

BOOL CRegKeyPath::CreateSplitKey(REGSAM access)
{
    if (RegCreateKeyExW(m_hRoot, m_szSubKey, 0, nullptr, 0, access, nullptr, &m_hKey, nullptr) == ERROR_SUCCESS)
        return TRUE;
    m_hKey = nullptr;
    return FALSE;
}

BOOL CRegKeyPath::Open(LPCWSTR path, REGSAM access)
{
    Close();
    if (!SplitPath(path))
        return FALSE;
    if (RegOpenKeyExW(m_hRoot, m_szSubKey, 0, access, &m_hKey) == ERROR_SUCCESS)
        return TRUE;
    m_hKey = nullptr;
    return CreateSplitKey(access);
}

BOOL CRegKeyPath::Create(LPCWSTR path)
{
    Close();
    return SplitPath(path) && CreateSplitKey(KEY_ALL_ACCESS);
}

BOOL CRegKeyPath::Delete(LPCWSTR path)
{
    Close();
    if (!SplitPath(path))
        return FALSE;
    return RegDeleteKeyW(m_hRoot, m_szSubKey) == ERROR_SUCCESS;
}

LONG CRegKeyPath::Close()
{
    if (m_hKey) {
        RegCloseKey(m_hKey);
        m_hKey = nullptr;
    }
    m_szSubKey[0] = 0;
    return 0;
}

BOOL CRegKeyPath::SetText(LPCWSTR name, DWORD type, LPCWSTR text)
{
    const DWORD bytes = static_cast<DWORD>((wcslen(text) + 1) * sizeof(WCHAR));
    return RegSetValueExW(m_hKey, name, 0, type, reinterpret_cast<const BYTE*>(text), bytes) == ERROR_SUCCESS;
}

BOOL CRegKeyPath::SetString(LPCWSTR name, LPCWSTR text)
{
    return SetText(name, REG_SZ, text);
}

BOOL CRegKeyPath::SetExpandString(LPCWSTR name, LPCWSTR text)
{
    return SetText(name, REG_EXPAND_SZ, text);
}

BOOL CRegKeyPath::SetDword(LPCWSTR name, DWORD value)
{
    return RegSetValueExW(m_hKey, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof(value))
        == ERROR_SUCCESS;
}

BOOL CRegKeyPath::SetBinary(LPCWSTR name, const void* data, DWORD bytes)
{
    return RegSetValueExW(m_hKey, name, 0, REG_BINARY, static_cast<const BYTE*>(data), bytes) == ERROR_SUCCESS;
}

BOOL CRegKeyPath::GetString(LPCWSTR name, LPWSTR buffer, DWORD bufferBytes)
{
    if (!buffer || bufferBytes < sizeof(WCHAR))
        return FALSE;
    buffer[0] = 0;
    if (!m_hKey)
        return FALSE;
    return QueryTerminatedString(m_hKey, name, buffer, bufferBytes) == ERROR_SUCCESS;
}

BOOL CRegKeyPath::GetExpandString(LPCWSTR name, LPWSTR buffer, DWORD bufferBytes)
{
    return GetString(name, buffer, bufferBytes);
}

BOOL CRegKeyPath::ValueExists(LPCWSTR name)
{
    return RegQueryValueExW(m_hKey, name, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
}

DWORD CRegKeyPath::GetDword(LPCWSTR name)
{
    if (!m_hKey)
        return 0;
    DWORD value = 0;
    DWORD size = sizeof(value);
    if (RegQueryValueExW(m_hKey, name, nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size) != ERROR_SUCCESS)
        return 0;
    Pause(kDwordReadPauseMs);
    return value;
}

DWORD CRegKeyPath::GetValueSize(LPCWSTR name)
{
    DWORD size = 0;
    if (RegQueryValueExW(m_hKey, name, nullptr, nullptr, nullptr, &size) != ERROR_SUCCESS)
        return 0;
    return size;
}

DWORD CRegKeyPath::GetBinary(LPCWSTR name, void* buffer, DWORD bufferBytes)
{
    DWORD size = bufferBytes;
    if (RegQueryValueExW(m_hKey, name, nullptr, nullptr, static_cast<BYTE*>(buffer), &size) != ERROR_SUCCESS)
        return 0;
    return size;
}
