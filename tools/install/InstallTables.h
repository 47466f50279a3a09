// The installed layout's tables: program files, launcher art the device folder gets too, and the device
// registration values.
#pragma once

#include <windows.h>

#include <cstddef>

namespace install {

struct FileRow
{
    LPCWSTR source;
    LPCWSTR target;
    bool required;
};

struct ValueRow
{
    LPCWSTR name;
    LPCWSTR text;
};

extern const FileRow kFiles[];
extern const size_t kFileCount;
extern const LPCWSTR kLauncherArtInDevice[];
extern const size_t kLauncherArtInDeviceCount;
extern const ValueRow kMachineValues[];
extern const size_t kMachineValueCount;

}  // namespace install
