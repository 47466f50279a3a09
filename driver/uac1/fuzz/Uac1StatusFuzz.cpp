// Status words of the AudioControl interrupt pipe as the 1.0 HAL's status thread receives them: the headset
// starts, takes the input's transfers (any length), and stops; the device leaves and the stack is torn down.
#include "driver/host/usb/AudioFixtures.h"
#include "driver/uac1/Uac1Hal.h"
#include "driver/uac1/fuzz/FuzzPlug.h"

#include <fuzzer/FuzzedDataProvider.h>

namespace {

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
    fuzzplug::ResetRegistry();
    fuzzplug::CPlug plug(driver, host::CreateVelmaroProHeadset());
    IAudioHal* hal = plug.Hal();
    host::CSimUsbDevice* device = &plug.Device();
    PVOID registration = nullptr;
    if (NT_SUCCESS(plug.Init())) {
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
    return 0;
}
