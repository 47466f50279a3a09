// The INI importer: a byte-by-byte line reader over the file and the version, mapping and import passes.
#include "driver/core/IniImport.h"

#include "driver/core/IniParser.h"
#include "driver/core/Settings.h"
#include "driver/host/PoolBuffer.h"

namespace {

const ULONG kReaderTag = 'INIP';
const ULONG kLineTag = 'INI ';
const ULONG kLineBufferBytes = 4098;
const ULONG kLineCutChars = 4097;
const ULONG kReadLimit = 0x7FFFFFFF;
const ULONG kHardwareIdBytes = 1000;
const ULONG kHardwareIdChars = 99;
const ULONG kModuleNameBytes = 100;
const size_t kPathChars = 50;
const size_t kHeaderChars = 80;

struct IniReader
{
    HANDLE file;
    IO_STATUS_BLOCK io;
    PCHAR line;
    CHAR section[IniMaxSectionChars + 1];
    CHAR hardwareId[kHardwareIdChars + 1];
    ULONG position;
    ULONG limit;
    PDEVICE_OBJECT device;
    WCHAR path[kPathChars];
};

NTSTATUS OpenFile(IniReader* reader)
{
    UNICODE_STRING name;
    RtlInitUnicodeString(&name, reader->path);
    OBJECT_ATTRIBUTES attributes;
    InitializeObjectAttributes(&attributes, &name, OBJ_CASE_INSENSITIVE | OBJ_KERNEL_HANDLE, nullptr, nullptr);
    reader->position = 0;
    return ZwCreateFile(&reader->file, GENERIC_READ, &attributes, &reader->io, nullptr, FILE_ATTRIBUTE_NORMAL,
                        FILE_SHARE_READ, FILE_OPEN, FILE_SYNCHRONOUS_IO_NONALERT, nullptr, 0);
}

void CloseFile(IniReader* reader)
{
    if (reader->file)
        ZwClose(reader->file);
    reader->file = nullptr;
}

// One line into the line buffer: the number of characters before its CR, or -1 when a read fails (the end of
// the file included, so a last line without a line end is not returned). A line of 4097 characters without CR
// is returned cut there; the next read continues with the rest.
LONG ReadLine(IniReader* reader)
{
    ULONG count = 0;
    for (;;) {
        if (reader->position >= reader->limit)
            return -1;
        CHAR c;
        LARGE_INTEGER offset;
        offset.QuadPart = reader->position;
        NTSTATUS status = ZwReadFile(reader->file, nullptr, nullptr, nullptr, &reader->io, &c, 1, &offset, nullptr);
        if (!NT_SUCCESS(status) || reader->io.Information != 1)
            return -1;
        if (c == '\r') {
            reader->position += 2;  // the CR and the LF after it
            reader->line[count] = '\r';
            reader->line[count + 1] = '\n';
            return static_cast<LONG>(count);
        }
        reader->line[count++] = c;
        ++reader->position;
        if (count == kLineCutChars)
            return static_cast<LONG>(count);
    }
}

// Reads lines until one begins with "[name]" (case-sensitive).
NTSTATUS FindSection(IniReader* reader, const CHAR* name)
{
    CHAR header[kHeaderChars + 1];
    RtlStringCchPrintfA(header, ARRAYSIZE(header), "[%s]", name);
    size_t headerLength = 0;
    RtlStringCchLengthA(header, ARRAYSIZE(header), &headerLength);
    for (;;) {
        LONG count = ReadLine(reader);
        if (count < 0)
            return STATUS_UNSUCCESSFUL;
        if (static_cast<size_t>(count) >= headerLength && RtlEqualMemory(reader->line, header, headerLength))
            return STATUS_SUCCESS;
    }
}

ULONG ReadFileVersion(IniReader* reader)
{
    ULONG version = 0;
    if (!NT_SUCCESS(OpenFile(reader)))
        return 0;
    if (NT_SUCCESS(FindSection(reader, "VERSION"))) {
        IniValueLine parsed;
        for (;;) {
            LONG count = ReadLine(reader);
            if (count < 0 || reader->line[0] == '[')
                break;
            IniLineKind kind =
                ParseIniValueLine(reader->line, static_cast<ULONG>(count), IniMaxVersionValueChars, &parsed);
            if (kind == IniLineKind::NotValue)
                continue;
            if (kind == IniLineKind::Value && parsed.hasNumber)
                version = parsed.firstNumber;
            break;
        }
    }
    CloseFile(reader);
    return version;
}

bool FindMapping(IniReader* reader)
{
    if (!NT_SUCCESS(FindSection(reader, "RSOLVA")))
        return false;
    for (;;) {
        LONG count = ReadLine(reader);
        if (count < 0 || reader->line[0] == '[')
            return false;
        if (MatchIniMappingLine(reader->line, static_cast<ULONG>(count), reader->hardwareId, reader->section,
                                ARRAYSIZE(reader->section)))
            return true;
    }
}

void WriteValue(IniReader* reader, const CHAR* subkey, const IniValueLine& value)
{
    WCHAR name[IniMaxNameChars + 1];
    WCHAR subkeyName[IniMaxSectionChars + 1];
    RtlStringCchPrintfW(name, ARRAYSIZE(name), L"%S", value.name);
    RtlStringCchPrintfW(subkeyName, ARRAYSIZE(subkeyName), L"%S", subkey);
    AccessDeviceSetting(reader->device, SettingWrite, subkey[0] ? subkeyName : nullptr, name, value.type,
                        const_cast<UCHAR*>(value.data), value.dataLength);
}

// Imports every block headed by the mapped section, with or without a subkey, from the current position on.
void ImportSection(IniReader* reader)
{
    CHAR subkey[IniMaxSectionChars + 1];
    LONG count = ReadLine(reader);
    while (count >= 0) {
        if (!MatchIniSectionHeader(reader->line, static_cast<ULONG>(count), reader->section, subkey,
                                   ARRAYSIZE(subkey))) {
            count = ReadLine(reader);
            continue;
        }
        // The block runs to a line that is not a value line, a header (which may open the next block) or the end.
        IniValueLine value;
        for (;;) {
            count = ReadLine(reader);
            if (count < 0 || reader->line[0] == '[')
                break;
            if (ParseIniValueLine(reader->line, static_cast<ULONG>(count), IniMaxValueChars, &value)
                != IniLineKind::Value) {
                count = ReadLine(reader);
                break;
            }
            WriteValue(reader, subkey, value);
        }
    }
}

bool LoadHardwareId(IniReader* reader)
{
    CPoolBuffer<WCHAR> ids;  // and a terminator behind what is read
    if (!ids.AllocateZeroed(PagedPool, kHardwareIdBytes / sizeof(WCHAR) + 1, 'pmeT'))
        return false;
    ULONG got = 0;
    NTSTATUS status = PcGetDeviceProperty(reader->device, DevicePropertyHardwareID, kHardwareIdBytes, ids.Get(), &got);
    size_t length = 0;
    bool ok = NT_SUCCESS(status)
        && NT_SUCCESS(RtlStringCchLengthW(ids.Get(), kHardwareIdBytes / sizeof(WCHAR) + 1, &length)) && length > 0
        && length <= kHardwareIdChars;
    if (ok) {
        for (size_t i = 0; i < length; ++i) {
            WCHAR c = RtlUpcaseUnicodeChar(ids[i]);
            reader->hardwareId[i] = static_cast<CHAR>(c < 0x80 ? c : '?');
        }
        reader->hardwareId[length] = 0;
    }
    return ok;
}

bool BuildPath(IniReader* reader)
{
    WCHAR name[kModuleNameBytes / sizeof(WCHAR) + 1];
    RtlZeroMemory(name, sizeof(name));
    // The stored name may lack a terminator; the buffer keeps one beyond the 100 bytes read.
    if (!NT_SUCCESS(AccessBinarySetting(reader->device, SettingRead, name, kModuleNameBytes, L"ModuleName"))
        || !IsSafeIniFileName(name))
        RtlStringCchCopyW(name, ARRAYSIZE(name), L"KALVOR4210.INI");
    // A name that does not fit the path is not opened cut short.
    return RtlStringCchPrintfW(reader->path, ARRAYSIZE(reader->path), L"\\SystemRoot\\%s", name) == STATUS_SUCCESS;
}

}  // namespace

