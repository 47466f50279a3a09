// CIniFile: one INI file, read and written through the system's private-profile functions.
#pragma once

#include "classlib/String.h"
#include "classlib/StringArray.h"

class CIniFile
{
public:
    CIniFile(CString path = CString());

    void SetFileName(CString path);

    // At most 4095 characters; the default when the file, section or key is missing.
    CString GetString(CString section, CString key, CString def);
    UINT GetInt(CString section, CString key, int def);
    // TRUE only for a value written with this size and an intact checksum; otherwise block is left as it was.
    BOOL GetStruct(CString section, CString key, LPVOID block, UINT size);

    // Each write flushes the system's profile cache afterwards and answers whether the write itself succeeded.
    BOOL WriteString(CString section, CString key, CString value);
    BOOL WriteInt(CString section, CString key, int value);
    BOOL WriteStruct(CString section, CString key, LPVOID block, UINT size);

    // Empty the array, then append the names in file order; TRUE when at least one was found.
    BOOL GetSectionNames(CStringArray& names);
    BOOL GetKeyNames(CString section, CStringArray& names);

    // TRUE when the file cannot be opened for reading without sharing.
    BOOL IsFileMissing();

    CString m_strFileName;

private:
    BOOL GetNameList(LPCWSTR section, CStringArray& names);
};
