// Lookups over the key tables of KeyTables.cpp.
#include "public/KeyTables.h"

int KeyCodeFromVirtualKey(int virtualKey)
{
    int keyCode = 0;
    for (size_t i = 0; i < g_DeviceKeyTableCount; ++i) {
        if (g_DeviceKeyTable[i].virtualKey == virtualKey)
            keyCode = g_DeviceKeyTable[i].keyCode;
    }
    return keyCode;
}

int KeyCodeToVirtualKey(int keyCode)
{
    int virtualKey = 0;
    for (size_t i = 0; i < g_DeviceKeyTableCount; ++i) {
        if (g_DeviceKeyTable[i].keyCode == keyCode)
            virtualKey = g_DeviceKeyTable[i].virtualKey;
    }
    return virtualKey;
}

int KeyCodeToUsage(int keyCode)
{
    int usage = 0;
    for (size_t i = 0; i < g_DeviceUsageTableCount; ++i) {
        if (g_DeviceUsageTable[i].keyCode == keyCode)
            usage = g_DeviceUsageTable[i].usage;
    }
    return usage;
}

int UsageToKeyCode(int usage)
{
    int keyCode = 0;
    for (size_t i = 0; i < g_DeviceUsageTableCount; ++i) {
        if (g_DeviceUsageTable[i].usage == usage)
            keyCode = g_DeviceUsageTable[i].keyCode;
    }
    return keyCode;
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
