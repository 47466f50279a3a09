// What the started 2.0 headset hands back while both engines stream: feedback values, per-packet statuses and
// empty packets of the isochronous transfers, the device clock running fast or slow, and the interrupt messages
// (any length, mostly six bytes with fields near the headset's entities) the status thread receives. The clients
// close, the HAL stops, the device leaves and the stack is torn down.
#include "driver/core/CyclicStreamEngine.h"
#include "driver/core/UsbAudioDevice.h"
#include "driver/host/Registry.h"
#include "driver/host/fuzz/FuzzHost.h"
#include "driver/host/usb/AudioFixtures.h"
#include "driver/host/usb/SimUsbStack.h"
#include "driver/uac1/fuzz/FuzzPlug.h"
#include "driver/uac1/tests/EngineTestHost.h"
#include "driver/uac2/Uac2Hal.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <vector>

namespace {

class CDevice : public CUsbAudioDevice
{
public:
    CDevice() : CUsbAudioDevice(nullptr) {}
};

void OnControlChange(PVOID, PVOID, PVOID) {}

const USBD_STATUS kStatuses[] = {
    USBD_STATUS_SUCCESS,        USBD_STATUS_CRC,          USBD_STATUS_DATA_OVERRUN, USBD_STATUS_DATA_UNDERRUN,
    USBD_STATUS_BUFFER_OVERRUN, USBD_STATUS_NOT_ACCESSED, USBD_STATUS_XACT_ERROR,   USBD_STATUS_BABBLE_DETECTED,
};

const UCHAR kIsoEndpoints[] = {host::fixture::kRenderEndpoint, host::fixture::kFeedbackEndpoint,
                               host::fixture::kCaptureEndpoint};

// An interrupt message: bInfo, bAttribute, wValue (channel, selector), wIndex (interface, entity); or any bytes.
std::vector<UCHAR> Message(FuzzedDataProvider& data)
{
    if (data.ConsumeIntegralInRange<int>(0, 3) == 0)
        return data.ConsumeBytes<UCHAR>(data.ConsumeIntegralInRange<size_t>(0, 8));
    return {data.ConsumeIntegralInRange<UCHAR>(0, 3), data.ConsumeIntegralInRange<UCHAR>(0, 3),
            data.ConsumeIntegralInRange<UCHAR>(0, 3), data.ConsumeIntegralInRange<UCHAR>(0, 12),
            data.ConsumeIntegralInRange<UCHAR>(0, 2), data.ConsumeIntegralInRange<UCHAR>(0, 48)};
}

// The first client of each engine, on the engine's first format.
struct Stream
{
    ICyclicControl* engine = nullptr;
    WAVEFORMATEXTENSIBLE format = {};
    enginetest::Client client;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    static PDRIVER_OBJECT driver = [] {
        RegisterUac2Hal();
        return host::CreateDriverObject(L"KALVOR4210");
    }();
    FuzzedDataProvider data(bytes, size);
    host::CFuzzInput input;
    fuzzplug::ResetRegistry();
    host::AudioFixtureOptions options = host::VelmaroProHeadsetOptions();
    options.highSpeed = data.ConsumeBool();
    options.feedback = true;
    options.hid = false;
    std::unique_ptr<host::CSimUsbDevice> device = host::CreateUac2Device(options);
    device->SetClockOffset(data.ConsumeIntegralInRange<LONG>(-2000, 2000));
    host::PhysicalDeviceInfo info;
    info.instancePath = u"USB\\VID_7A7A&PID_4210\\5&1A2B&0&4";
    info.hardwareIds = {u"USB\\VID_7A7A&PID_4210"};
    info.driverKey = fuzzplug::kDriverKey;
    auto stack = std::make_unique<host::CSimUsbStack>(*device, info);
    stack->FollowClock(true);
    PDEVICE_OBJECT fdo = nullptr;
    if (IoCreateDevice(driver, 0, nullptr, FILE_DEVICE_KS, 0, FALSE, &fdo) != STATUS_SUCCESS)
        host::FuzzCheckFailed("IoCreateDevice");
    PDEVICE_OBJECT pdo = stack->PhysicalDeviceObject();
    IoAttachDeviceToDeviceStack(fdo, pdo);
    CUsbAudioDevice* adapter = new (NonPagedPoolNx, kUsbAudioDeviceTag) CDevice;
    auto* hal = static_cast<IAudioHal*>(adapter);
    hal->AddRef();
    PVOID registration = nullptr;
    std::vector<Stream> streams(2);
    if (NT_SUCCESS(hal->Init(nullptr, fdo, pdo, pdo))) {
        hal->RegisterCallback(OnControlChange, nullptr, &registration);
        if (NT_SUCCESS(hal->Start())) {
            for (ULONG i = 0; i < hal->GetStreamEngineCount() && i < streams.size(); ++i) {
                IStreamEngine* engine = nullptr;
                Stream& stream = streams[i];
                if (!NT_SUCCESS(hal->GetStreamEngine(i, &engine)) || !NT_SUCCESS(engine->GetFormat(0, &stream.format))
                    || !NT_SUCCESS(
                        engine->QueryInterface(IID_ICyclicControl, reinterpret_cast<PVOID*>(&stream.engine))))
                    continue;
                stream.client.rate = stream.format.Format.nSamplesPerSec;
                stream.client.channels = stream.format.Format.nChannels;
                if (data.ConsumeBool())
                    enginetest::StartClient(stream.engine, &stream.format, stream.client,
                                            data.ConsumeIntegralInRange<ULONG>(1, 20),
                                            data.ConsumeIntegralInRange<ULONG>(1, 8));
            }
            while (data.remaining_bytes() > 0) {
                switch (data.ConsumeIntegralInRange<int>(0, 3)) {
                case 0:
                    device->PushInData(host::fixture::kInterruptEndpoint, Message(data));
                    break;
                case 1:
                    device->SetFeedbackValue(host::fixture::kFeedbackEndpoint,
                                             data.ConsumeBool() ? host::FeedbackValueFor(
                                                 data.ConsumeIntegralInRange<ULONG>(8000, 200000), options.highSpeed)
                                                                : data.ConsumeIntegral<ULONG>());
                    break;
                case 2: {
                    host::IsoPacketFault fault;
                    fault.packet = data.ConsumeIntegralInRange<ULONG>(0, 40);
                    fault.status = data.PickValueInArray(kStatuses);
                    fault.empty = data.ConsumeBool();
                    device->QueueIsoFault(data.PickValueInArray(kIsoEndpoints), fault);
                    break;
                }
                default:
                    host::AdvanceTimeMs(data.ConsumeIntegralInRange<int>(1, 30));
                    break;
                }
            }
            for (Stream& stream : streams)
                if (stream.engine && stream.client.self)
                    stream.engine->CloseClient(stream.client.self->Registration);
            hal->Stop();
        }
        if (registration)
            hal->UnregisterCallback(registration);
    }
    for (Stream& stream : streams)
        if (stream.engine)
            stream.engine->Release();
    stack->FollowClock(false);
    device->Disconnect();
    hal->Release();
    IoDetachDevice(pdo);
    IoDeleteDevice(fdo);
    stack.reset();
    device.reset();
    return 0;
}
