// The streaming interfaces of a 1.0 or 2.0 headset from the input behind the headset's own AudioControl part:
// alternate settings, AS_GENERAL, format type descriptors with their rate lists, data, class and sync endpoints,
// each descriptor's length right or as the input says. The driver starts on it through the PnP manager; then
// every format a wave pin offers is opened by the audio engine's client, with the input's changes to channels,
// bits and rate, run a few milliseconds of virtual time, stopped and closed. The device leaves and the stack is
// torn down at the end.
#include "driver/entry/fuzz/PnpPlug.h"
#include "driver/host/fuzz/FuzzHost.h"
#include "driver/host/ks/AudioEngineClient.h"
#include "driver/host/usb/AudioFixtures.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstring>
#include <vector>

namespace {

constexpr UCHAR kInterfaceType = 0x04;
constexpr UCHAR kEndpointType = 0x05;
constexpr UCHAR kCsInterface = 0x24;
constexpr UCHAR kCsEndpoint = 0x25;
constexpr UCHAR kAsGeneral = 0x01;
constexpr UCHAR kFormatType = 0x02;
constexpr UCHAR kAudioClass = 0x01;
constexpr UCHAR kStreamingSubclass = 0x02;
constexpr UCHAR kProtocol2 = 0x20;
constexpr size_t kMaxOpens = 8;

const ULONG kRates[] = {48000, 8000, 11025, 16000, 22050, 32000, 44100, 88200, 96000, 176400, 192000, 384000};
// Isochronous data endpoints (asynchronous, adaptive, synchronous) and a feedback endpoint.
const UCHAR kEndpointAttributes[] = {0x05, 0x09, 0x0D, 0x11, 0x25};
const UCHAR kEndpointAddresses[] = {host::fixture::kRenderEndpoint, host::fixture::kCaptureEndpoint,
                                    host::fixture::kFeedbackEndpoint};

struct Build
{
    FuzzedDataProvider& data;
    bool version2;
    std::vector<UCHAR> bytes;

    // One descriptor: its length byte right, or (rarely) any byte; its body cut or padded to that length.
    void Emit(UCHAR type, std::vector<UCHAR> body)
    {
        size_t length = body.size() + 2;
        if (Rare(16))
            length = data.ConsumeIntegral<UCHAR>();
        body.resize(length > 2 ? length - 2 : 0);
        bytes.push_back(static_cast<UCHAR>(length));
        bytes.push_back(type);
        bytes.insert(bytes.end(), body.begin(), body.end());
    }
    // Mostly false: one input in n takes the rare branch (an input of zeros takes none).
    bool Rare(int n) { return data.ConsumeIntegralInRange<int>(0, n - 1) == n - 1; }
    UCHAR Small(UCHAR common, UCHAR low, UCHAR high)
    {
        return data.ConsumeBool() ? data.ConsumeIntegralInRange<UCHAR>(low, high) : common;
    }
    void Le(std::vector<UCHAR>& to, ULONG value, int count)
    {
        for (int i = 0; i < count; ++i)
            to.push_back(static_cast<UCHAR>(value >> (8 * i)));
    }
    ULONG Rate()
    {
        return data.ConsumeBool() ? data.ConsumeIntegral<ULONG>() & 0xFFFFFF : data.PickValueInArray(kRates);
    }

