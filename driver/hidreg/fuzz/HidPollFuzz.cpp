// Status reports of the polled HID-register headset as its poll thread receives them every 50 ms: replies of
// any length or stalls, while the render engine runs blocks through the attenuation stage; then the HAL stops,
// the device leaves and the stack is torn down.
#include "driver/core/StreamEngine.h"
#include "driver/hidreg/Uac1HidHal.h"
#include "driver/host/usb/HidRegFixtures.h"
#include "driver/uac1/Uac1StreamingParser.h"
#include "driver/uac1/fuzz/FuzzPlug.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <vector>

namespace {

const host::ControlMatch kPoll = {0xA1, 0x01, 0x0100, host::hidreg::kHidInterface};

host::ControlReply Reply(FuzzedDataProvider& data)
{
    if (data.ConsumeIntegralInRange<int>(0, 7) == 0)
        return host::ControlReply::Stall();
    return host::ControlReply::Value(data.ConsumeBytes<UCHAR>(data.ConsumeIntegralInRange<size_t>(0, 4)));
}

CStreamEngine* RenderEngine(IAudioHal* hal)
{
    for (ULONG i = 0; i < hal->GetStreamEngineCount(); ++i) {
        IStreamEngine* engine = nullptr;
        if (NT_SUCCESS(hal->GetStreamEngine(i, &engine)) && !engine->IsCapture())
            return static_cast<CStreamEngine*>(engine);
    }
    return nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    static PDRIVER_OBJECT driver = [] {
        RegisterHidRegHal();
        return host::CreateDriverObject(L"KALVOR4210");
    }();
    FuzzedDataProvider data(bytes, size);
    host::CFuzzInput input;
    fuzzplug::ResetRegistry();

    auto device = host::CreateHidRegDevice(host::PolledHidRegOptions());
    // The replies in the order the polls take them; the last one stays for every later poll.
    std::vector<host::ControlReply> replies;
    for (int n = data.ConsumeIntegralInRange<int>(1, 48); n > 0 && data.remaining_bytes() > 0; --n)
        replies.push_back(Reply(data));
    if (replies.empty())
        replies.push_back(host::ControlReply::Value({0x10, 0, 0}));
    device->Script(kPoll, replies.back());
    for (size_t i = replies.size(); i-- > 0;)
        device->Script(kPoll, replies[i], 1);

    fuzzplug::CPlug plug(driver, std::move(device));
    if (!NT_SUCCESS(plug.Init()))
        return 0;
    IAudioHal* hal = plug.Hal();
    CStreamEngine* render = RenderEngine(hal);
    WAVEFORMATEXTENSIBLE stereo = {};
    if (render && uac1::MakeFormatRecord(2, 2, 16, 48000, false, &stereo))
        render->SetCurrentFormat(stereo);
    if (NT_SUCCESS(hal->Start())) {
        std::vector<SHORT> pcm(2 * 48);
        for (size_t step = 0; step < replies.size() + 2; ++step) {
            host::AdvanceTimeMs(50);
            host::WaitForIdle();
            if (render) {
                for (size_t i = 0; i < pcm.size(); ++i)
                    pcm[i] = static_cast<SHORT>(i * 683);
                render->ProcessBuffer(pcm.data(), static_cast<ULONG>(pcm.size() * sizeof(SHORT)));
            }
        }
        hal->Stop();
    }
    return 0;
}
