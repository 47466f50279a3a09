// CRegKeyPath: one open registry key named by a full path with its root's name in front
// ("HKEY_CURRENT_USER\Control Panel\Mouse"), and reads and writes of its values.
#pragma once

#include <windows.h>

// Characters of the path below the root, terminator included.
constexpr int REG_SUBKEY_CHARS = 260;

class CRegKeyPath
{
public:
    CRegKeyPath() = default;
    // Opens the path with full access.
    explicit CRegKeyPath(LPCWSTR path);
    ~CRegKeyPath();
    CRegKeyPath(const CRegKeyPath&) = delete;
    CRegKeyPath& operator=(const CRegKeyPath&) = delete;

    // Opens the key, or creates it when it cannot be opened; TRUE when it is open.
    BOOL Open(LPCWSTR path, REGSAM access);
    // TRUE when the key was created or opened (full access).
    BOOL Create(LPCWSTR path);
    // Deletes the key (it must have no subkeys); the wrapper holds no key afterwards.
    BOOL Delete(LPCWSTR path);
    // 0 always.
    LONG Close();

    // Root and sub-path from the path: a known root name (any case) selects that root, any other text
    // in front of the first backslash makes the whole path a sub-path of HKEY_LOCAL_MACHINE. FALSE
    // without a backslash or for a path of 260 characters or more: root and sub-path stay as they were.
    BOOL SplitPath(LPCWSTR path);
    HKEY Key() const { return m_hKey; }
    HKEY Root() const { return m_hRoot; }
    LPCWSTR SubKey() const { return m_szSubKey; }

    // Writes: TRUE on success. Texts are stored with their terminator.
    BOOL SetString(LPCWSTR name, LPCWSTR text);
    BOOL SetExpandString(LPCWSTR name, LPCWSTR text);
    BOOL SetDword(LPCWSTR name, DWORD value);
    BOOL SetBinary(LPCWSTR name, const void* data, DWORD bytes);

    // The text, terminated within the buffer (bufferBytes in bytes); on failure the buffer holds an
    // empty text. FALSE without an open key or when the read fails.
    BOOL GetString(LPCWSTR name, LPWSTR buffer, DWORD bufferBytes);
    // The same read: the value's type is what the read reports, so expandable texts come back as stored.
    BOOL GetExpandString(LPCWSTR name, LPWSTR buffer, DWORD bufferBytes);
    BOOL ValueExists(LPCWSTR name);
    // The value, or 0 without an open key or when the read fails; a successful read is followed by a
    // 40 ms pause.
    DWORD GetDword(LPCWSTR name);
    // Bytes of the value, 0 when it is missing.
    DWORD GetValueSize(LPCWSTR name);
    // Bytes read into the buffer, 0 when the read fails (also when the value does not fit).
    DWORD GetBinary(LPCWSTR name, void* buffer, DWORD bufferBytes);

private:
    // Creates (or opens) the key of the last split path into m_hKey.
    BOOL CreateSplitKey(REGSAM access);
    BOOL SetText(LPCWSTR name, DWORD type, LPCWSTR text);

    HKEY m_hKey = nullptr;
    HKEY m_hRoot = nullptr;
    WCHAR m_szSubKey[REG_SUBKEY_CHARS] = {};
};
