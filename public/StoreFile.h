// The store's INI files as both programs open them: created as UTF-16LE, so the profile functions
// keep any name, and a name an older 8-bit file cannot hold is refused before it is written.
#pragma once

#include "public/IniFile.h"

// Creates an empty file holding only the UTF-16LE byte-order mark; a file already there (made a
// moment ago by the other program, or by an older version in the ANSI code page) is left as it is.
// TRUE when the file exists afterwards. The folder is not created.
BOOL CreateStoreFile(LPCWSTR path);

// TRUE when text can be a value of the file without loss: the file is missing (it will be created
// as UTF-16LE), starts with the UTF-16LE mark, or text has a character for character form in the
// ANSI code page.
BOOL CanStoreText(LPCWSTR path, LPCWSTR text);

// TRUE when name may name a store file and be written into listFile (config.ini, which lists the
// names): IsSafeFileName and CanStoreText both hold.
BOOL IsStoreName(LPCWSTR name, LPCWSTR listFile);

// One store file, or none (an empty path): without a file every read gives its default and every
// write is skipped. The file is created by CreateStoreFile before its first write.
class CStoreFile
{
public:
    CStoreFile() = default;
    explicit CStoreFile(const CString& path);

    bool IsOpen() const { return m_open; }

    int Int(LPCWSTR section, LPCWSTR key, int def);
    CString String(LPCWSTR section, LPCWSTR key);
    // Leaves block as it was unless a value of this size with an intact checksum is stored.
    void Struct(LPCWSTR section, LPCWSTR key, LPVOID block, UINT size);
    void WriteInt(LPCWSTR section, LPCWSTR key, int value);
    void WriteString(LPCWSTR section, LPCWSTR key, LPCWSTR value);

private:
    void PrepareWrite();

    bool m_open = false;
    bool m_created = false;
    CIniFile m_ini;
};
