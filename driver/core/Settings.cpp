// The Settings accessors.
#include "driver/core/Settings.h"

#include "driver/host/PoolBuffer.h"

namespace {

const ULONG kReadBufferTag = 'pelh';
const size_t kIndexedNameChars = 50;

// Opens name under parent, creating it when missing.
NTSTATUS OpenSubKey(IRegistryKey* parent, PCWSTR name, CRef<IRegistryKey>* key)
{
    UNICODE_STRING text;
    RtlInitUnicodeString(&text, name);
    return parent->NewSubKey(key->Out(), nullptr, KEY_ALL_ACCESS, &text, REG_OPTION_NON_VOLATILE, nullptr);
}

// AccessDeviceSetting; a read also gives the stored value's length.
NTSTATUS AccessSetting(PDEVICE_OBJECT deviceObject, ULONG operation, PCWSTR subkeyName, PCWSTR valueName,
                       ULONG valueType, PVOID buffer, ULONG length, PULONG dataLength)
{
    PAGED_CODE();
    if (valueType != REG_SZ && valueType != REG_BINARY && valueType != REG_DWORD)
        return STATUS_UNSUCCESSFUL;
    if (operation != SettingRead && operation != SettingWrite)
        return STATUS_SUCCESS;
    if (!valueName || (length && !buffer))
        return STATUS_INVALID_PARAMETER;

    CRef<IRegistryKey> driverKey, settingsKey, subKey;
    NTSTATUS status = PcNewRegistryKey(driverKey.Out(), nullptr, DriverRegistryKey, KEY_ALL_ACCESS, deviceObject,
                                       nullptr, nullptr, 0, nullptr);
    if (NT_SUCCESS(status))
        status = OpenSubKey(driverKey.Get(), L"Settings", &settingsKey);
    IRegistryKey* target = settingsKey.Get();
    if (NT_SUCCESS(status) && subkeyName) {
        status = OpenSubKey(settingsKey.Get(), subkeyName, &subKey);
        target = subKey.Get();
    }
    if (!NT_SUCCESS(status))
        return status;

    UNICODE_STRING name;
    RtlInitUnicodeString(&name, valueName);
    if (operation == SettingWrite)
        return target->SetValueKey(&name, valueType, buffer, length);

    ULONGLONG bytes = static_cast<ULONGLONG>(length) + 16;
    if (bytes > 0xFFFFFFFFull)
        return STATUS_INVALID_PARAMETER;
    CPoolBuffer<UCHAR> block;
    if (!block.Allocate(PagedPool, bytes, kReadBufferTag))
        return STATUS_INSUFFICIENT_RESOURCES;
    auto* info = reinterpret_cast<PKEY_VALUE_PARTIAL_INFORMATION>(block.Get());
    ULONG needed = 0;
    status = target->QueryValueKey(&name, KeyValuePartialInformation, info, static_cast<ULONG>(bytes), &needed);
    if (status == STATUS_BUFFER_OVERFLOW || (NT_SUCCESS(status) && info->DataLength > length)) {
        status = STATUS_UNSUCCESSFUL;  // never truncated
    } else if (NT_SUCCESS(status)) {
        RtlCopyMemory(buffer, info->Data, info->DataLength);
        *dataLength = info->DataLength;
    }
    return status;
}

}  // namespace

NTSTATUS AccessDeviceSetting(PDEVICE_OBJECT deviceObject, ULONG operation, PCWSTR subkeyName, PCWSTR valueName,
                             ULONG valueType, PVOID buffer, ULONG length)
{
    ULONG dataLength = 0;
    return AccessSetting(deviceObject, operation, subkeyName, valueName, valueType, buffer, length, &dataLength);
}

NTSTATUS ReadExactBinarySetting(PDEVICE_OBJECT deviceObject, PVOID buffer, ULONG length, PCWSTR valueName)
{
    ULONG dataLength = 0;
    NTSTATUS status =
        AccessSetting(deviceObject, SettingRead, nullptr, valueName, REG_BINARY, buffer, length, &dataLength);
    return NT_SUCCESS(status) && dataLength != length ? STATUS_UNSUCCESSFUL : status;
}

NTSTATUS AccessBinarySetting(PDEVICE_OBJECT deviceObject, ULONG operation, PVOID buffer, ULONG length, PCWSTR valueName)
{
    return AccessDeviceSetting(deviceObject, operation, nullptr, valueName, REG_BINARY, buffer, length);
}

NTSTATUS AccessIndexedBinarySetting(PDEVICE_OBJECT deviceObject, ULONG operation, PVOID buffer, ULONG length,
                                    PCWSTR baseName, ULONG index)
{
    WCHAR name[kIndexedNameChars + 1];
    RtlStringCchPrintfW(name, ARRAYSIZE(name), L"%s%d", baseName, index);
    return AccessBinarySetting(deviceObject, operation, buffer, length, name);
}
