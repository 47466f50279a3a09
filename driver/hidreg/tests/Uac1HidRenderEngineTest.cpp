// The HID-register render engine: register 0 per stream rate and kind, and the formats per output type.
#include "driver/core/tests/EngineFakes.h"
#include "driver/hidreg/Uac1HidRenderEngine.h"
#include "driver/host/usb/AudioFixtures.h"
#include "driver/uac1/tests/EngineTestHost.h"

#include <gtest/gtest.h>

#include <memory>
#include <tuple>
#include <vector>

using namespace enginetest;

namespace {

using Write = std::tuple<ULONG, ULONG, ULONG>;  // index, value, mask

class CRecordingWriter : public IDeviceRegisterWriter
{
public:
    NTSTATUS WriteDeviceRegister(ULONG index, ULONG value, ULONG mask) override
    {
        writes.emplace_back(index, value, mask);
        return STATUS_UNSUCCESSFUL;  // ignored
    }
    std::vector<Write> writes;
};

// The endpoint's output type as the terminals would give it.
class CTypedHidEngine : public CUac1HidRenderEngine
{
public:
    using CUac1HidRenderEngine::CUac1HidRenderEngine;
    ULONG GetEndpointType() override { return type; }
    ULONG type = EndpointTypeHeadphones;
};

const USHORT kDolby = 0x0092;

class HidRenderEngineTest : public host::HostTest
{
protected:
    void SetUp() override
    {
        host::HostTest::SetUp();
        m_device = std::make_unique<host::CSimUsbDevice>(host::MakeUac1Descriptors(host::VelmaroProHeadsetOptions()));
        host::InstallUac1Model(*m_device, host::VelmaroProHeadsetOptions());
        m_stack = std::make_unique<host::CSimUsbStack>(*m_device);
        m_usb = Make<CSimUsb>(*m_device, *m_stack);
        m_engine = Make<CTypedHidEngine>(nullptr, host::fixture::kRenderInterface, host::fixture::kRenderInputTerminal);
        ASSERT_EQ(STATUS_SUCCESS, m_engine->Init(0, m_usb->NonDelegatingUnknown(), &m_writer));
    }
    void TearDown() override
    {
        m_engine->Release();
        m_usb->Release();
        m_stack.reset();
        m_device.reset();
        host::HostTest::TearDown();
    }

    // The offered formats as (tag, rate, channels, setting).
    std::vector<std::tuple<USHORT, ULONG, USHORT, int>> Offered()
    {
        std::vector<std::tuple<USHORT, ULONG, USHORT, int>> result;
        for (ULONG i = 0; i < m_engine->GetFormatCount(); ++i) {
            WAVEFORMATEXTENSIBLE format = {};
            EXPECT_EQ(STATUS_SUCCESS, m_engine->GetFormat(i, &format));
            UCHAR setting = 0;
            int found = NT_SUCCESS(m_engine->FindAlternateSetting(&format, &setting)) ? setting : -1;
            result.emplace_back(CStreamEngine::SampleTag(format), format.Format.nSamplesPerSec, format.Format.nChannels,
                                found);
        }
        return result;
    }

