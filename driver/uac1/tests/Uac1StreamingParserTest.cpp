// The Audio Class 1.0 streaming-interface parser over the fixtures' descriptors: engines and formats per
// interface, the signal path each engine collects, rate lists and format records, malformed descriptor sets.
#include "driver/core/tests/EngineFakes.h"
#include "driver/host/testing/HostTest.h"
#include "driver/host/usb/AudioFixtures.h"
#include "driver/host/usb/UsbdLib.h"
#include "driver/uac1/Uac1CaptureEngine.h"
#include "driver/uac1/Uac1StreamingParser.h"

#include <map>
#include <vector>

using namespace enginetest;

namespace {

const ULONG kTag = 'tseT';

struct Row
{
    ULONG id;
    ULONG kind;
    ULONG pinKind;
    std::vector<ULONG> sources;
};

// A HAL with the fixture's controls: 1 -> 2 -> 3 (render, 3 drives the headphones), 4 -> 5 -> 6 (capture).
class CParserHal : public CAudioHal, public IUac1StreamingSite
{
public:
    explicit CParserHal(std::vector<Row> rows) : CAudioHal(nullptr), m_rows(std::move(rows)) {}

    NTSTATUS BuildDevice() override
    {
        for (const Row& row : m_rows) {
            auto* object = new (NonPagedPoolNx, kTag) CFakeTerminal(row.id, row.kind, row.pinKind);
            object->SetSourceIds(static_cast<ULONG>(row.sources.size()), row.sources.data());
            NTSTATUS status = AddAudioObject(object);
            if (!NT_SUCCESS(status))
                return status;
        }
        return STATUS_SUCCESS;
    }

    NTSTATUS FindTerminal(UCHAR terminalId, PULONG entityKind, PULONG controlId) override
    {
        auto it = entities.find(terminalId);
        if (it == entities.end())
            return STATUS_INVALID_PARAMETER;
        *entityKind = it->second;
        *controlId = terminalId;
        return STATUS_SUCCESS;
    }
    NTSTATUS CreateEngine(bool capture, UCHAR interfaceNumber, ULONG controlId, CCyclicStreamEngine** engine) override
    {
        CUac1RenderEngine* made = capture
            ? new (NonPagedPoolNx, kTag) CUac1CaptureEngine(nullptr, interfaceNumber, controlId)
            : new (NonPagedPoolNx, kTag) CUac1RenderEngine(nullptr, interfaceNumber, controlId);
        if (!made)
            return STATUS_INSUFFICIENT_RESOURCES;
        made->AddRef();
        *engine = made;
        return STATUS_SUCCESS;
    }
    NTSTATUS AddSoftControls(CCyclicStreamEngine*, ULONG pathControls) override
    {
        softCalls.push_back(pathControls);
        return STATUS_SUCCESS;
    }
    NTSTATUS LinkTerminalTypes() override
    {
        ++links;
        return STATUS_SUCCESS;
    }
    UCHAR GetStreamingProtocol() override { return 0; }
    CDescriptorWalker::MinimumLengthFunction GetClassMinimum() override { return uac1::ClassMinimum; }
    void ReadGeneral(const UCHAR* descriptor, UacStreamGeneral* general) override
    {
        uac1::ReadGeneral(descriptor, general);
    }
    NTSTATUS AddFormats(CCyclicStreamEngine* engine, const UCHAR* descriptor, const UacStreamGeneral& general,
                        UCHAR setting, const USB_ENDPOINT_DESCRIPTOR* endpoint) override
    {
        return uac1::AddFormats(engine, descriptor, general, setting, endpoint);
    }

