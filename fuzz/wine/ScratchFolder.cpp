// The Wine fuzz targets' scratch folders and file writes, on the test helpers' temporary folders.
#include "fuzz/wine/ScratchFolder.h"

#include "tools/wintest/TempFiles.h"

CScratchFolder::CScratchFolder(LPCWSTR prefix) : m_path(wintest::MakeTempFolder(prefix)) {}

CScratchFolder::~CScratchFolder()
{
    wintest::RemoveTree(m_path);
}

bool WriteWholeFile(const std::wstring& path, const uint8_t* data, size_t size)
{
    return wintest::WriteFileBytes(path, std::string(reinterpret_cast<const char*>(data), size));
}

void EmptyFolder(const std::wstring& folder)
{
    WIN32_FIND_DATAW found;
    HANDLE find = FindFirstFileW((folder + L"*").c_str(), &found);
    if (find == INVALID_HANDLE_VALUE)
        return;
    do {
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
            DeleteFileW((folder + found.cFileName).c_str());
    } while (FindNextFileW(find, &found));
    FindClose(find);
}
