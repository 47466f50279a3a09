// Lookups over the key tables of KeyTables.cpp.
#include "public/KeyTables.h"

namespace {

// The value column of the last row whose key column holds wanted; 0 when none does.
template <typename Row>
int LastMatch(const Row* rows, size_t count, int Row::*key, int Row::*value, int wanted)
{
    int found = 0;
    for (size_t i = 0; i < count; ++i) {
        if (rows[i].*key == wanted)
            found = rows[i].*value;
    }
    return found;
}

}  // namespace

int KeyCodeFromVirtualKey(int virtualKey)
{
    return LastMatch(g_DeviceKeyTable, g_DeviceKeyTableCount, &DeviceKeyRow::virtualKey, &DeviceKeyRow::keyCode,
                     virtualKey);
}

int KeyCodeToVirtualKey(int keyCode)
{
    return LastMatch(g_DeviceKeyTable, g_DeviceKeyTableCount, &DeviceKeyRow::keyCode, &DeviceKeyRow::virtualKey,
                     keyCode);
}

int KeyCodeToUsage(int keyCode)
{
    return LastMatch(g_DeviceUsageTable, g_DeviceUsageTableCount, &DeviceUsageRow::keyCode, &DeviceUsageRow::usage,
                     keyCode);
}

int UsageToKeyCode(int usage)
{
    return LastMatch(g_DeviceUsageTable, g_DeviceUsageTableCount, &DeviceUsageRow::usage, &DeviceUsageRow::keyCode,
                     usage);
}

BOOL UsageFromVirtualKey(int virtualKey, int* usage)
{
    BOOL found = FALSE;
    for (size_t i = 0; i < g_KeyUsageTableCount; ++i) {
        if (g_KeyUsageTable[i].virtualKey == virtualKey) {
            if (usage)
                *usage = g_KeyUsageTable[i].usage;
            found = TRUE;
        }
    }
    return found;
}

BOOL VirtualKeyFromUsage(int usage, int* virtualKey)
{
    BOOL found = FALSE;
    for (size_t i = 0; i < g_KeyUsageTableCount; ++i) {
        if (g_KeyUsageTable[i].usage == usage) {
            if (virtualKey)
                *virtualKey = g_KeyUsageTable[i].virtualKey;
            found = TRUE;
        }
    }
    return found;
}

LPCWSTR GetKeyNameByCode(int keyCode)
{
    // Modulo 256 as an unsigned byte, so a negative code still lands in 0 to 255.
    const int code = static_cast<int>(static_cast<unsigned>(keyCode) & 0xFF);
    LPCWSTR name = L"";
    for (size_t i = 0; i < g_KeyNameTableCount; ++i) {
        if (g_KeyNameTable[i].keyCode == code)
            name = g_KeyNameTable[i].name;
    }
    return name;
}
