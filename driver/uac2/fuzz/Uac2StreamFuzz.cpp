// What the asynchronous 2.0 headset hands its engines: any raw feedback values over time and per-packet
// statuses of the data and feedback endpoints while a client renders, or capture packets while a client
// captures, at full or high speed; then the client closes and the engine goes.
#include "driver/audioclass/Controls.h"
#include "driver/core/AudioHal.h"
#include "driver/core/tests/EngineFakes.h"
#include "driver/host/fuzz/FuzzHost.h"
#include "driver/host/usb/AudioFixtures.h"
#include "driver/uac1/tests/EngineTestHost.h"
#include "driver/uac2/Uac2Engines.h"

#include <fuzzer/FuzzedDataProvider.h>

using namespace enginetest;

namespace {

// A HAL with the fixture's clock source among its audio objects, answering IID_IUsbDevice with the bus face.
class CClockHal : public CAudioHal
{
public:
    CClockHal(PUNKNOWN outer, CSimUsb* usb) : CAudioHal(outer), m_usb(usb) {}
    NTSTATUS NonDelegatingQueryInterface(REFIID iid, PVOID* object) override
    {
        if (IsEqualGUID(iid, IID_IUsbDevice))
            return AnswerQuery(static_cast<IUsbDevice*>(m_usb), object);
        return CAudioHal::NonDelegatingQueryInterface(iid, object);
    }
    NTSTATUS BuildDevice() override
    {
        CClockControl* clock = Make<CClockControl>(nullptr, host::fixture::kClockSource);
        NTSTATUS status = AddAudioObject(clock);
        clock->Release();
        return status;
    }

private:
    CSimUsb* m_usb;
};

const USBD_STATUS kStatuses[] = {
    USBD_STATUS_SUCCESS,      USBD_STATUS_CRC,        USBD_STATUS_DATA_OVERRUN,           USBD_STATUS_DATA_UNDERRUN,
    USBD_STATUS_NOT_ACCESSED, USBD_STATUS_XACT_ERROR, USBD_STATUS_ISO_NOT_ACCESSED_BY_HW,
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    FuzzedDataProvider data(bytes, size);
    host::CFuzzInput input;
    host::AudioFixtureOptions options;
    options.highSpeed = data.ConsumeBool();
    options.feedback = true;
    const ULONG rate = data.PickValueInArray({44100u, 48000u, 96000u});
    options.rates = {rate};
    const bool capture = data.ConsumeBool();
    auto device = std::make_unique<host::CSimUsbDevice>(host::MakeUac2Descriptors(options));
    host::InstallUac2Model(*device, options);
    auto stack = std::make_unique<host::CSimUsbStack>(*device);
    stack->FollowClock(true);
    auto* usb = Make<CSimUsb>(*device, *stack);
    auto* hal = Make<CClockHal>(nullptr, usb);
    CCyclicStreamEngine* engine = nullptr;
    if (capture)
        engine = Make<CUac2CaptureEngine>(nullptr, host::fixture::kCaptureInterface,
                                          host::fixture::kCaptureOutputTerminal, host::fixture::kClockSource);
    else
        engine = Make<CUac2RenderEngine>(nullptr, host::fixture::kRenderInterface, host::fixture::kRenderInputTerminal,
                                         host::fixture::kClockSource);
    WAVEFORMATEXTENSIBLE format = Format(capture ? 1 : 2, rate, 16);
    Client client;
    client.rate = rate;
    client.channels = format.Format.nChannels;
    const UCHAR dataEndpoint = capture ? host::fixture::kCaptureEndpoint : host::fixture::kRenderEndpoint;
    if (NT_SUCCESS(hal->Init(nullptr, nullptr, nullptr, nullptr))
        && NT_SUCCESS(engine->Init(capture ? 1 : 0, hal->NonDelegatingUnknown()))
        && NT_SUCCESS(engine->AddFormatWithAltSetting(&format, 1))) {
        device->SetFeedbackValue(host::fixture::kFeedbackEndpoint, host::FeedbackValueFor(rate, options.highSpeed));
        StartClient(engine, &format, client, data.ConsumeIntegralInRange<ULONG>(1, 20),
                    data.ConsumeIntegralInRange<ULONG>(1, 8));
        while (data.remaining_bytes() > 0) {
            switch (data.ConsumeIntegralInRange<int>(0, 2)) {
            case 0:
                device->SetFeedbackValue(host::fixture::kFeedbackEndpoint, data.ConsumeIntegral<ULONG>());
                break;
            case 1: {
                host::IsoPacketFault fault;
                fault.packet = data.ConsumeIntegralInRange<ULONG>(0, 80);
                fault.status = data.PickValueInArray(kStatuses);
                fault.empty = data.ConsumeBool();
                device->QueueIsoFault(data.ConsumeBool() ? dataEndpoint : host::fixture::kFeedbackEndpoint, fault);
                break;
            }
            default:
                break;
            }
            host::AdvanceTimeMs(data.ConsumeIntegralInRange<int>(1, 30));
        }
        if (client.self)
            engine->CloseClient(client.self->Registration);
    }
    engine->Release();
    stack->FollowClock(false);
    hal->Release();
    usb->Release();
    stack.reset();
    device.reset();
    return 0;
}
