// Temporary folders and whole-file reads and writes: the part of the test helpers that needs no test framework,
// so the Wine fuzz targets link it too.
#pragma once

#include <windows.h>

#include <string>

namespace wintest {

// A new empty folder under the temporary folder, with a trailing backslash.
std::wstring MakeTempFolder(LPCWSTR prefix = L"kt");
// Deletes a folder and everything below it; absent is fine.
void RemoveTree(const std::wstring& folder);

// The file's whole content as bytes; empty when it cannot be read.
std::string ReadFileBytes(const std::wstring& path);
bool WriteFileBytes(const std::wstring& path, const std::string& bytes);

}  // namespace wintest
