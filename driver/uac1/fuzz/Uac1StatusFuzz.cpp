// Status words of the AudioControl interrupt pipe as the 1.0 HAL's status thread receives them: the headset
// starts, takes the input's transfers (any length), and stops; the device leaves and the stack is torn down.
#include "driver/core/UsbAudioDevice.h"
#include "driver/host/Registry.h"
#include "driver/host/fuzz/FuzzHost.h"
#include "driver/host/usb/AudioFixtures.h"
#include "driver/host/usb/SimUsbStack.h"
#include "driver/uac1/Uac1Hal.h"

#include <fuzzer/FuzzedDataProvider.h>

namespace {

class CDevice : public CUsbAudioDevice
{
public:
    CDevice() : CUsbAudioDevice(nullptr) {}
};

void OnControlChange(PVOID, PVOID, PVOID) {}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    static PDRIVER_OBJECT driver = [] {
        RegisterUac1Hal();
        return host::CreateDriverObject(L"KALVOR4210");
    }();
    FuzzedDataProvider data(bytes, size);
    host::CFuzzInput input;
    host::ResetRegistry();
    HANDLE key = nullptr;
    host::CreateRegistryPath(
        u"\\Registry\\Machine\\SYSTEM\\CurrentControlSet\\Enum\\USB\\VID_7A7A&PID_4210\\5&1A2B&0&4", &key);
    ZwClose(key);
    std::unique_ptr<host::CSimUsbDevice> device = host::CreateVelmaroProHeadset();
    host::PhysicalDeviceInfo info;
    info.instancePath = u"USB\\VID_7A7A&PID_4210\\5&1A2B&0&4";
    info.hardwareIds = {u"USB\\VID_7A7A&PID_4210"};
    info.driverKey = u"{4d36e96c-e325-11ce-bfc1-08002be10318}\\0007";
    auto stack = std::make_unique<host::CSimUsbStack>(*device, info);
    PDEVICE_OBJECT fdo = nullptr;
    if (IoCreateDevice(driver, 0, nullptr, FILE_DEVICE_KS, 0, FALSE, &fdo) != STATUS_SUCCESS)
        host::FuzzCheckFailed("IoCreateDevice");
    PDEVICE_OBJECT pdo = stack->PhysicalDeviceObject();
    IoAttachDeviceToDeviceStack(fdo, pdo);
    CUsbAudioDevice* adapter = new (NonPagedPoolNx, kUsbAudioDeviceTag) CDevice;
    auto* hal = static_cast<IAudioHal*>(adapter);
    hal->AddRef();
    PVOID registration = nullptr;
    if (NT_SUCCESS(hal->Init(nullptr, fdo, pdo, pdo))) {
        hal->RegisterCallback(OnControlChange, nullptr, &registration);
        if (NT_SUCCESS(hal->Start())) {
            while (data.remaining_bytes() > 0) {
                const size_t length = data.ConsumeIntegralInRange<size_t>(0, 6);
                device->PushInData(host::fixture::kInterruptEndpoint, data.ConsumeBytes<UCHAR>(length));
                host::WaitForIdle();
            }
            hal->Stop();
        }
        if (registration)
            hal->UnregisterCallback(registration);
    }
    device->Disconnect();
    hal->Release();
    IoDetachDevice(pdo);
    IoDeleteDevice(fdo);
    stack.reset();
    device.reset();
    return 0;
}
