// A scratch folder for a Wine fuzz target's files: made under the temporary folder when the target starts,
// removed with everything in it when the program ends normally.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <string>

class CScratchFolder
{
public:
    // prefix names the folder, followed by a number; Path() is empty when it cannot be made.
    explicit CScratchFolder(LPCWSTR prefix);
    ~CScratchFolder();
    CScratchFolder(const CScratchFolder&) = delete;
    CScratchFolder& operator=(const CScratchFolder&) = delete;

    // Ends in a backslash.
    const std::wstring& Path() const { return m_path; }

private:
    std::wstring m_path;
};

// Replaces the file with the bytes; false when it cannot be written whole.
bool WriteWholeFile(const std::wstring& path, const uint8_t* data, size_t size);
// Deletes every file of the folder (not its subfolders).
void EmptyFolder(const std::wstring& folder);
