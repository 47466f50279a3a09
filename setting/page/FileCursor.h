// CFileCursor: a cursor file loaded at its first use and destroyed with its owner.
#pragma once

#include <windows.h>

class CFileCursor
{
public:
    CFileCursor() = default;
    ~CFileCursor();
    CFileCursor(const CFileCursor&) = delete;
    CFileCursor& operator=(const CFileCursor&) = delete;

    // The file's cursor, loaded once however often it is asked for; the system's fallback cursor when the
    // file is missing or no cursor.
    HCURSOR Get(LPCWSTR path, LPCWSTR fallback);

private:
    HCURSOR m_cursor = nullptr;  // owned: loaded from the file
    bool m_tried = false;
};
