// Import-table patching for the tests.
#include "tools/wintest/ImportTable.h"

#include <cstring>

namespace wintest {

namespace {

bool Patch(ULONG_PTR* slot, void* entry)
{
    DWORD old = 0;
    if (!VirtualProtect(slot, sizeof(*slot), PAGE_READWRITE, &old))
        return false;
    *slot = reinterpret_cast<ULONG_PTR>(entry);
    VirtualProtect(slot, sizeof(*slot), old, &old);
    return true;
}

}  // namespace

bool PatchImports(HMODULE module, const ImportReplacer& replace)
{
    BYTE* base = reinterpret_cast<BYTE*>(module);
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    if (!base || dos->e_magic != IMAGE_DOS_SIGNATURE)
        return false;
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& imports = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (nt->Signature != IMAGE_NT_SIGNATURE || !imports.VirtualAddress)
        return false;
    for (auto* entry = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress); entry->Name;
         ++entry) {
        const char* library = reinterpret_cast<const char*>(base + entry->Name);
        // Without the name table the bound entries tell the functions apart.
        const auto* names = reinterpret_cast<const IMAGE_THUNK_DATA*>(base + entry->OriginalFirstThunk);
        auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + entry->FirstThunk);
        for (size_t i = 0; slots[i].u1.Function; ++i) {
            const char* name = nullptr;
            if (entry->OriginalFirstThunk) {
                if (IMAGE_SNAP_BY_ORDINAL(names[i].u1.Ordinal))
                    continue;
                name = reinterpret_cast<const char*>(
                    reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + names[i].u1.AddressOfData)->Name);
            }
            if (void* replacement = replace(library, name, slots[i].u1.Function))
                Patch(&slots[i].u1.Function, replacement);
        }
    }
    return true;
}

void* PatchImport(HMODULE module, const char* library, const char* function, void* replacement)
{
    void* held = nullptr;
    PatchImports(module, [&](const char* dll, const char* name, ULONG_PTR entry) -> void* {
        if (held || !name || _stricmp(dll, library) != 0 || strcmp(name, function) != 0)
            return nullptr;
        held = reinterpret_cast<void*>(entry);
        return replacement;
    });
    return held;
}

}  // namespace wintest