BOOLEAN IsSafeIniFileName(PCWSTR name)
{
    if (!name || !name[0])
        return FALSE;
    for (size_t i = 0; name[i]; ++i) {
        WCHAR c = name[i];
        if (c < 0x20 || c == '\\' || c == '/' || c == ':' || c == '*' || c == '?' || c == '"' || c == '<' || c == '>'
            || c == '|')
            return FALSE;
        if (c == '.' && name[i + 1] == '.')
            return FALSE;
    }
    return TRUE;
}

void IniImport(PDEVICE_OBJECT deviceObject)
{
    PAGED_CODE();
    CPoolBuffer<IniReader> record;
    if (!record.AllocateZeroed(NonPagedPoolNx, 1, kReaderTag))
        return;
    IniReader* reader = record.Get();
    reader->device = deviceObject;
    reader->limit = kReadLimit;
    CPoolBuffer<CHAR> line;
    if (line.Allocate(PagedPool, kLineBufferBytes, kLineTag))
        reader->line = line.Get();
    if (reader->line && LoadHardwareId(reader) && BuildPath(reader)) {
        ULONG fileVersion = ReadFileVersion(reader);
        ULONG storedVersion = 0;
        AccessBinarySetting(deviceObject, SettingRead, &storedVersion, sizeof(storedVersion), L"IniVersion");
        if (storedVersion < fileVersion && NT_SUCCESS(OpenFile(reader))) {
            if (FindMapping(reader)) {
                ImportSection(reader);
                AccessBinarySetting(deviceObject, SettingWrite, &fileVersion, sizeof(fileVersion), L"IniVersion");
            }
            CloseFile(reader);
        }
    }
}
