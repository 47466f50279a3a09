// The outside libraries the service loads from its program folder, and their exports bound by name.
#pragma once

#include <windows.h>

// The library at that path below the program folder, by full path so that no other folder's copy is
// picked up; null when the path does not fit or the library does not load.
HMODULE LoadProgramLibrary(LPCWSTR relativePath);

// function is the export of that name, or null when the library has none.
template <typename Function>
void BindExport(HMODULE module, LPCSTR name, Function& function)
{
    function = reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}