    void Interface(UCHAR number, UCHAR setting, UCHAR endpoints)
    {
        Emit(kInterfaceType,
             {number, setting, endpoints, kAudioClass, Rare(16) ? data.ConsumeIntegral<UCHAR>() : kStreamingSubclass,
              version2 ? kProtocol2 : UCHAR{0}, 0});
    }
    void General(UCHAR link, UCHAR channels)
    {
        if (!version2) {
            // bTerminalLink, bDelay, wFormatTag (PCM, or the type III tags, or any).
            const USHORT tag = data.PickValueInArray<USHORT>({0x0001, 0x0001, 0x0002, 0x1000, 0x2001, 0x0003})
                ^ (data.ConsumeBool() ? data.ConsumeIntegral<USHORT>() : 0);
            std::vector<UCHAR> body = {kAsGeneral, link, 1};
            Le(body, tag, 2);
            Emit(kCsInterface, body);
            return;
        }
        // bTerminalLink, bmControls, bFormatType, bmFormats, bNrChannels, bmChannelConfig, iChannelNames.
        std::vector<UCHAR> body = {kAsGeneral, link, 0, Small(1, 0, 4)};
        Le(body, data.ConsumeBool() ? data.ConsumeIntegral<ULONG>() : 1u, 4);
        body.push_back(channels);
        Le(body, data.ConsumeBool() ? data.ConsumeIntegral<ULONG>() : (channels == 1 ? 0x4u : 0x3u), 4);
        body.push_back(0);
        Emit(kCsInterface, body);
    }
    void Format(UCHAR channels, UCHAR subframe, UCHAR bits)
    {
        if (version2) {
            Emit(kCsInterface, {kFormatType, Small(1, 0, 4), subframe, bits});
            return;
        }
        const UCHAR type = Small(1, 0, 4);
        std::vector<UCHAR> body = {kFormatType, type};
        if (type == 2) {
            Le(body, data.ConsumeIntegral<USHORT>(), 2);  // wMaxBitRate
            Le(body, data.ConsumeIntegral<USHORT>(), 2);  // wSamplesPerFrame
        } else {
            body.insert(body.end(), {channels, subframe, bits});
        }
        // bSamFreqType: 0 a continuous range, else that many discrete rates; the count may disagree with the list.
        const int listed = (data.ConsumeIntegralInRange<int>(0, 4) + 1) % 5;
        const UCHAR said = Rare(4) ? data.ConsumeIntegral<UCHAR>() : static_cast<UCHAR>(listed);
        body.push_back(said);
        for (int i = 0; i < (said == 0 ? 2 : listed); ++i)
            Le(body, Rate(), 3);
        Emit(kCsInterface, body);
    }
    void Endpoint(UCHAR address, UCHAR attributes, USHORT maxPacket, UCHAR sync)
    {
        std::vector<UCHAR> body = {address, attributes};
        Le(body, maxPacket, 2);
        body.push_back(Small(1, 0, 16));  // bInterval
        if (!version2)
            body.insert(body.end(), {static_cast<UCHAR>(attributes & 0x10 ? Small(1, 0, 10) : 0), sync});
        Emit(kEndpointType, body);
    }
    void ClassEndpoint()
    {
        // bmAttributes (1.0: sampling-frequency control), 2.0: bmControls; bLockDelayUnits, wLockDelay.
        std::vector<UCHAR> body = {0x01, Small(version2 ? 0 : 1, 0, 0xFF)};
        if (version2)
            body.push_back(0);
        body.insert(body.end(), {0, 0, 0});
        Emit(kCsEndpoint, body);
    }

