// The service's access to config.ini and to the headset's key in the user's registry.
#pragma once

#include "classlib/String.h"
#include "pelkohid_win8/ServiceRecords.h"

// HKEY_CURRENT_USER key of the headset; opened, never created.
constexpr WCHAR DEVICE_REGISTRY_KEY[] = L"SOFTWARE\\Kalvor\\GamingDevice\\VELMARO PRO";

int GetCurrentProfileIndex();
int SetCurrentProfileIndex(int profile);
int GetPlugState();
int GetFWVersionIni();
int SetFWVersionIni(int version);
int GetProfileListCount();
void SetProfileListCount(int count);
int GetEqListCount();
void SetEqListCount(int count);
int GetModeProfile(int mode);  // key "Mode_%d" with mode + 1; -1 when missing
void SetModeProfile(int mode, int entry);

// [Setting] values that nothing in the service reads or writes: PollingRate (1 when missing), Type,
// Type1 and Delay (0 when missing).
int GetPollingRate();
int SetPollingRate(int rate);
int GetSettingType();
void SetSettingType(int type);
int GetSettingType1();
void SetSettingType1(int type);
int GetSettingDelay();
void SetSettingDelay(int delay);
// [GROUP<group>] OFASensitivity, MouseSpeedX, MouseSpeedY of config.ini, in this order; -1 each when missing.
void GetMouseSpeed(int group, int* sensitivity, int* x, int* y);

// Fills the block from config.ini and the profile of mode 0; creates the first profile when the
// store has none. No range check.
void ReadSettings(_SettingBlock& block);
// [Setting] and the current profile (and its manual equaliser curve). A profile number outside
// 0..5 writes nothing.
void WriteSettings(const _SettingBlock& block);
int SaveSettings(const _SettingBlock& block);

// "Plug" in config.ini, and DevicePlug in the registry when the headset's key exists.
void SetDevicePlug(int plug);
// FWVersion (REG_SZ) in the registry when the headset's key exists.
void SetFWVersionRegistry(LPCWSTR text);
