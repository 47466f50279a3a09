// Rewrites entries of a loaded module's import table, so a test sees (or replaces) the calls that module
// makes to a system library. The patch lives as long as that image of the module.
#pragma once

#include <windows.h>

#include <functional>

namespace wintest {

// For each function the module imports by name, replace is asked with the library's file name, the
// function's name and the entry the slot holds; a function imported by ordinal is asked only when the
// module has no name table, with a null name (then the entry tells it). replace answers the new entry
// or null to keep the slot. False when the module has no import table.
using ImportReplacer = std::function<void*(const char* library, const char* function, ULONG_PTR entry)>;
bool PatchImports(HMODULE module, const ImportReplacer& replace);

// Points the module's import of one function of library (any case) at replacement; the entry the slot
// held, or null when the module does not import it by name.
void* PatchImport(HMODULE module, const char* library, const char* function, void* replacement);

}  // namespace wintest
