// The INI importer on any file text and any hardware id of the device: the file is "\SystemRoot\KALVOR4210.INI"
// and its values land in the device's Settings key.
#include "driver/core/IniImport.h"
#include "driver/host/File.h"
#include "driver/host/Io.h"
#include "driver/host/Registry.h"
#include "driver/host/fuzz/FuzzHost.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdio>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    static PDRIVER_OBJECT driver = host::CreateDriverObject(L"KALVOR4210");
    static const std::string file = host::SystemRootFolder() + "/KALVOR4210.INI";
    FuzzedDataProvider data(bytes, size);
    host::CFuzzInput input;
    host::ResetRegistry();
    // The hardware id: a line of the input, as 8-bit text widened.
    const std::string id = data.ConsumeRandomLengthString(200);
    host::PhysicalDeviceInfo info;
    info.instancePath = u"USB\\VID_2E1A&PID_4210\\5&1A2B&0&3";
    info.hardwareIds = {std::u16string(id.begin(), id.end()), u"USB\\VID_2E1A&PID_4210"};
    info.driverKey = u"{4d36e96c-e325-11ce-bfc1-08002be10318}\\0004";
    const std::string text = data.ConsumeRemainingBytesAsString();
    if (FILE* out = std::fopen(file.c_str(), "wb")) {
        std::fwrite(text.data(), 1, text.size(), out);
        std::fclose(out);
    }
    PDEVICE_OBJECT pdo = host::CreatePhysicalDevice(info);
    PDEVICE_OBJECT fdo = nullptr;
    if (IoCreateDevice(driver, 0, nullptr, FILE_DEVICE_KS, 0, FALSE, &fdo) != STATUS_SUCCESS)
        host::FuzzCheckFailed("IoCreateDevice");
    IoAttachDeviceToDeviceStack(fdo, pdo);
    IniImport(fdo);
    IoDetachDevice(pdo);
    IoDeleteDevice(fdo);
    host::DeletePhysicalDevice(pdo);
    return 0;
}