    // Terminal ids of the AudioControl interface and their entity kinds (2 input, 3 output, 7 feature unit).
    std::map<UCHAR, ULONG> entities = {{1, 2}, {2, 7}, {3, 3}, {4, 2}, {5, 7}, {6, 3}};
    std::vector<ULONG> softCalls;
    int links = 0;

private:
    std::vector<Row> m_rows;
};

const std::vector<Row> kHeadsetRows = {{1, 0, 0, {}}, {2, 7, 0, {1}}, {3, 1, 2, {2}},
                                       {4, 0, 0, {}}, {5, 7, 0, {4}}, {6, 1, 0, {5}}};

class Uac1StreamingParserTest : public host::HostTest
{
protected:
    void TearDown() override
    {
        if (m_hal)
            m_hal->Release();
        host::HostTest::TearDown();
    }
    // Parses into a new HAL; the one of an earlier parse goes.
    NTSTATUS Parse(host::UsbBytes configuration, std::vector<Row> rows = kHeadsetRows)
    {
        if (m_hal)
            m_hal->Release();
        m_configuration = std::move(configuration);
        m_hal = new (NonPagedPoolNx, kTag) CParserHal(std::move(rows));
        m_hal->AddRef();
        EXPECT_EQ(STATUS_SUCCESS, m_hal->Init(nullptr, nullptr, nullptr, nullptr));
        auto* config = reinterpret_cast<PUSB_CONFIGURATION_DESCRIPTOR>(m_configuration.data());
        PUSB_INTERFACE_DESCRIPTOR first = USBD_ParseConfigurationDescriptorEx(config, config, -1, -1, 1, 2, -1);
        EXPECT_NE(nullptr, first);
        ULONG remaining =
            static_cast<ULONG>(m_configuration.data() + m_configuration.size() - reinterpret_cast<UCHAR*>(first));
        return ParseUac1StreamingInterfaces(m_hal, m_hal, config, first, remaining);
    }
    CCyclicStreamEngine* Engine(ULONG index)
    {
        IStreamEngine* engine = nullptr;
        EXPECT_EQ(STATUS_SUCCESS, m_hal->GetStreamEngine(index, &engine));
        return static_cast<CCyclicStreamEngine*>(static_cast<CStreamEngine*>(engine));
    }
    std::vector<ULONG> ControlIds(CCyclicStreamEngine* engine)
    {
        std::vector<ULONG> ids;
        for (ULONG i = 0; i < engine->GetTerminalCount(); ++i) {
            IAudioObject* object = nullptr;
            if (NT_SUCCESS(engine->GetTerminal(i, &object)))
                ids.push_back(object->GetId());
        }
        return ids;
    }
    // Offset of the first class descriptor of this subtype in the capture or render streaming interface.
    static size_t Find(const host::UsbBytes& c, UCHAR interfaceNumber, UCHAR subtype)
    {
        int current = -1;
        for (size_t i = 0; i + 2 < c.size() && c[i] >= 2; i += c[i]) {
            if (c[i + 1] == USB_INTERFACE_DESCRIPTOR_TYPE)
                current = c[i + 2];
            if (current == interfaceNumber && c[i + 1] == 0x24 && c[i + 2] == subtype)
                return i;
        }
        return c.size();
    }

