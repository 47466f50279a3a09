// The in-memory registry: keys under "\Registry", values, the Zw routines and their information records.
#pragma once

#include "driver/host/Object.h"

#include <string>
#include <vector>

#define REG_NONE      0
#define REG_SZ        1
#define REG_EXPAND_SZ 2
#define REG_BINARY    3
#define REG_DWORD     4
#define REG_MULTI_SZ  7
#define REG_QWORD     11

#define KEY_QUERY_VALUE        0x0001
#define KEY_SET_VALUE          0x0002
#define KEY_CREATE_SUB_KEY     0x0004
#define KEY_ENUMERATE_SUB_KEYS 0x0008
#define KEY_NOTIFY             0x0010
#define KEY_READ               0x00020019
#define KEY_WRITE              0x00020006
#define KEY_ALL_ACCESS         0x000F003F

#define REG_OPTION_NON_VOLATILE 0x00000000L
#define REG_OPTION_VOLATILE     0x00000001L
#define REG_CREATED_NEW_KEY     0x00000001L
#define REG_OPENED_EXISTING_KEY 0x00000002L

typedef enum _KEY_VALUE_INFORMATION_CLASS
{
    KeyValueBasicInformation,
    KeyValueFullInformation,
    KeyValuePartialInformation,
} KEY_VALUE_INFORMATION_CLASS;

typedef enum _KEY_INFORMATION_CLASS
{
    KeyBasicInformation,
    KeyNodeInformation,
    KeyFullInformation,
} KEY_INFORMATION_CLASS;

typedef struct _KEY_VALUE_BASIC_INFORMATION
{
    ULONG TitleIndex;
    ULONG Type;
    ULONG NameLength;
    WCHAR Name[1];
} KEY_VALUE_BASIC_INFORMATION, *PKEY_VALUE_BASIC_INFORMATION;

typedef struct _KEY_VALUE_FULL_INFORMATION
{
    ULONG TitleIndex;
    ULONG Type;
    ULONG DataOffset;
    ULONG DataLength;
    ULONG NameLength;
    WCHAR Name[1];
} KEY_VALUE_FULL_INFORMATION, *PKEY_VALUE_FULL_INFORMATION;

typedef struct _KEY_VALUE_PARTIAL_INFORMATION
{
    ULONG TitleIndex;
    ULONG Type;
    ULONG DataLength;
    UCHAR Data[1];
} KEY_VALUE_PARTIAL_INFORMATION, *PKEY_VALUE_PARTIAL_INFORMATION;

typedef struct _KEY_BASIC_INFORMATION
{
    LARGE_INTEGER LastWriteTime;
    ULONG TitleIndex;
    ULONG NameLength;
    WCHAR Name[1];
} KEY_BASIC_INFORMATION, *PKEY_BASIC_INFORMATION;

typedef struct _KEY_NODE_INFORMATION
{
    LARGE_INTEGER LastWriteTime;
    ULONG TitleIndex;
    ULONG ClassOffset;
    ULONG ClassLength;
    ULONG NameLength;
    WCHAR Name[1];
} KEY_NODE_INFORMATION, *PKEY_NODE_INFORMATION;

typedef struct _KEY_FULL_INFORMATION
{
    LARGE_INTEGER LastWriteTime;
    ULONG TitleIndex;
    ULONG ClassOffset;
    ULONG ClassLength;
    ULONG SubKeys;
    ULONG MaxNameLen;
    ULONG MaxClassLen;
    ULONG Values;
    ULONG MaxValueNameLen;
    ULONG MaxValueDataLen;
    WCHAR Class[1];
} KEY_FULL_INFORMATION, *PKEY_FULL_INFORMATION;

static_assert(offsetof(KEY_VALUE_PARTIAL_INFORMATION, Data) == 12, "partial information layout");
static_assert(offsetof(KEY_VALUE_FULL_INFORMATION, Name) == 20, "full information layout");
static_assert(offsetof(KEY_BASIC_INFORMATION, Name) == 16, "key basic information layout");

// Names are absolute ("\Registry\Machine\...") or relative to attributes->RootDirectory; case-insensitive.
// ZwCreateKey makes one missing level only, as the kernel does: the parent must exist.
NTSTATUS ZwCreateKey(PHANDLE key, ACCESS_MASK access, POBJECT_ATTRIBUTES attributes, ULONG titleIndex,
                     PUNICODE_STRING keyClass, ULONG createOptions, PULONG disposition);
NTSTATUS ZwOpenKey(PHANDLE key, ACCESS_MASK access, POBJECT_ATTRIBUTES attributes);
// A buffer shorter than the fixed part gives STATUS_BUFFER_TOO_SMALL, one shorter than the whole record
// STATUS_BUFFER_OVERFLOW with the fixed part filled; resultLength is the whole record's size in both cases.
NTSTATUS ZwQueryValueKey(HANDLE key, PUNICODE_STRING valueName, KEY_VALUE_INFORMATION_CLASS infoClass, PVOID buffer,
                         ULONG length, PULONG resultLength);
NTSTATUS ZwSetValueKey(HANDLE key, PUNICODE_STRING valueName, ULONG titleIndex, ULONG type, PVOID data, ULONG dataSize);
NTSTATUS ZwDeleteValueKey(HANDLE key, PUNICODE_STRING valueName);
NTSTATUS ZwEnumerateKey(HANDLE key, ULONG index, KEY_INFORMATION_CLASS infoClass, PVOID buffer, ULONG length,
                        PULONG resultLength);
NTSTATUS ZwEnumerateValueKey(HANDLE key, ULONG index, KEY_VALUE_INFORMATION_CLASS infoClass, PVOID buffer, ULONG length,
                             PULONG resultLength);
NTSTATUS ZwQueryKey(HANDLE key, KEY_INFORMATION_CLASS infoClass, PVOID buffer, ULONG length, PULONG resultLength);
// A key with subkeys cannot be deleted; open handles to a deleted key fail with STATUS_KEY_DELETED.
NTSTATUS ZwDeleteKey(HANDLE key);
NTSTATUS ZwFlushKey(HANDLE key);

namespace host {

struct RegistryValue
{
    ULONG type = REG_NONE;
    std::vector<UCHAR> data;
};

// Test and set-up helpers over full paths ("\Registry\Machine\..."); missing keys are created on writes.
void ResetRegistry();
void WriteRegistryValue(const std::u16string& keyPath, const std::u16string& name, ULONG type, const void* data,
                        size_t size);
void WriteRegistryString(const std::u16string& keyPath, const std::u16string& name, const std::u16string& text);
bool ReadRegistryValue(const std::u16string& keyPath, const std::u16string& name, RegistryValue* value);
bool RegistryKeyExists(const std::u16string& keyPath);
std::vector<std::u16string> RegistryValueNames(const std::u16string& keyPath);
// The full path of the key behind a handle, for the host's own device routines.
std::u16string RegistryKeyPath(HANDLE key);
// Opens (creating every missing level) a key by full path; for the host's device and driver keys.
NTSTATUS CreateRegistryPath(const std::u16string& keyPath, PHANDLE key);

}  // namespace host
