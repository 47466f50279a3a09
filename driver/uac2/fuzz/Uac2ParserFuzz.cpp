// The Audio Class 2.0 AudioControl parser on any class-specific descriptors behind an AudioControl interface,
// with the device's replies to the clock and unit requests (CUR and RANGE) taken from the input.
#include "driver/audioclass/tests/UacTestHost.h"
#include "driver/host/fuzz/FuzzHost.h"
#include "driver/uac2/Uac2Entities.h"

#include <fuzzer/FuzzedDataProvider.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    static PDRIVER_OBJECT driver = host::CreateDriverObject(L"KALVOR4210");
    FuzzedDataProvider data(bytes, size);
    host::CFuzzInput input;
    host::ResetRegistry();
    host::PhysicalDeviceInfo info;
    info.instancePath = u"USB\\VID_7A7A&PID_0001\\5&1&0&7";
    info.hardwareIds = {u"USB\\VID_7A7A&PID_0001"};
    info.driverKey = u"{4d36e96c-e325-11ce-bfc1-08002be10318}\\0007";
    PDEVICE_OBJECT pdo = host::CreatePhysicalDevice(info);
    PDEVICE_OBJECT fdo = nullptr;
    if (IoCreateDevice(driver, 0, nullptr, FILE_DEVICE_KS, 0, FALSE, &fdo) != STATUS_SUCCESS)
        host::FuzzCheckFailed("IoCreateDevice");
    IoAttachDeviceToDeviceStack(fdo, pdo);
    {
        host::AudioFixtureOptions options;
        options.renderFormats.clear();
        options.captureFormats.clear();
        std::unique_ptr<host::CSimUsbDevice> device = host::CreateUac1Device(options);
        for (int n = data.ConsumeIntegralInRange<int>(0, 8); n > 0; --n) {
            const int type = data.PickValueInArray({0xA1, 0xC1});
            const host::ControlMatch match{type, data.ConsumeIntegralInRange<int>(1, 2), -1,
                                           data.ConsumeIntegral<UCHAR>() << 8};
            if (data.ConsumeIntegralInRange<int>(0, 3) == 0)
                device->Script(match, host::ControlReply::Stall());
            else
                device->Script(
                    match,
                    host::ControlReply::Value(data.ConsumeBytes<UCHAR>(data.ConsumeIntegralInRange<size_t>(0, 40))));
        }
        auto* hal = new (NonPagedPoolNx, uactest::kTestTag) uactest::CTestHal(device.get());
        hal->AddRef();
        if (hal->Init(nullptr, fdo, nullptr, nullptr) != STATUS_SUCCESS)
            host::FuzzCheckFailed("the test HAL's Init");
        std::vector<UCHAR> buffer = {9, 4, 0, 0, 0, 1, 1, 0x20, 0};
        const std::vector<UCHAR> rest = data.ConsumeRemainingBytes<UCHAR>();
        buffer.insert(buffer.end(), rest.begin(), rest.end());
        ParseUac2ControlDescriptors(hal, buffer.data(), static_cast<ULONG>(buffer.size()));
        hal->Release();
    }
    IoDetachDevice(pdo);
    IoDeleteDevice(fdo);
    host::DeletePhysicalDevice(pdo);
    return 0;
}
