// The driver's persistent values: the "Settings" key under the device's driver key, optionally one subkey
// deeper. Numbers are 4-byte REG_BINARY values, strings REG_SZ. All accessors run at PASSIVE_LEVEL.
#pragma once

#include "driver/host/Kernel.h"

inline constexpr ULONG SettingRead = 1;
inline constexpr ULONG SettingWrite = 2;

// Value types REG_SZ, REG_BINARY and REG_DWORD; any other gives STATUS_UNSUCCESSFUL. Operations other than
// read and write succeed without action. A read of a value longer than length fails with STATUS_UNSUCCESSFUL
// and copies nothing (the stored type is not compared); a missing value gives STATUS_OBJECT_NAME_NOT_FOUND.
NTSTATUS AccessDeviceSetting(PDEVICE_OBJECT deviceObject, ULONG operation, PCWSTR subkeyName, PCWSTR valueName,
                             ULONG valueType, PVOID buffer, ULONG length);
NTSTATUS AccessBinarySetting(PDEVICE_OBJECT deviceObject, ULONG operation, PVOID buffer, ULONG length,
                             PCWSTR valueName);
// A read that succeeds only when the stored value has exactly length bytes (the buffer may be written anyway).
NTSTATUS ReadExactBinarySetting(PDEVICE_OBJECT deviceObject, PVOID buffer, ULONG length, PCWSTR valueName);
// The value named base name and decimal index ("Vol" and 12 give "Vol12").
NTSTATUS AccessIndexedBinarySetting(PDEVICE_OBJECT deviceObject, ULONG operation, PVOID buffer, ULONG length,
                                    PCWSTR baseName, ULONG index);
