// What the headset's microphone hands the 1.0 capture engine: per-packet statuses and empty packets of the
// isochronous transfers and the device clock running fast or slow, while a client captures; then the client
// closes and the engine goes.
#include "driver/core/tests/EngineFakes.h"
#include "driver/host/fuzz/FuzzHost.h"
#include "driver/host/usb/AudioFixtures.h"
#include "driver/uac1/Uac1CaptureEngine.h"
#include "driver/uac1/tests/EngineTestHost.h"

#include <fuzzer/FuzzedDataProvider.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    FuzzedDataProvider data(bytes, size);
    host::CFuzzInput input;
    const host::AudioFixtureOptions options = host::VelmaroProHeadsetOptions();
    auto device = std::make_unique<host::CSimUsbDevice>(host::MakeUac1Descriptors(options));
    host::InstallUac1Model(*device, options);
    device->SetClockOffset(data.ConsumeIntegralInRange<LONG>(-2000, 2000));
    auto stack = std::make_unique<host::CSimUsbStack>(*device);
    stack->FollowClock(true);
    auto* usb = enginetest::Make<enginetest::CSimUsb>(*device, *stack);
    auto* engine = enginetest::Make<CUac1CaptureEngine>(nullptr, host::fixture::kCaptureInterface,
                                                        host::fixture::kCaptureOutputTerminal);
    WAVEFORMATEXTENSIBLE format = enginetest::Format(1, 48000, 16);
    host::SimSignal signal;
    signal.channels = 1;
    device->SetSignal(host::fixture::kCaptureEndpoint, signal);
    enginetest::Client client;
    client.channels = 1;
    if (NT_SUCCESS(engine->Init(1, usb->NonDelegatingUnknown()))
        && NT_SUCCESS(engine->AddFormatWithAltSetting(&format, 1))) {
        const ULONG milliseconds = data.ConsumeIntegralInRange<ULONG>(1, 20);
        const ULONG depth = data.ConsumeIntegralInRange<ULONG>(1, 8);
        enginetest::StartClient(engine, &format, client, milliseconds, depth);
        static const USBD_STATUS kStatuses[] = {
            USBD_STATUS_SUCCESS,        USBD_STATUS_CRC,          USBD_STATUS_DATA_OVERRUN, USBD_STATUS_DATA_UNDERRUN,
            USBD_STATUS_BUFFER_OVERRUN, USBD_STATUS_NOT_ACCESSED, USBD_STATUS_XACT_ERROR,   USBD_STATUS_BABBLE_DETECTED,
        };
        while (data.remaining_bytes() > 0) {
            for (int n = data.ConsumeIntegralInRange<int>(0, 4); n > 0; --n) {
                host::IsoPacketFault fault;
                fault.packet = data.ConsumeIntegralInRange<ULONG>(0, 40);
                fault.status = data.PickValueInArray(kStatuses);
                fault.empty = data.ConsumeBool();
                device->QueueIsoFault(host::fixture::kCaptureEndpoint, fault);
            }
            host::AdvanceTimeMs(data.ConsumeIntegralInRange<int>(1, 30));
        }
        if (client.self)
            engine->CloseClient(client.self->Registration);
    }
    engine->Release();
    stack->FollowClock(false);
    usb->Release();
    stack.reset();
    device.reset();
    return 0;
}
