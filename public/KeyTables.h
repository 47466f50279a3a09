// The three key tables (device key codes, keyboard usages, key names) and their lookups, shared by
// the settings library and the HID service.
#pragma once

#include <windows.h>

#include <cstddef>

struct DeviceKeyRow
{
    int keyCode;      // the device's key code, 16 to 159
    int virtualKey;   // Windows virtual-key code, 0 when the key has none
};

struct KeyUsageRow
{
    int virtualKey;
    int usage;        // USB HID keyboard usage, page 0x07
};

struct DeviceUsageRow
{
    int keyCode;
    int usage;  // USB HID keyboard usage, 0 when the key has none; some codes carry values above 255
};

struct KeyNameRow
{
    int keyCode;
    LPCWSTR name;
};

extern const DeviceKeyRow g_DeviceKeyTable[];
extern const size_t g_DeviceKeyTableCount;
extern const KeyUsageRow g_KeyUsageTable[];
extern const size_t g_KeyUsageTableCount;
extern const DeviceUsageRow g_DeviceUsageTable[];
extern const size_t g_DeviceUsageTableCount;
extern const KeyNameRow g_KeyNameTable[];
extern const size_t g_KeyNameTableCount;

// Every lookup takes the last matching row, so a code with two rows answers with the later one.

// Device key code of a virtual key; 0 when no row holds it.
int KeyCodeFromVirtualKey(int virtualKey);
// Virtual key of a device key code; 0 when no row holds it.
int KeyCodeToVirtualKey(int keyCode);

// Keyboard usage of a device key code, and the device key code of a usage; 0 when no row holds it.
int KeyCodeToUsage(int keyCode);
int UsageToKeyCode(int usage);

// TRUE and *out set when a row matches; otherwise FALSE and *out untouched.
BOOL UsageFromVirtualKey(int virtualKey, int* usage);
BOOL VirtualKeyFromUsage(int usage, int* virtualKey);

// The name of the code taken modulo 256; the empty string when it has none. Never NULL.
LPCWSTR GetKeyNameByCode(int keyCode);
