// The outside HID library's calls, linked at load time by ordinal through its import library.
#pragma once

#include "pelkohid_win8/ServiceRecords.h"

typedef void(CALLBACK* TRAMBLEX_DATA_CALLBACK)(DWORD id, BYTE* buffer, DWORD length);

extern "C" {
DWORD __cdecl TramblexOpen(HWND window, UINT message, DWORD reserved);
DWORD __cdecl TramblexClose(DWORD reserved);
DWORD __cdecl TramblexSetDeviceFilter(const TRAMBLEX_DEVICE_FILTER* filter, DWORD reserved);
DWORD __cdecl TramblexSetDataCallback(TRAMBLEX_DATA_CALLBACK callback, DWORD reserved);
BOOL __cdecl TramblexWriteReport(DWORD id, const BYTE* report, DWORD length, DWORD reserved);
BOOL __cdecl TramblexReadReport(DWORD id, BYTE* report, DWORD length, DWORD reserved);
BOOL __cdecl TramblexWriteLedReport(DWORD id, const BYTE* report, DWORD length, DWORD reserved);
WORD __cdecl TramblexGetFirmwareVersion(DWORD reserved);
}
