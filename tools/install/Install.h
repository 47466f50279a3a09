// The installed layout of the system, as the outside installer would leave it: the launcher folder,
// the device folder "VELMARO PRO\" and the device registration in the machine and user hives.
#pragma once

#include <windows.h>

#include <string>

namespace install {

struct Options
{
    std::wstring root;       // the launcher folder; the device folder is root + "VELMARO PRO\"
    std::wstring build;      // the Windows build tree the programs are copied from
    std::wstring art;        // copied as a tree into the launcher folder (its skin files and pictures)
    std::wstring deviceArt;  // copied as a tree into the device folder; empty: none
    bool plugged = false;    // record the headset as plugged, as the HID service does on arrival
};

// Lays the system out; every step is reported on a line of its own in *log. False when a required
// file is missing or a folder, file or registry value cannot be written.
bool LayOut(const Options& options, std::wstring* log);

// "/unix/path" as Wine's "Z:\unix\path"; other paths unchanged. A folder gets its final backslash.
std::wstring WindowsPath(const std::wstring& path);
std::wstring WithBackslash(const std::wstring& folder);

extern const WCHAR kDeviceKey[];  // "VELMARO PRO": the device key, its folder and data folder name

}  // namespace install