    host::UsbBytes m_configuration;
    CParserHal* m_hal = nullptr;
};

host::UsbBytes HeadsetConfiguration()
{
    return host::MakeUac1Descriptors(host::VelmaroProHeadsetOptions()).configurations[0];
}

TEST_F(Uac1StreamingParserTest, HeadsetGivesARenderAndACaptureEngineWithTheirPaths)
{
    ASSERT_EQ(STATUS_SUCCESS, Parse(HeadsetConfiguration()));
    ASSERT_EQ(2u, m_hal->GetStreamEngineCount());
    CCyclicStreamEngine* render = Engine(0);
    CCyclicStreamEngine* capture = Engine(1);
    EXPECT_EQ(0u, render->IsCapture());
    EXPECT_EQ(1u, capture->IsCapture());
    EXPECT_EQ((std::vector<ULONG>{3, 2, 1}), ControlIds(render));
    EXPECT_EQ((std::vector<ULONG>{6, 5, 4}), ControlIds(capture));
    EXPECT_EQ((std::vector<ULONG>{3, 3}), m_hal->softCalls);
    EXPECT_EQ(1, m_hal->links);

    // Render: stereo 48 kHz 16-bit on setting 1; capture: mono, once with and once without a channel mask.
    ASSERT_EQ(1u, render->GetFormatCount());
    WAVEFORMATEXTENSIBLE format;
    ASSERT_EQ(STATUS_SUCCESS, render->GetFormat(0, &format));
    EXPECT_EQ(2u, format.Format.nChannels);
    EXPECT_EQ(48000u, format.Format.nSamplesPerSec);
    EXPECT_EQ(4u, format.Format.nBlockAlign);
    EXPECT_EQ(0x3u, format.dwChannelMask);
    UCHAR setting = 0;
    EXPECT_EQ(STATUS_SUCCESS, render->FindAlternateSetting(&format, &setting));
    EXPECT_EQ(1, setting);
    ASSERT_EQ(2u, capture->GetFormatCount());
    ASSERT_EQ(STATUS_SUCCESS, capture->GetFormat(0, &format));
    EXPECT_EQ(0x4u, format.dwChannelMask);
    ASSERT_EQ(STATUS_SUCCESS, capture->GetFormat(1, &format));
    EXPECT_EQ(0u, format.dwChannelMask);
}

TEST_F(Uac1StreamingParserTest, RatesOfDiscreteListsAndContinuousRanges)
{
    struct Case
    {
        const char* name;
        std::vector<UCHAR> descriptor;
        NTSTATUS status;
        std::vector<ULONG> rates;
    };
    auto rate = [](ULONG r) { return std::vector<UCHAR>{UCHAR(r), UCHAR(r >> 8), UCHAR(r >> 16)}; };
    auto make = [&](UCHAR length, UCHAR count, std::vector<ULONG> values) {
        std::vector<UCHAR> d = {length, 0x24, 2, 1, 2, 2, 16, count};
        for (ULONG v : values) {
            auto b = rate(v);
            d.insert(d.end(), b.begin(), b.end());
        }
        return d;
    };
    const Case cases[] = {
        {"two discrete rates", make(14, 2, {44100, 48000}), STATUS_SUCCESS, {44100, 48000}},
        {"count beyond bLength", make(11, 2, {44100, 48000}), STATUS_SUCCESS, {44100}},
        {"range 44100-48000", make(14, 0, {44100, 48000}), STATUS_SUCCESS, {44100, 48000}},
        {"range 8000-47000",
         make(14, 0, {8000, 47000}),
         STATUS_SUCCESS,
         {8000, 11025, 16000, 22050, 32000, 44100, 48000}},
        {"range above the table", make(14, 0, {100000, 192000}), STATUS_INVALID_PARAMETER, {}},
        {"range cut short", make(11, 0, {8000, 48000}), STATUS_INVALID_PARAMETER, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ULONG rates[16];
        ULONG count = 0;
        EXPECT_EQ(c.status, uac1::ReadRates(c.descriptor.data(), rates, 16, &count));
        EXPECT_EQ(c.rates, std::vector<ULONG>(rates, rates + count));
    }
}

TEST_F(Uac1StreamingParserTest, FormatRecordsAndChannelMasks)
{
    struct Case
    {
        UCHAR channels;
        UCHAR subframe;
        bool capture;
        bool made;
        ULONG mask;
    };
    const Case cases[] = {{1, 2, false, true, 0x4}, {2, 2, false, true, 0x3},  {4, 2, false, true, 0x33},
                          {5, 2, false, true, 0},   {6, 3, false, true, 0x3F}, {8, 4, false, true, 0x63F},
                          {4, 2, true, true, 0},    {2, 3, true, true, 0x3},   {0, 2, false, false, 0},
                          {2, 0, false, false, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.channels) << " x " << int(c.subframe)
                                        << (c.capture ? " capture" : ""));
        WAVEFORMATEXTENSIBLE format;
        ASSERT_EQ(c.made, uac1::MakeFormatRecord(c.channels, c.subframe, 16, 48000, c.capture, &format));
        if (!c.made)
            continue;
        EXPECT_EQ(c.mask, format.dwChannelMask);
        EXPECT_EQ(c.channels * c.subframe, format.Format.nBlockAlign);
        EXPECT_EQ(48000u * c.channels * c.subframe, format.Format.nAvgBytesPerSec);
        EXPECT_EQ(8u * c.subframe, format.Format.wBitsPerSample);
        EXPECT_EQ(22u, format.Format.cbSize);
    }
}

// Packet bounds: ceil(rate / packets per second) frames of the descriptor's channels and subframes against
// wMaxPacketSize with its extra high-bandwidth transactions.
TEST_F(Uac1StreamingParserTest, LargestPacketAgainstTheEndpointsMaximum)
{
    struct Case
    {
        const char* name;
        UCHAR channels;
        UCHAR subframe;
        ULONG rate;
        ULONG packetsPerMs;
        USHORT maxPacketSize;
        bool fits;
    };
    const Case cases[] = {
        {"48 kHz stereo 16-bit in exactly 192 bytes", 2, 2, 48000, 1, 192, true},
        {"48 kHz stereo 16-bit in 191 bytes", 2, 2, 48000, 1, 191, false},
        {"44.1 kHz needs 45 frames", 2, 2, 44100, 1, 176, false},
        {"44.1 kHz in 180 bytes", 2, 2, 44100, 1, 180, true},
        {"high speed, 8 packets a millisecond", 2, 2, 48000, 8, 24, true},
        {"bits 11-12 add transactions", 8, 4, 96000, 1, 0x0800 | 1536, true},
        {"bits above 12 are not size", 8, 4, 96000, 1, 0xE000 | 1536, false},
        {"255 channels of 255 bytes at 6.6 MHz", 255, 255, 6605000, 1, 0x1FFF, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.fits, uac1::LargestPacketFits(c.channels, c.subframe, c.rate, c.packetsPerMs, c.maxPacketSize));
    }
    // Bytes per second beyond 32 bits make no record; 255 x 255 bytes at 48 kHz still fit.
    WAVEFORMATEXTENSIBLE format;
    EXPECT_FALSE(uac1::MakeFormatRecord(255, 255, 32, 6605000, false, &format));
    ASSERT_TRUE(uac1::MakeFormatRecord(255, 255, 32, 48000, false, &format));
    EXPECT_EQ(48000u * 65025u, format.Format.nAvgBytesPerSec);
}

// A format whose packets the data endpoint cannot carry is not offered: a hostile FORMAT_TYPE once made the
// render engine write 4 GB into a 584 KB transfer buffer.
TEST_F(Uac1StreamingParserTest, FormatsBeyondTheDataEndpointAreSkipped)
{
    const UCHAR render = host::fixture::kRenderInterface;
    auto endpoint = [](host::UsbBytes& c) {
        for (size_t i = 0; i + 7 <= c.size() && c[i] >= 2; i += c[i])
            if (c[i + 1] == USB_ENDPOINT_DESCRIPTOR_TYPE && c[i + 2] == host::fixture::kRenderEndpoint)
                return i;
        return c.size();
    };
    auto maxPacket = [&](host::UsbBytes& c, USHORT size) {
        c[endpoint(c) + 4] = static_cast<UCHAR>(size);
        c[endpoint(c) + 5] = static_cast<UCHAR>(size >> 8);
    };
    struct Case
    {
        const char* name;
        std::function<void(host::UsbBytes&)> change;
        ULONG formats;
    };
    const Case cases[] = {
        {"exactly 192 bytes at 48 kHz stereo", [&](host::UsbBytes& c) { maxPacket(c, 192); }, 1},
        {"one byte short", [&](host::UsbBytes& c) { maxPacket(c, 191); }, 0},
        {"255 channels of 255 bytes at 6.6 MHz",
         [&](host::UsbBytes& c) {
             const size_t type = Find(c, render, 2);
             const ULONG rate = 6605000;
             c[type + 4] = 255;
             c[type + 5] = 255;
             c[type + 8] = static_cast<UCHAR>(rate);
             c[type + 9] = static_cast<UCHAR>(rate >> 8);
             c[type + 10] = static_cast<UCHAR>(rate >> 16);
             maxPacket(c, 0x1FFF);
         },
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host::UsbBytes configuration = HeadsetConfiguration();
        c.change(configuration);
        ASSERT_EQ(STATUS_SUCCESS, Parse(configuration));
        EXPECT_EQ(c.formats, Engine(0)->GetFormatCount());
        EXPECT_EQ(2u, Engine(1)->GetFormatCount());
    }
}

TEST_F(Uac1StreamingParserTest, MalformedDescriptorSetsFailCleanly)
{
    const UCHAR render = host::fixture::kRenderInterface;
    struct Case
    {
        const char* name;
        std::function<void(host::UsbBytes&)> damage;
        NTSTATUS status;
    };
    const Case cases[] = {
        {"AS_GENERAL of length 0", [&](host::UsbBytes& c) { c[Find(c, render, 1)] = 0; }, STATUS_UNSUCCESSFUL},
        {"FORMAT_TYPE longer than the configuration", [&](host::UsbBytes& c) { c.resize(Find(c, render, 2) + 6); },
         STATUS_UNSUCCESSFUL},
        {"discrete rates beyond bLength", [&](host::UsbBytes& c) { c[Find(c, render, 2) + 7] = 9; },
         STATUS_UNSUCCESSFUL},
        {"terminal link to a feature unit", [&](host::UsbBytes& c) { c[Find(c, render, 1) + 3] = 2; },
         STATUS_INVALID_PARAMETER},
        {"terminal link to nothing", [&](host::UsbBytes& c) { c[Find(c, render, 1) + 3] = 40; },
         STATUS_INVALID_PARAMETER},
        {"format type II", [&](host::UsbBytes& c) { c[Find(c, render, 2) + 3] = 2; }, STATUS_INVALID_PARAMETER},
        {"format before AS_GENERAL", [&](host::UsbBytes& c) { c[Find(c, render, 1) + 2] = 9; },
         STATUS_INVALID_PARAMETER},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host::UsbBytes configuration = HeadsetConfiguration();
        c.damage(configuration);
        EXPECT_EQ(c.status, Parse(configuration));
    }
}

TEST_F(Uac1StreamingParserTest, CyclesAndMissingOutputsInTheControlGraph)
{
    // 2 names 3 as a source and 3 names 2: the walk takes every id once.
    std::vector<Row> cycle = kHeadsetRows;
    cycle[1].sources = {1, 3};
    ASSERT_EQ(STATUS_SUCCESS, Parse(HeadsetConfiguration(), cycle));
    EXPECT_EQ((std::vector<ULONG>{3, 2, 1}), ControlIds(Engine(0)));
    m_hal->Release();
    m_hal = nullptr;

    // No output terminal with a pin leads to the render engine.
    std::vector<Row> unplugged = kHeadsetRows;
    unplugged[2].pinKind = 0;
    EXPECT_EQ(STATUS_INVALID_PARAMETER, Parse(HeadsetConfiguration(), unplugged));
}

}  // namespace