    std::unique_ptr<host::CSimUsbDevice> m_device;
    std::unique_ptr<host::CSimUsbStack> m_stack;
    CSimUsb* m_usb = nullptr;
    CTypedHidEngine* m_engine = nullptr;
    CRecordingWriter m_writer;
};

TEST_F(HidRenderEngineTest, RegisterZeroCarriesTheRateAndTheStreamKind)
{
    struct Case
    {
        ULONG rate;
        USHORT tag;
        std::vector<Write> writes;
    };
    const Case cases[] = {
        {44100, WAVE_FORMAT_PCM, {{0, 0x0000, 0x7000}, {0, 0, 0x0002}}},
        {48000, WAVE_FORMAT_PCM, {{0, 0x2000, 0x7000}, {0, 0, 0x0002}}},
        {96000, WAVE_FORMAT_PCM, {{0, 0x6000, 0x7000}, {0, 0, 0x0002}}},
        {88200, WAVE_FORMAT_PCM, {{0, 0, 0x0002}}},  // the rate field stays
        {48000, kDolby, {{0, 0x2000, 0x7000}, {0, 2, 0x0002}}},
        {48000, WAVE_FORMAT_IEEE_FLOAT, {{0, 0x2000, 0x7000}, {0, 2, 0x0002}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rate << " tag " << c.tag);
        WAVEFORMATEXTENSIBLE format = Format(2, c.rate, 16, c.tag);
        if (c.tag == WAVE_FORMAT_IEEE_FLOAT)
            format = Format(2, c.rate, 32, c.tag);
        ASSERT_EQ(STATUS_SUCCESS, m_engine->AddFormatWithAltSetting(&format, 1));
        CyclicClient client = {};
        client.Format = format;
        client.TransferLength = 10;
        client.QueueDepth = 4;
        ULONG frame = 0;
        m_writer.writes.clear();
        ASSERT_EQ(STATUS_SUCCESS, m_engine->AllocateTransfers(&client, &frame));
        EXPECT_EQ(c.writes, m_writer.writes);
        EXPECT_EQ(STATUS_SUCCESS, m_engine->Free());
    }
}

TEST_F(HidRenderEngineTest, FormatsFollowTheOutputType)
{
    // The device's own: PCM 48 kHz on setting 1, PCM 96 kHz on 3, Dolby Digital 48 kHz on 4.
    const WAVEFORMATEXTENSIBLE pcm48 = Format(2, 48000, 16);
    const WAVEFORMATEXTENSIBLE pcm96 = Format(2, 96000, 16);
    const WAVEFORMATEXTENSIBLE dolby48 = Format(2, 48000, 16, kDolby);
    ASSERT_EQ(STATUS_SUCCESS, m_engine->AddFormatWithAltSetting(&pcm48, 1));
    ASSERT_EQ(STATUS_SUCCESS, m_engine->AddFormatWithAltSetting(&pcm96, 3));
    ASSERT_EQ(STATUS_SUCCESS, m_engine->AddFormatWithAltSetting(&dolby48, 4));
    using Offer = std::tuple<USHORT, ULONG, USHORT, int>;
    const Offer pcm48Offer{WAVE_FORMAT_PCM, 48000, 2, 1};
    // PCM 96 kHz keeps the device's setting: the table entry made first is the one found.
    const Offer pcm96Offer{WAVE_FORMAT_PCM, 96000, 2, 3};

    m_engine->type = EndpointTypeSpdif;
    ASSERT_EQ(STATUS_SUCCESS, m_engine->SetName(L"S/PDIF"));
    EXPECT_EQ((std::vector<Offer>{
                  pcm48Offer, {kDolby, 44100, 2, 2}, {kDolby, 48000, 2, 2}, {kDolby, 96000, 2, 5}, pcm96Offer}),
              Offered());
    // Installed again as the same type: the same list.
    ASSERT_EQ(STATUS_SUCCESS, m_engine->SetName(L"S/PDIF"));
    EXPECT_EQ(5u, Offered().size());

    m_engine->type = EndpointTypeHeadphones;
    ASSERT_EQ(STATUS_SUCCESS, m_engine->SetName(L"Headphones"));
    EXPECT_EQ((std::vector<Offer>{pcm48Offer, pcm96Offer}), Offered());
    // No Dolby Digital setting is left to find.
    UCHAR setting = 0;
    EXPECT_NE(STATUS_SUCCESS, m_engine->FindAlternateSetting(&dolby48, &setting));

    m_engine->type = EndpointTypeSpeakers;
    ASSERT_EQ(STATUS_SUCCESS, m_engine->SetName(L"Speakers"));
    EXPECT_EQ((std::vector<Offer>{pcm48Offer}), Offered());

    // Any other type keeps what it has; a refused name changes nothing.
    m_engine->type = EndpointTypeHeadset;
    ASSERT_EQ(STATUS_SUCCESS, m_engine->SetName(L"Headset"));
    EXPECT_EQ((std::vector<Offer>{pcm48Offer}), Offered());
    m_engine->type = EndpointTypeSpdif;
    EXPECT_NE(STATUS_SUCCESS, m_engine->SetName(nullptr));
    EXPECT_EQ((std::vector<Offer>{pcm48Offer}), Offered());
}

}  // namespace
