// KALVOR_DEVICE_INFO: one registered device as the launcher's device list keeps it.
#pragma once

#include <windows.h>

// Every text field holds at most 259 characters and its terminator; an unreadable value is empty.
struct KALVOR_DEVICE_INFO
{
    WCHAR szKeyName[MAX_PATH];  // the device key: names the user-hive subkey and the data folder
    WCHAR szDll[MAX_PATH];
    WCHAR szPath[MAX_PATH];  // folder of the device's settings library, no final backslash
    WCHAR szName[MAX_PATH];  // display name; empty ends the start-up walk
    int nPlug;               // config.ini [Setting] "Plug", 0 when missing
    WCHAR szDeviceType[MAX_PATH];
    WCHAR szSoftwareVersion[MAX_PATH];
    WCHAR szFWVersion[MAX_PATH];  // config.ini [Setting] "FWVersion"
};
