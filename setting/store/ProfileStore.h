// The settings store's files under the data folder: config.ini with the global settings and the
// two lists, one profile file per profile, one equaliser file per preset. No routine reports an
// error: missing files and keys give the read defaults, and a write that cannot be made is skipped.
#pragma once

#include "classlib/String.h"
#include "setting/store/ProfileRecords.h"

// Paths of the store's files. FALSE, with path emptied, when the data folder is not set, the name
// fails IsSafeFileName, or the path would not fit in MAX_PATH characters.
BOOL GetConfigFilePath(CString& path);
BOOL GetProfileFilePath(LPCWSTR name, CString& path);    // name without ".ini"
BOOL GetEqualizerFilePath(LPCWSTR name, CString& path);  // name without ".ini"
BOOL GetPictureFilePath(LPCWSTR name, CString& path);    // file name with its extension

// Creates the four store folders (at every start, so a removed folder comes back) and, when
// config.ini is missing, copies the four default profile pictures from the module folder's
// "skins\Profie_Image\" without overwriting.
void CreateDefaultFiles();

// Fills the working block from config.ini and the profile of mode 0, creating the first list
// entry and its profile file when the store has none. Values are not range-checked.
void ReadSettings();
// Writes [Setting], the profile to the file of the list entry bearing its name (none when no entry
// does) and, in the manual mode, the manual equaliser curve it names.
void WriteSettings(const _SettingBlock& block);

int GetPlugState();            // [Setting] "Plug", 0 when missing
int GetCurrentProfileIndex();  // [Setting] "Profile", 0 when missing

int GetProfileListCount();  // -1 when missing
void SetProfileListCount(int count);
int GetModeProfile(int mode);  // list entry of device mode 0 to 5 ("Mode_1" for mode 0); -1 when missing
void SetModeProfile(int mode, int entry);

// The entry's name from config.ini, then its picture and colours from its profile file.
void GetProfileListItem(int entry, _ProfileListItem& item);
// The entry to config.ini, its picture and colours to its profile file; skipped for a refused name.
void SetProfileListItem(int entry, const _ProfileListItem& item);

// The profile's keys to [GROUP] of the file, in the store's key order.
void WriteProfileFile(LPCWSTR path, const _ProfileInfo& profile);
// Every key of the file into the profile with its read default; CurrentProfileName becomes the
// file's name without folder and extension; the key assignments are kept. No repair.
void ReadProfileFile(LPCWSTR path, _ProfileInfo& profile);

// The first list entry whose name equals name exactly; -1 when none.
int FindProfileListEntry(LPCWSTR name);
// A stored list count as entries to read: a missing (-1) or negative count is 0, at most LIST_CAPACITY.
int ClampListCount(int count);

int GetEqListCount();  // -1 when missing
// Refills g_EqList and g_nEqListCount from config.ini; answers the count.
int LoadEqList();
void SetEqListCount(int count);
void GetEqListItem(int entry, _EqListItem& item);
void SetEqListItem(int entry, const _EqListItem& item);

// The ten band keys of [GROUP]; read default -1.
void WriteEqBands(LPCWSTR path, const _ProfileInfo& profile);
void ReadEqBands(LPCWSTR path, _ProfileInfo& profile);
