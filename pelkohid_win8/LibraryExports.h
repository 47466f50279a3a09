// The outside libraries the service loads from its program folder, and their exports bound by name.
#pragma once

#include <windows.h>

// function is the export of that name, or null when the library has none.
template <typename Function>
void BindExport(HMODULE module, LPCSTR name, Function& function)
{
    function = reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}