    // One streaming interface: maybe an empty alternate 0, then a few alternates of one format each.
    void Streaming(UCHAR number, bool in)
    {
        if (!data.ConsumeBool())
            Interface(number, 0, 0);
        const UCHAR link = Rare(8) ? data.ConsumeIntegralInRange<UCHAR>(0, 12)
                                   : (in ? host::fixture::kCaptureOutputTerminal : host::fixture::kRenderInputTerminal);
        for (int settings = data.ConsumeIntegralInRange<int>(1, 4), k = 1; k <= settings; ++k) {
            const UCHAR channels = Small(in ? 1 : 2, 0, 10);
            const UCHAR subframe = Small(2, 0, 5);
            const UCHAR bits = data.ConsumeBool() ? data.ConsumeIntegral<UCHAR>() : static_cast<UCHAR>(8 * subframe);
            const bool feedback = !in && Rare(4);
            Interface(number, Rare(8) ? data.ConsumeIntegral<UCHAR>() : static_cast<UCHAR>(k), feedback ? 2 : 1);
            // The pieces in order, now and then one left out or a stray descriptor between them.
            for (int piece = 0; piece < 5; ++piece) {
                if (Rare(16))
                    continue;
                if (Rare(16))
                    Emit(data.ConsumeIntegral<UCHAR>(),
                         data.ConsumeBytes<UCHAR>(data.ConsumeIntegralInRange<size_t>(0, 12)));
                switch (piece) {
                case 0:
                    General(link, channels);
                    break;
                case 1:
                    Format(channels, subframe, bits);
                    break;
                case 2: {
                    // A packet of a millisecond's frames at 48, 96 or 192 kHz (one more), or any size.
                    const ULONG frames = data.PickValueInArray<ULONG>({49, 97, 193});
                    const USHORT maxPacket = data.ConsumeBool() ? data.ConsumeIntegral<USHORT>()
                                                                : static_cast<USHORT>(frames * channels * subframe);
                    const UCHAR address = Rare(8)
                        ? data.PickValueInArray(kEndpointAddresses) ^ data.ConsumeIntegralInRange<UCHAR>(0, 3)
                        : (in ? host::fixture::kCaptureEndpoint : host::fixture::kRenderEndpoint);
                    const UCHAR attributes = data.ConsumeBool() ? data.PickValueInArray(kEndpointAttributes)
                                                                : (in || feedback ? 0x05 : 0x09);
                    Endpoint(address, attributes, maxPacket, feedback ? host::fixture::kFeedbackEndpoint : 0);
                    break;
                }
                case 3:
                    ClassEndpoint();
                    break;
                default:
                    if (feedback)
                        Endpoint(host::fixture::kFeedbackEndpoint, 0x11,
                                 data.ConsumeBool() ? data.ConsumeIntegral<UCHAR>() : 3, 0);
                    break;
                }
            }
        }
    }
};

// The configuration up to the first streaming interface (the configuration header and the AudioControl part).
std::vector<UCHAR> ControlPart(const std::vector<UCHAR>& configuration)
{
    size_t at = 0;
    while (at + 2 <= configuration.size() && configuration[at] >= 2) {
        if (configuration[at + 1] == kInterfaceType && at + 2 < configuration.size()
            && configuration[at + 2] != host::fixture::kControlInterface)
            break;
        at += configuration[at];
    }
    return std::vector<UCHAR>(configuration.begin(), configuration.begin() + std::min(at, configuration.size()));
}

// The format a client makes of a range: the largest it offers, or with the input's channels, bits or rate.
std::vector<UCHAR> PinFormat(FuzzedDataProvider& data, const KSDATARANGE_AUDIO& range)
{
    KSDATAFORMAT_WAVEFORMATEXTENSIBLE record = {};
    ULONG channels = range.MaximumChannels;
    ULONG bits = data.ConsumeBool() ? range.MinimumBitsPerSample : range.MaximumBitsPerSample;
    ULONG rate = data.ConsumeBool() ? range.MinimumSampleFrequency : range.MaximumSampleFrequency;
    switch (data.ConsumeIntegralInRange<int>(0, 5)) {
    case 1:
        channels = data.ConsumeIntegralInRange<ULONG>(0, 10);
        break;
    case 2:
        bits = data.PickValueInArray<ULONG>({0, 8, 16, 20, 24, 32, 33});
        break;
    case 3:
        rate = data.ConsumeBool() ? data.ConsumeIntegral<ULONG>() : data.PickValueInArray(kRates);
        break;
    default:
        break;
    }
    const ULONG container = data.ConsumeBool() ? data.PickValueInArray<ULONG>({8, 16, 24, 32}) : (bits + 7) / 8 * 8;
    WAVEFORMATEXTENSIBLE& wave = record.WaveFormatExt;
    const bool extensible = data.ConsumeIntegralInRange<int>(0, 3) != 3;
    wave.Format.wFormatTag = extensible ? WAVE_FORMAT_EXTENSIBLE : static_cast<WORD>(range.DataRange.SubFormat.Data1);
    wave.Format.nChannels = static_cast<WORD>(channels);
    wave.Format.nSamplesPerSec = rate;
    wave.Format.wBitsPerSample = static_cast<WORD>(container);
    wave.Format.nBlockAlign = static_cast<WORD>(channels * container / 8);
    wave.Format.nAvgBytesPerSec = wave.Format.nBlockAlign * rate;
    wave.Format.cbSize = extensible ? 22 : 0;
    wave.Samples.wValidBitsPerSample = static_cast<WORD>(bits);
    const ULONG mask = channels == 1 ? 0x4 : channels == 2 ? 0x3 : 0;
    wave.dwChannelMask = data.ConsumeBool() ? data.ConsumeIntegral<ULONG>() : mask;
    wave.SubFormat = range.DataRange.SubFormat;
    record.DataFormat = range.DataRange;
    record.DataFormat.Specifier = KSDATAFORMAT_SPECIFIER_WAVEFORMATEX;
    record.DataFormat.Flags = 0;
    record.DataFormat.SampleSize = wave.Format.nBlockAlign;
    const ULONG size = sizeof(KSDATAFORMAT) + sizeof(WAVEFORMATEX) + wave.Format.cbSize;
    record.DataFormat.FormatSize = size;
    std::vector<UCHAR> bytes(size);
    std::memcpy(bytes.data(), &record, size);
    return bytes;
}

std::vector<KSDATARANGE_AUDIO> AudioRanges(host::CAudioEngineClient& client, PFILE_OBJECT filter, ULONG pin)
{
    KSP_PIN request = {};
    request.Property.Set = KSPROPSETID_Pin;
    request.Property.Id = KSPROPERTY_PIN_DATARANGES;
    request.Property.Flags = KSPROPERTY_TYPE_GET;
    request.PinId = pin;
    std::vector<UCHAR> list;
    std::vector<KSDATARANGE_AUDIO> ranges;
    if (!NT_SUCCESS(client.GetVariable(filter, &request, sizeof(request), &list))
        || list.size() < sizeof(KSMULTIPLE_ITEM))
        return ranges;
    KSMULTIPLE_ITEM header;
    std::memcpy(&header, list.data(), sizeof(header));
    size_t at = sizeof(header);
    for (ULONG i = 0; i < header.Count && at + sizeof(KSDATARANGE) <= list.size(); ++i) {
        KSDATARANGE range;
        std::memcpy(&range, list.data() + at, sizeof(range));
        if (range.FormatSize < sizeof(KSDATARANGE) || at + range.FormatSize > list.size())
            host::FuzzCheckFailed("a data range runs past the pin's list");
        if (range.FormatSize >= sizeof(KSDATARANGE_AUDIO) && IsEqualGUID(range.MajorFormat, KSDATAFORMAT_TYPE_AUDIO)) {
            KSDATARANGE_AUDIO audio;
            std::memcpy(&audio, list.data() + at, sizeof(audio));
            ranges.push_back(audio);
        }
        at += (range.FormatSize + 7) & ~size_t{7};
    }
    return ranges;
}

// The pin with the format: maybe a stream buffer queued, run a few milliseconds, stopped, closed.
void Stream(FuzzedDataProvider& data, host::CAudioEngineClient& client, PFILE_OBJECT filter, ULONG pinId,
            const std::vector<UCHAR>& format)
{
    PFILE_OBJECT pin = nullptr;
    if (!NT_SUCCESS(client.OpenPin(filter, pinId, reinterpret_cast<const KSDATAFORMAT*>(format.data()), &pin)))
        return;
    std::vector<UCHAR> buffer(data.ConsumeIntegralInRange<size_t>(0, 4096));
    host::CAudioEngineClient::CStreamRequest request;
    if (!buffer.empty()) {
        if (data.ConsumeBool())
            client.Write(pin, buffer.data(), static_cast<ULONG>(buffer.size()), &request);
        else
            client.Read(pin, buffer.data(), static_cast<ULONG>(buffer.size()), &request);
    }
    if (NT_SUCCESS(client.SetState(pin, KSSTATE_RUN))) {
        for (int tick = data.ConsumeIntegralInRange<int>(1, 4); tick > 0; --tick)
            host::AdvanceTimeMs(data.ConsumeIntegralInRange<int>(1, 10));
        KSAUDIO_POSITION position = {};
        client.GetPosition(pin, &position);
        client.SetState(pin, KSSTATE_STOP);
    }
    client.Close(pin);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    FuzzedDataProvider data(bytes, size);
    host::CFuzzInput input;
    const bool version2 = data.ConsumeBool();
    host::AudioFixtureOptions options = host::VelmaroProHeadsetOptions();
    options.hid = false;
    options.highSpeed = version2 && data.ConsumeBool();
    options.rates.clear();
    for (int n = data.ConsumeIntegralInRange<int>(1, 3); n > 0; --n)
        options.rates.push_back(data.PickValueInArray(kRates));
    host::UsbDescriptorSet set = version2 ? host::MakeUac2Descriptors(options) : host::MakeUac1Descriptors(options);

    Build build{data, version2, ControlPart(set.configurations[0])};
    const int interfaces = (data.ConsumeIntegralInRange<int>(0, 3) + 2) % 4;  // mostly the headset's two
    for (int i = 0; i < interfaces; ++i) {
        const UCHAR number = data.ConsumeIntegralInRange<int>(0, 7) == 7
            ? data.ConsumeIntegralInRange<UCHAR>(0, 5)
            : static_cast<UCHAR>(i % 2 ? host::fixture::kCaptureInterface : host::fixture::kRenderInterface);
        build.Streaming(number, number == host::fixture::kCaptureInterface);
    }
    std::vector<UCHAR>& configuration = build.bytes;
    if (configuration.size() >= 9) {
        const size_t total =
            data.ConsumeIntegralInRange<int>(0, 7) == 7 ? data.ConsumeIntegral<USHORT>() : configuration.size();
        configuration[2] = static_cast<UCHAR>(total);
        configuration[3] = static_cast<UCHAR>(total >> 8);
        configuration[4] = static_cast<UCHAR>(1 + (interfaces < 2 ? interfaces : 2));
    }
    set.configurations[0] = configuration;

    auto device = std::make_unique<host::CSimUsbDevice>(set);
    if (version2)
        host::InstallUac2Model(*device, options);
    else
        host::InstallUac1Model(*device, options);
    fuzzpnp::CPnpPlug plug(std::move(device), true);
    if (plug.Start()) {
        host::CAudioEngineClient client(plug.Stack().PhysicalDeviceObject());
        size_t opens = 0;
        for (const std::u16string& name : client.Filters()) {
            PFILE_OBJECT filter = nullptr;
            if (!NT_SUCCESS(client.OpenFilter(name, &filter)))
                continue;
            ULONG pins = 0;
            client.Get(filter, KSPROPSETID_Pin, KSPROPERTY_PIN_CTYPES, &pins, sizeof(pins));
            for (ULONG pin = 0; pin < pins && pin < 4; ++pin)
                for (const KSDATARANGE_AUDIO& range : AudioRanges(client, filter, pin))
                    if (opens++ < kMaxOpens)
                        Stream(data, client, filter, pin, PinFormat(data, range));
        }
    }
    plug.Stack().FollowClock(false);
    plug.Device().Disconnect();
    return 0;
}
