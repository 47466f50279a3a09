// The in-memory registry, the \SystemRoot folder and named callback objects.
#include "driver/host/Callback.h"
#include "driver/host/File.h"
#include "driver/host/Registry.h"
#include "driver/host/Rtl.h"
#include "driver/host/testing/HostTest.h"

#include <cstdio>
#include <fstream>

namespace {

class RegistryTest : public host::HostTest
{
protected:
    void SetUp() override
    {
        HostTest::SetUp();
        host::ResetRegistry();
    }

    HANDLE Create(HANDLE root, PCWSTR name, NTSTATUS expected = STATUS_SUCCESS, ULONG* disposition = nullptr)
    {
        UNICODE_STRING text;
        RtlInitUnicodeString(&text, name);
        OBJECT_ATTRIBUTES attributes;
        InitializeObjectAttributes(&attributes, &text, OBJ_CASE_INSENSITIVE | OBJ_KERNEL_HANDLE, root, nullptr);
        HANDLE key = nullptr;
        EXPECT_EQ(ZwCreateKey(&key, KEY_ALL_ACCESS, &attributes, 0, nullptr, REG_OPTION_NON_VOLATILE, disposition),
                  expected);
        return key;
    }
};

TEST_F(RegistryTest, KeysAreCreatedOneLevelAtATimeAndMatchWithoutCase)
{
    HANDLE machine = Create(nullptr, L"\\Registry\\Machine");
    Create(nullptr, L"\\Registry\\Machine\\A\\B", STATUS_OBJECT_PATH_NOT_FOUND);
    ULONG disposition = 0;
    HANDLE settings = Create(machine, L"Settings", STATUS_SUCCESS, &disposition);
    EXPECT_EQ(disposition, static_cast<ULONG>(REG_CREATED_NEW_KEY));
    HANDLE again = Create(nullptr, L"\\REGISTRY\\machine\\SETTINGS", STATUS_SUCCESS, &disposition);
    EXPECT_EQ(disposition, static_cast<ULONG>(REG_OPENED_EXISTING_KEY));

    // A key with a subkey cannot go; once empty it can, and its other handles see it deleted.
    HANDLE unit = Create(settings, L"Unit01");
    EXPECT_EQ(ZwDeleteKey(settings), STATUS_CANNOT_DELETE);
    EXPECT_EQ(ZwDeleteKey(unit), STATUS_SUCCESS);
    EXPECT_EQ(ZwDeleteKey(settings), STATUS_SUCCESS);
    UNICODE_STRING name;
    RtlInitUnicodeString(&name, L"X");
    ULONG value = 1;
    EXPECT_EQ(ZwSetValueKey(again, &name, 0, REG_BINARY, &value, 4), STATUS_KEY_DELETED);
    EXPECT_FALSE(host::RegistryKeyExists(u"\\Registry\\Machine\\Settings"));
    for (HANDLE h : {machine, settings, again, unit})
        ZwClose(h);
}

TEST_F(RegistryTest, ValueRecordsReportShortBuffersAsTheKernelDoes)
{
    HANDLE machine = Create(nullptr, L"\\Registry\\Machine");
    UNICODE_STRING name;
    RtlInitUnicodeString(&name, L"ASIOMLSampleRate");
    ULONG rate = 48000;
    ASSERT_EQ(ZwSetValueKey(machine, &name, 0, REG_BINARY, &rate, sizeof(rate)), STATUS_SUCCESS);

    struct Case
    {
        const char* name;
        KEY_VALUE_INFORMATION_CLASS infoClass;
        ULONG length;
        NTSTATUS status;
        ULONG needed;
    } cases[] = {
        {"partial, header short", KeyValuePartialInformation, 8, STATUS_BUFFER_TOO_SMALL, 16},
        {"partial, data short", KeyValuePartialInformation, 14, STATUS_BUFFER_OVERFLOW, 16},
        {"partial, fits", KeyValuePartialInformation, 16, STATUS_SUCCESS, 16},
        {"full, data short", KeyValueFullInformation, 30, STATUS_BUFFER_OVERFLOW, 20 + 32 + 4},
        {"full, fits", KeyValueFullInformation, 64, STATUS_SUCCESS, 20 + 32 + 4},
        {"basic, fits", KeyValueBasicInformation, 64, STATUS_SUCCESS, 12 + 32},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        alignas(8) UCHAR buffer[64] = {};
        ULONG needed = 0;
        EXPECT_EQ(ZwQueryValueKey(machine, &name, c.infoClass, buffer, c.length, &needed), c.status);
        EXPECT_EQ(needed, c.needed);
        if (c.infoClass == KeyValuePartialInformation && c.status != STATUS_BUFFER_TOO_SMALL) {
            auto* info = reinterpret_cast<PKEY_VALUE_PARTIAL_INFORMATION>(buffer);
            EXPECT_EQ(info->Type, static_cast<ULONG>(REG_BINARY));
            EXPECT_EQ(info->DataLength, 4u);
            if (c.status == STATUS_SUCCESS) {
                EXPECT_EQ(*reinterpret_cast<ULONG*>(info->Data), 48000u);
            }
        }
        if (c.infoClass == KeyValueFullInformation && c.status == STATUS_SUCCESS) {
            auto* info = reinterpret_cast<PKEY_VALUE_FULL_INFORMATION>(buffer);
            EXPECT_EQ(*reinterpret_cast<ULONG*>(buffer + info->DataOffset), 48000u);
        }
    }
    UNICODE_STRING missing;
    RtlInitUnicodeString(&missing, L"IniVersion");
    ULONG needed;
    UCHAR buffer[32];
    EXPECT_EQ(ZwQueryValueKey(machine, &missing, KeyValuePartialInformation, buffer, sizeof(buffer), &needed),
              STATUS_OBJECT_NAME_NOT_FOUND);

    alignas(8) UCHAR keyInfo[64];
    ASSERT_EQ(ZwQueryKey(machine, KeyBasicInformation, keyInfo, sizeof(keyInfo), &needed), STATUS_SUCCESS);
    auto* basic = reinterpret_cast<PKEY_BASIC_INFORMATION>(keyInfo);
    EXPECT_EQ(std::u16string(reinterpret_cast<char16_t*>(basic->Name), basic->NameLength / 2), u"Machine");
    EXPECT_EQ(ZwEnumerateValueKey(machine, 1, KeyValueBasicInformation, keyInfo, sizeof(keyInfo), &needed),
              STATUS_NO_MORE_ENTRIES);
    ZwClose(machine);
}

TEST_F(RegistryTest, SystemRootFilesReadByteByByteToTheEnd)
{
    std::string path = host::SystemRootFolder() + "/Kalvor4210.ini";
    std::ofstream(path) << "ab";
    UNICODE_STRING name;
    RtlInitUnicodeString(&name, L"\\SystemRoot\\KALVOR4210.INI");
    OBJECT_ATTRIBUTES attributes;
    InitializeObjectAttributes(&attributes, &name, OBJ_CASE_INSENSITIVE | OBJ_KERNEL_HANDLE, nullptr, nullptr);
    HANDLE file;
    IO_STATUS_BLOCK io;
    ASSERT_EQ(ZwCreateFile(&file, GENERIC_READ, &attributes, &io, nullptr, FILE_ATTRIBUTE_NORMAL, FILE_SHARE_READ,
                           FILE_OPEN, FILE_SYNCHRONOUS_IO_NONALERT, nullptr, 0),
              STATUS_SUCCESS);
    FILE_STANDARD_INFORMATION info;
    ASSERT_EQ(ZwQueryInformationFile(file, &io, &info, sizeof(info), FileStandardInformation), STATUS_SUCCESS);
    EXPECT_EQ(info.EndOfFile.QuadPart, 2);
    std::string read;
    for (LONGLONG offset = 0;; ++offset) {
        char c;
        LARGE_INTEGER at;
        at.QuadPart = offset;
        NTSTATUS status = ZwReadFile(file, nullptr, nullptr, nullptr, &io, &c, 1, &at, nullptr);
        if (status == STATUS_END_OF_FILE)
            break;
        ASSERT_EQ(status, STATUS_SUCCESS);
        read += c;
    }
    EXPECT_EQ(read, "ab");
    ZwClose(file);
    std::remove(path.c_str());

    const PCWSTR refused[] = {L"\\SystemRoot\\..\\etc\\passwd", L"\\SystemRoot\\.\\x", L"\\??\\C:\\x.ini"};
    for (PCWSTR bad : refused) {
        RtlInitUnicodeString(&name, bad);
        EXPECT_FALSE(NT_SUCCESS(ZwCreateFile(&file, GENERIC_READ, &attributes, &io, nullptr, 0, FILE_SHARE_READ,
                                             FILE_OPEN, 0, nullptr, 0)));
    }
}

struct Notified
{
    int calls = 0;
    PVOID argument = nullptr;
};

void RecordNotification(PVOID context, PVOID argument1, PVOID)
{
    auto* n = static_cast<Notified*>(context);
    ++n->calls;
    n->argument = argument1;
}

TEST_F(RegistryTest, TemporaryCallbackObjectGoesWithItsLastReference)
{
    UNICODE_STRING name;
    RtlInitUnicodeString(&name, L"\\Callback\\HostTest");
    OBJECT_ATTRIBUTES attributes;
    InitializeObjectAttributes(&attributes, &name, OBJ_CASE_INSENSITIVE, nullptr, nullptr);
    PCALLBACK_OBJECT object, opened;
    ASSERT_EQ(ExCreateCallback(&object, &attributes, TRUE, TRUE), STATUS_SUCCESS);
    ASSERT_EQ(ExCreateCallback(&opened, &attributes, FALSE, TRUE), STATUS_SUCCESS);
    EXPECT_EQ(object, opened);
    ObDereferenceObject(opened);

    Notified first, second;
    PVOID r1 = ExRegisterCallback(object, RecordNotification, &first);
    PVOID r2 = ExRegisterCallback(object, RecordNotification, &second);
    ExNotifyCallback(object, &first, nullptr);
    EXPECT_EQ(first.calls, 1);
    EXPECT_EQ(second.argument, &first);
    ExUnregisterCallback(r1);
    ExNotifyCallback(object, nullptr, nullptr);
    EXPECT_EQ(first.calls, 1);
    EXPECT_EQ(second.calls, 2);

    ObDereferenceObject(object);
    EXPECT_TRUE(host::CallbackObjectExists(L"\\CALLBACK\\hosttest"));  // the registration holds it
    ExUnregisterCallback(r2);
    EXPECT_FALSE(host::CallbackObjectExists(L"\\Callback\\HostTest"));
    EXPECT_EQ(ExCreateCallback(&opened, &attributes, FALSE, TRUE), STATUS_OBJECT_NAME_NOT_FOUND);
}

}  // namespace
