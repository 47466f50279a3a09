// CMiniportWaveCyclic: data ranges and the filter description, intersection, format validation, the one-stream
// rule, the endpoint record property and the teardown that waits for the last stream.
#include "driver/filters/MiniportWaveCyclicStream.h"
#include "driver/filters/tests/WaveFilterFixture.h"

#include <cstring>

using enginetest::Format;
using namespace wavetest;

namespace {

struct Range
{
    GUID subFormat;
    ULONG channels, minBits, maxBits, minRate, maxRate;
};

std::vector<Range> RangesOf(const PCFILTER_DESCRIPTOR* filter)
{
    std::vector<Range> ranges;
    const KSPIN_DESCRIPTOR& pin = filter->Pins[0].KsPinDescriptor;
    for (ULONG i = 0; i < pin.DataRangesCount; ++i) {
        const auto* r = reinterpret_cast<const KSDATARANGE_AUDIO*>(pin.DataRanges[i]);
        EXPECT_EQ(88u, r->DataRange.FormatSize);
        EXPECT_TRUE(IsEqualGUID(KSDATAFORMAT_SPECIFIER_WAVEFORMATEX, r->DataRange.Specifier));
        ranges.push_back({r->DataRange.SubFormat, r->MaximumChannels, r->MinimumBitsPerSample, r->MaximumBitsPerSample,
                          r->MinimumSampleFrequency, r->MaximumSampleFrequency});
    }
    return ranges;
}

TEST_F(WaveFilterTest, RangesGroupTheEngineFormatsBySubFormatWithPcmFirst)
{
    struct Case
    {
        const char* name;
        std::vector<WAVEFORMATEXTENSIBLE> formats;
        NTSTATUS status;
        std::vector<Range> ranges;
    };
    const Case cases[] = {
        {"16 and 24-bit PCM at two rates, then float",
         {Format(2, 44100, 16), Format(2, 48000, 16), Format(2, 44100, 24), Format(2, 48000, 24), Float(2, 48000)},
         STATUS_SUCCESS,
         {{KSDATAFORMAT_SUBTYPE_PCM, 2, 16, 24, 44100, 48000},
          {KSDATAFORMAT_SUBTYPE_IEEE_FLOAT, 2, 32, 32, 48000, 48000}}},
        {"float first",
         {Float(2, 48000), Format(1, 48000, 16), Format(2, 32000, 16)},
         STATUS_SUCCESS,
         {{KSDATAFORMAT_SUBTYPE_PCM, 2, 16, 16, 32000, 48000},
          {KSDATAFORMAT_SUBTYPE_IEEE_FLOAT, 2, 32, 32, 48000, 48000}}},
        {"DSD formats skipped",
         {Dsd(2, 44100), Format(2, 48000, 16), Dsd(2, 88200)},
         STATUS_SUCCESS,
         {{KSDATAFORMAT_SUBTYPE_PCM, 2, 16, 16, 48000, 48000}}},
        {"no PCM", {Float(2, 48000), Dsd(2, 44100)}, STATUS_INSUFFICIENT_RESOURCES, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(c.status, Install(c.formats));
        if (!NT_SUCCESS(c.status))
            continue;
        const std::vector<Range> ranges = RangesOf(host::PortFilterDescription(port));
        ASSERT_EQ(c.ranges.size(), ranges.size());
        for (size_t i = 0; i < ranges.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_TRUE(IsEqualGUID(c.ranges[i].subFormat, ranges[i].subFormat));
            EXPECT_EQ(c.ranges[i].channels, ranges[i].channels);
            EXPECT_EQ(c.ranges[i].minBits, ranges[i].minBits);
            EXPECT_EQ(c.ranges[i].maxBits, ranges[i].maxBits);
            EXPECT_EQ(c.ranges[i].minRate, ranges[i].minRate);
            EXPECT_EQ(c.ranges[i].maxRate, ranges[i].maxRate);
        }
    }
}

TEST_F(WaveFilterTest, FilterHasTwoPinsOneNodeAndThreeCategories)
{
    for (ULONG capture : {0u, 1u}) {
        SCOPED_TRACE(capture ? "capture" : "render");
        ASSERT_EQ(STATUS_SUCCESS, Install({Format(2, 48000, 16)}, capture));
        const PCFILTER_DESCRIPTOR* filter = host::PortFilterDescription(port);
        ASSERT_NE(nullptr, filter);
        ASSERT_EQ(2u, filter->PinCount);
        const KSPIN_DESCRIPTOR& streaming = filter->Pins[0].KsPinDescriptor;
        const KSPIN_DESCRIPTOR& bridge = filter->Pins[1].KsPinDescriptor;
        EXPECT_EQ(1u, filter->Pins[0].MaxFilterInstanceCount);
        EXPECT_EQ(capture ? KSPIN_DATAFLOW_OUT : KSPIN_DATAFLOW_IN, streaming.DataFlow);
        EXPECT_EQ(KSPIN_COMMUNICATION_SINK, streaming.Communication);
        ASSERT_EQ(1u, streaming.InterfacesCount);
        EXPECT_TRUE(IsEqualGUID(KSINTERFACESETID_Standard, streaming.Interfaces[0].Set));
        EXPECT_EQ(capture ? KSPIN_DATAFLOW_IN : KSPIN_DATAFLOW_OUT, bridge.DataFlow);
        EXPECT_EQ(KSPIN_COMMUNICATION_NONE, bridge.Communication);
        ASSERT_EQ(1u, bridge.DataRangesCount);
        EXPECT_EQ(64u, bridge.DataRanges[0]->FormatSize);
        EXPECT_TRUE(IsEqualGUID(KSDATAFORMAT_SUBTYPE_ANALOG, bridge.DataRanges[0]->SubFormat));
        ASSERT_EQ(1u, filter->NodeCount);
        EXPECT_TRUE(IsEqualGUID(capture ? KSNODETYPE_ADC : KSNODETYPE_DAC, *filter->Nodes[0].Type));
        ASSERT_EQ(2u, filter->ConnectionCount);
        const ULONG in = capture ? 1 : 0;
        const ULONG out = capture ? 0 : 1;
        EXPECT_EQ(PCFILTER_NODE, filter->Connections[0].FromNode);
        EXPECT_EQ(in, filter->Connections[0].FromNodePin);
        EXPECT_EQ(0u, filter->Connections[0].ToNode);
        EXPECT_EQ(ULONG(KSNODEPIN_STANDARD_IN), filter->Connections[0].ToNodePin);
        EXPECT_EQ(0u, filter->Connections[1].FromNode);
        EXPECT_EQ(ULONG(KSNODEPIN_STANDARD_OUT), filter->Connections[1].FromNodePin);
        EXPECT_EQ(PCFILTER_NODE, filter->Connections[1].ToNode);
        EXPECT_EQ(out, filter->Connections[1].ToNodePin);
        ASSERT_EQ(3u, filter->CategoryCount);
        EXPECT_TRUE(IsEqualGUID(KSCATEGORY_AUDIO, filter->Categories[0]));
        EXPECT_TRUE(IsEqualGUID(capture ? KSCATEGORY_CAPTURE : KSCATEGORY_RENDER, filter->Categories[1]));
        EXPECT_TRUE(IsEqualGUID(GUID_ENUM_PRIVATE_INTERFACE, filter->Categories[2]));

        PCWSTR name = nullptr;
        ASSERT_EQ(STATUS_SUCCESS, Face<ISubdeviceInfo>(IID_ISubdeviceInfo)->GetSubdeviceName(&name));
        EXPECT_EQ(std::u16string(u"HPOut00Wave"), std::u16string(reinterpret_cast<const char16_t*>(name)));
    }
}

// A client range as the audio stack sends it; the heap block is exactly FormatSize bytes long.
std::vector<UCHAR> ClientRange(ULONG size, const GUID& specifier, const GUID& subFormat, ULONG channels, ULONG minBits,
                               ULONG maxBits, ULONG minRate, ULONG maxRate)
{
    KSDATARANGE_AUDIO range = {};
    range.DataRange.FormatSize = size;
    range.DataRange.MajorFormat = KSDATAFORMAT_TYPE_AUDIO;
    range.DataRange.SubFormat = subFormat;
    range.DataRange.Specifier = specifier;
    range.MaximumChannels = channels;
    range.MinimumBitsPerSample = minBits;
    range.MaximumBitsPerSample = maxBits;
    range.MinimumSampleFrequency = minRate;
    range.MaximumSampleFrequency = maxRate;
    std::vector<UCHAR> bytes(size);
    memcpy(bytes.data(), &range, std::min<size_t>(size, sizeof(range)));
    return bytes;
}

TEST_F(WaveFilterTest, IntersectionAnswersTheEngineFormat)
{
    const GUID& pcm = KSDATAFORMAT_SUBTYPE_PCM;
    const GUID& ieee = KSDATAFORMAT_SUBTYPE_IEEE_FLOAT;
    const GUID& wave = KSDATAFORMAT_SPECIFIER_WAVEFORMATEX;
    const GUID& any = KSDATAFORMAT_SPECIFIER_WILDCARD;
    struct Case
    {
        const char* name;
        std::vector<WAVEFORMATEXTENSIBLE> formats;
        std::vector<UCHAR> client;
        ULONG ownRange;
        ULONG outLength;
        NTSTATUS status;
        WAVEFORMATEXTENSIBLE result;  // compared when the status is success
        ULONG sampleSize;
    };
    const std::vector<WAVEFORMATEXTENSIBLE> stereo = {Format(2, 44100, 16), Format(2, 48000, 16), Format(2, 48000, 24),
                                                      Float(2, 48000)};
    const Case cases[] = {
        {"wildcard takes the range's maxima", stereo, ClientRange(64, any, pcm, 0, 0, 0, 0, 0), 0, 104, STATUS_SUCCESS,
         Format(2, 48000, 24), 0},
        {"wildcard: no 24-bit format at 48 kHz",
         {Format(2, 44100, 24), Format(2, 48000, 16)},
         ClientRange(64, any, pcm, 0, 0, 0, 0, 0),
         0,
         104,
         STATUS_NO_MATCH,
         {},
         0},
        {"wildcard on the float range", stereo, ClientRange(64, any, ieee, 0, 0, 0, 0, 0), 1, 104, STATUS_SUCCESS,
         Float(2, 48000), 0},
        {"client maxima below ours", stereo, ClientRange(88, wave, pcm, 2, 8, 16, 8000, 44100), 0, 104, STATUS_SUCCESS,
         Format(2, 44100, 16), 4},
        {"client rates above ours",
         stereo,
         ClientRange(88, wave, pcm, 2, 16, 16, 96000, 192000),
         0,
         104,
         STATUS_NO_MATCH,
         {},
         0},
        {"client bits below ours",
         stereo,
         ClientRange(88, wave, pcm, 2, 8, 8, 8000, 48000),
         0,
         104,
         STATUS_NO_MATCH,
         {},
         0},
        {"DirectSound",
         stereo,
         ClientRange(88, KSDATAFORMAT_SPECIFIER_DSOUND, pcm, 2, 16, 16, 48000, 48000),
         0,
         104,
         STATUS_NOT_SUPPORTED,
         {},
         0},
        {"sub-format the engine lacks",
         stereo,
         ClientRange(88, wave, KSDATAFORMAT_SUBTYPE_CHIP_DSD, 2, 64, 64, 44100, 44100),
         0,
         104,
         STATUS_NO_MATCH,
         {},
         0},
        {"size query",
         stereo,
         ClientRange(88, wave, pcm, 2, 16, 16, 48000, 48000),
         0,
         0,
         STATUS_BUFFER_OVERFLOW,
         {},
         0},
        {"output too small",
         stereo,
         ClientRange(88, wave, pcm, 2, 16, 16, 48000, 48000),
         0,
         103,
         STATUS_BUFFER_TOO_SMALL,
         {},
         0},
        // A range without audio fields, even for a size query.
        {"short range", stereo, ClientRange(64, wave, pcm, 0, 0, 0, 0, 0), 0, 0, STATUS_INVALID_PARAMETER, {}, 0},
        // Shorter than a data range: nothing of it past its size is read.
        {"short header", stereo, ClientRange(40, wave, pcm, 0, 0, 0, 0, 0), 0, 104, STATUS_INVALID_PARAMETER, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(STATUS_SUCCESS, Install(c.formats));
        const PCFILTER_DESCRIPTOR* filter = host::PortFilterDescription(port);
        std::vector<UCHAR> client = c.client;
        KSDATAFORMAT_WAVEFORMATEXTENSIBLE out;
        memset(&out, 0xCC, sizeof(out));
        ULONG length = 0;
        ASSERT_EQ(c.status,
                  miniport->DataRangeIntersection(0, reinterpret_cast<PKSDATARANGE>(client.data()),
                                                  filter->Pins[0].KsPinDescriptor.DataRanges[c.ownRange], c.outLength,
                                                  &out, &length));
        if (c.status == STATUS_BUFFER_OVERFLOW) {
            EXPECT_EQ(104u, length);
        }
        if (c.status != STATUS_SUCCESS)
            continue;
        EXPECT_EQ(104u, length);
        EXPECT_EQ(104u, out.DataFormat.FormatSize);
        EXPECT_EQ(c.sampleSize, out.DataFormat.SampleSize);
        EXPECT_TRUE(IsEqualGUID(KSDATAFORMAT_TYPE_AUDIO, out.DataFormat.MajorFormat));
        EXPECT_TRUE(IsEqualGUID(c.result.SubFormat, out.DataFormat.SubFormat));
        EXPECT_TRUE(IsEqualGUID(wave, out.DataFormat.Specifier));
        EXPECT_EQ(0, memcmp(&c.result, &out.WaveFormatExt, sizeof(c.result)));
    }
}

TEST_F(WaveFilterTest, ValidateFormatReadsOnlyInsideTheFormat)
{
    const WAVEFORMATEXTENSIBLE stereo = Format(2, 48000, 16);
    WAVEFORMATEXTENSIBLE plain = stereo;
    plain.Format.wFormatTag = WAVE_FORMAT_PCM;
    plain.Format.cbSize = 0;
    const WAVEFORMATEXTENSIBLE dsd = Dsd(2, 44100);
    struct Case
    {
        const char* name;
        std::vector<UCHAR> format;
        NTSTATUS status;
        ULONG waveOffset;  // where the answered wave format lies, for a success
    };
    const Case cases[] = {
        {"extensible", DataFormat(stereo), STATUS_SUCCESS, 64},
        {"extensible with attributes", DataFormat(104, KSDATAFORMAT_BIT_ATTRIBUTES, 64, stereo, 40), STATUS_SUCCESS,
         64},
        {"plain", DataFormat(82, 0, 64, plain, 18), STATUS_SUCCESS, 64},
        {"plain with attributes", DataFormat(88, KSDATAFORMAT_BIT_ATTRIBUTES, 64, plain, 18), STATUS_SUCCESS, 64},
        {"DirectSound buffer description", DataFormat(90, 0, 72, plain, 18), STATUS_SUCCESS, 72},
        {"96 bytes without attributes", DataFormat(96, 0, 72, plain, 18), STATUS_INVALID_PARAMETER, 0},
        {"below 82 bytes", DataFormat(81, 0, 64, plain, 17), STATUS_INVALID_PARAMETER, 0},
        // An extensible header in 82 bytes: its cbSize says 22 bytes more than the format holds.
        {"cbSize past the end", DataFormat(82, 0, 64, stereo, 18), STATUS_INVALID_PARAMETER, 0},
        {"cbSize past the DirectSound end", DataFormat(90, 0, 72, stereo, 18), STATUS_INVALID_PARAMETER, 0},
        {"not listed", DataFormat(Format(2, 96000, 16)), STATUS_INVALID_PARAMETER, 0},
        {"a DSD format the engine lists", DataFormat(dsd), STATUS_SUCCESS, 64},
    };
    ASSERT_EQ(STATUS_SUCCESS, Install({stereo, dsd}));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<UCHAR> format = c.format;
        PWAVEFORMATEX wave = nullptr;
        EXPECT_EQ(c.status, miniport->ValidateFormat(AsFormat(format), &wave));
        if (c.status == STATUS_SUCCESS) {
            EXPECT_EQ(reinterpret_cast<PWAVEFORMATEX>(format.data() + c.waveOffset), wave);
        }
    }
    std::vector<UCHAR> notAudio = DataFormat(stereo);
    AsFormat(notAudio)->MajorFormat = KSDATAFORMAT_SUBTYPE_PCM;
    EXPECT_EQ(STATUS_INVALID_PARAMETER, miniport->ValidateFormat(AsFormat(notAudio), nullptr));
    EXPECT_EQ(STATUS_INVALID_PARAMETER, miniport->ValidateFormat(nullptr, nullptr));
}

TEST_F(WaveFilterTest, OneStreamAtATime)
{
    ASSERT_EQ(STATUS_SUCCESS, Install({Format(2, 48000, 16)}));
    std::vector<UCHAR> format = DataFormat(Format(2, 48000, 16));
    StreamFaces first, second;
    ASSERT_EQ(STATUS_SUCCESS, first.Open(miniport, format));
    EXPECT_NE(nullptr, first.dma);
    EXPECT_NE(nullptr, first.group);
    // The first stream is stopped and still exists.
    EXPECT_EQ(STATUS_INSUFFICIENT_RESOURCES, second.Open(miniport, format));
    EXPECT_EQ(nullptr, second.stream);
    first.Release();
    ASSERT_EQ(STATUS_SUCCESS, second.Open(miniport, format));
    second.Release();
    std::vector<UCHAR> unlisted = DataFormat(Format(2, 96000, 16));
    EXPECT_EQ(STATUS_INVALID_PARAMETER, second.Open(miniport, unlisted));
}

// The wave filter names the engine's streaming terminal of its direction; the last one listed wins.
TEST_F(WaveFilterTest, LookupNodeIndexGivesTheStreamingTerminal)
{
    for (ULONG capture : {0u, 1u}) {
        SCOPED_TRACE(capture ? "capture" : "render");
        ASSERT_EQ(STATUS_SUCCESS, Install({Format(2, 48000, 16)}, capture));
        IStreamEngine* engine = nullptr;
        ASSERT_EQ(STATUS_SUCCESS, hal->GetStreamEngine(0, &engine));
        auto* streamEngine = static_cast<CStreamEngine*>(engine);
        const ULONG direction = capture ? AudioObjectKindOutputTerminal : AudioObjectKindInputTerminal;
        const ULONG other = capture ? AudioObjectKindInputTerminal : AudioObjectKindOutputTerminal;
        for (auto* terminal : {enginetest::Make<enginetest::CFakeTerminal>(5, direction, 0),
                               enginetest::Make<enginetest::CFakeTerminal>(6, direction, 1),
                               enginetest::Make<enginetest::CFakeTerminal>(7, other, 0),
                               enginetest::Make<enginetest::CFakeTerminal>(9, direction, 0),
                               enginetest::Make<enginetest::CFakeTerminal>(11, direction, 2)}) {
            ASSERT_EQ(STATUS_SUCCESS, streamEngine->AddControl(terminal));
            terminal->Release();
        }
        ULONG index = 77;
        EXPECT_EQ(STATUS_SUCCESS, Face<ISubdeviceInfo>(IID_ISubdeviceInfo)->LookupNodeIndex(&index));
        EXPECT_EQ(9u, index);
    }
}

TEST_F(WaveFilterTest, EndpointRecordProperty)
{
    ASSERT_EQ(STATUS_SUCCESS, Install({Format(2, 48000, 16)}));
    EndpointRecord record = {};
    record.FeatureMask = 0x1234;
    record.Flags = EndpointRecordFlagAsio;
    hal->SetEndpointRecord(record);
    UCHAR value[40];
    memset(value, 0xCC, sizeof(value));
    ULONG size = sizeof(value);
    ASSERT_EQ(STATUS_SUCCESS,
              host::SendPortProperty(port, PCFILTER_NODE, ULONG(-1), KSPROPSETID_PrivateAudio, 1, KSPROPERTY_TYPE_GET,
                                     nullptr, 0, value, &size));
    EXPECT_EQ(32u, size);
    EXPECT_EQ(0, memcmp(&record, value, sizeof(record)));
    size = 31;
    EXPECT_EQ(STATUS_INVALID_DEVICE_REQUEST,
              host::SendPortProperty(port, PCFILTER_NODE, ULONG(-1), KSPROPSETID_PrivateAudio, 1, KSPROPERTY_TYPE_GET,
                                     nullptr, 0, value, &size));
}

TEST_F(WaveFilterTest, ExtensionMutexOnlyOfOurExtension)
{
    EXPECT_EQ(nullptr, GetExtensionMutex(nullptr));
    struct Case
    {
        const char* name;
        ULONG extensionBytes;
        bool initialise;
        bool ours;
    };
    for (const Case& c : {Case{"no extension", 0, false, false},
                          Case{"port class's part only", PORT_CLASS_DEVICE_EXTENSION_SIZE, false, false},
                          Case{"large enough, not initialised", DriverExtensionSize(), false, false},
                          Case{"ours", DriverExtensionSize(), true, true}}) {
        SCOPED_TRACE(c.name);
        PDEVICE_OBJECT device = nullptr;
        ASSERT_EQ(STATUS_SUCCESS, IoCreateDevice(driver, c.extensionBytes, nullptr, FILE_DEVICE_KS, 0, FALSE, &device));
        if (c.initialise)
            InitializeDriverExtension(device);
        EXPECT_EQ(c.ours, GetExtensionMutex(device) != nullptr);
        IoDeleteDevice(device);
    }
}

// The miniport's last reference goes while its stream lives: the teardown holds the extension mutex and waits
// until the stream is gone. Without our extension it still waits, without a mutex.
TEST_F(WaveFilterTest, TeardownWaitsForTheLastStream)
{
    for (bool extension : {true, false}) {
        SCOPED_TRACE(extension ? "with the extension" : "on a foreign device");
        ASSERT_EQ(STATUS_SUCCESS, Install({Format(2, 48000, 16)}, 0, extension));
        std::vector<UCHAR> format = DataFormat(Format(2, 48000, 16));
        StreamFaces stream;
        ASSERT_EQ(STATUS_SUCCESS, stream.Open(miniport, format));
        unknown->Release();
        unknown = nullptr;
        miniport = nullptr;
        bool gone = false;
        PPORT wavePort = port;
        port = nullptr;
        host::StartHostThread([&] {
            host::ReleasePortMiniport(wavePort);
            host::Notify([&] { gone = true; });
        });
        EXPECT_FALSE(host::WaitUntil([&] { return gone; }, host::InterruptTime() + 100 * 10000LL));
        if (extension) {
            EXPECT_EQ(0, KeReadStateMutex(GetExtensionMutex(fdo))) << "held by the teardown";
        }
        stream.Release();
        EXPECT_TRUE(host::WaitUntil([&] { return gone; }, host::InterruptTime() + 1000 * 10000LL));
        wavePort->Release();
        if (extension) {
            EXPECT_EQ(1, KeReadStateMutex(GetExtensionMutex(fdo)));
        }
    }
}

}  // namespace
