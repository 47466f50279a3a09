// The service's access to the profile and equaliser files, and the list entries of config.ini.
// Each operation opens its file through its own CIniFile; every write is flushed.
#pragma once

#include "classlib/String.h"
#include "pelkohid_win8/ServiceRecords.h"

// Path of the profile or equaliser file of a name; FALSE (path empty) for a name that may not
// become a file name, so reads give defaults and writes are skipped.
BOOL GetProfilePath(LPCWSTR name, CString& path);
BOOL GetEqualizerPath(LPCWSTR name, CString& path);
CString GetConfigPath();

// The whole profile from [GROUP]; CurrentProfileName is the file's stem. Buttons are not read.
void ReadProfileFile(_ProfileInfo& profile, LPCWSTR path);
// The headset and lighting keys; group 0 writes section "GROUP0", any other "GROUP".
void WriteProfileFile(const _ProfileInfo& profile, LPCWSTR path, int group);

void GetProfileListItem(int index, _ProfileListItem& item);
void SetProfileListItem(int index, const _ProfileListItem& item);
void GetEqListItem(int index, _EqListItem& item);
void SetEqListItem(int index, const _EqListItem& item);

// The ten bands under [GROUP] (the group does not change the section); read default -1.
void WriteEqBands(const _ProfileInfo& profile, LPCWSTR path, int group);
void ReadEqBands(_ProfileInfo& profile, LPCWSTR path);

// "DPI" alone, in the section of group (as WriteProfileFile picks it).
void WriteDpi(int value, LPCWSTR path, int group);
// Function key k of profile n: data folder + "Profile<n>.ini", [FunctionKeyA] "F<k>" = value.
void SetFunctionKey(int profile, int key, int value);
