// The USB access library's exports, bound by name at window creation; only the report threads call them.
#pragma once

#include <windows.h>

typedef BOOL(__cdecl* PFN_INIT_USB)();
typedef HANDLE(__cdecl* PFN_OPEN_USB)(DWORD vendorId, DWORD productId, DWORD index);
typedef void(__cdecl* PFN_CLOSE_USB)(HANDLE handle);
typedef BOOL(__cdecl* PFN_WRITE_USB)(HANDLE handle, const BYTE* bytes, DWORD length);
typedef BOOL(__cdecl* PFN_READ_USB)(HANDLE handle, BYTE* buffer, DWORD* length, OVERLAPPED* overlapped,
                                    DWORD timeoutMs);
typedef BOOL(__cdecl* PFN_SET_FEATURE)(HANDLE handle, const BYTE* bytes, DWORD length);
typedef BOOL(__cdecl* PFN_GET_FEATURE)(HANDLE handle, BYTE* buffer, DWORD length);

struct UsbLibrary
{
    PFN_OPEN_USB openUsb = nullptr;
    PFN_WRITE_USB writeUsb = nullptr;
    PFN_READ_USB readUsb = nullptr;
    PFN_SET_FEATURE setFeature = nullptr;
    PFN_GET_FEATURE getFeature = nullptr;
    PFN_CLOSE_USB closeUsb = nullptr;
    PFN_INIT_USB initUsb = nullptr;
};

extern UsbLibrary g_Usb;
