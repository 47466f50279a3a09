// CSwitchDevice: the registered devices, the device shown last, and the plugged neighbours of the current one.
#pragma once

#include "classlib/String.h"
#include "hubvane/DeviceInfo.h"

#include <vector>

// Registry paths of the device registration; machine hive written by the installer, user hive by the
// launcher and the HID service.
extern const WCHAR kGamingDeviceKey[];  // "SOFTWARE\Kalvor\GamingDevice"

// The program-wide device list, in the order the registry enumerates the device keys.
extern std::vector<KALVOR_DEVICE_INFO> g_DeviceList;
// The user's application-data folder followed by "\KALVOR QEV SYSTEM"; empty until the first refresh.
extern WCHAR g_szDataRoot[MAX_PATH];

class CSwitchDevice
{
public:
    CSwitchDevice();           // current = 0, then Refresh
    virtual ~CSwitchDevice();  // records the current device as "ExitDeviceName"
    CSwitchDevice(const CSwitchDevice&) = delete;
    CSwitchDevice& operator=(const CSwitchDevice&) = delete;

    // Rebuilds g_DeviceList from the machine hive and each device's config.ini. The current index is
    // kept as it is, so after a refresh it may name another device.
    void Refresh();

    int GetCount() const;
    // An all-zero record for an index outside the list.
    KALVOR_DEVICE_INFO GetDeviceInfo(int index) const;
    CString GetKeyName(int index) const;
    CString GetPath(int index) const;
    // Exact, case-sensitive match on the device key; -1 when none.
    int FindIndexByName(LPCWSTR keyName) const;
    int SetCurrentByName(LPCWSTR keyName);
    int GetCurrent() const { return m_nCurDevice; }

    int GetNextIndex() const;
    int GetPrevIndex() const;
    CString GetNextName() const;
    CString GetPrevName() const;
    // The nearest device with nPlug != 0 at or after (before) start; start -1 means the index after
    // (before) the current device. Empty when none. They read the list, never the registry.
    CString GetNextPluggedName(int start) const;
    CString GetPrevPluggedName(int start) const;

    // The user-hive "DevicePlug" of the device key; 0 when missing.
    int IsPlugged(LPCWSTR keyName) const;
    static DWORD ReadDevicePlug(LPCWSTR userKeyPath);
    static CString GetFWVersion(LPCWSTR userKeyPath);
    static CString GetExitDeviceName();
    void SaveExitDeviceName() const;

private:
    int m_nCurDevice;
};

// The device to show at start-up: the remembered one when plugged, else the first plugged one of the
// list, else the remembered one all the same (-1 when none). The walk ends at a record with an empty
// display name, as the list ends at one.
int ChooseStartDevice(const std::vector<KALVOR_DEVICE_INFO>& list, int remembered);
