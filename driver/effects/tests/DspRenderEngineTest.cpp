// The stereo render engine against the simulated headset: multichannel transfers from the client, two channels
// to the device, consumed bytes told in the stream's bytes, refused channel counts.
#include "driver/core/tests/EngineFakes.h"
#include "driver/effects/DspRenderEngine.h"
#include "driver/host/usb/AudioFixtures.h"
#include "driver/uac1/tests/EngineTestHost.h"

#include <memory>
#include <mutex>
#include <vector>

using namespace enginetest;

namespace {

// Each sample names its channel and frame, small enough to pass the limiter untouched.
LONG SampleValue(ULONG channel, ULONGLONG frame)
{
    return static_cast<LONG>((frame * 8 + channel) & 0x3FFF) - 0x2000;
}

struct MultiClient
{
    std::mutex lock;
    USHORT channels = 8;
    USHORT bytesPerSample = 2;
    ULONGLONG framesWritten = 0;
    std::vector<ULONGLONG> consumed;  // the byte count of each completion notice
    CyclicClient* self = nullptr;
};

VOID OnMultiNotice(PVOID context, PVOID argument1, PVOID)
{
    auto* client = static_cast<MultiClient*>(context);
    auto* notice = static_cast<CyclicNotice*>(argument1);
    if (notice->Client != client->self)
        return;
    std::lock_guard<std::mutex> guard(client->lock);
    if (notice->Kind == 3) {
        auto* data = reinterpret_cast<PUCHAR>(notice->Value1);
        const ULONG frameBytes = client->channels * client->bytesPerSample;
        const ULONG frames = static_cast<ULONG>(notice->Value2) / frameBytes;
        for (ULONG f = 0; f < frames; ++f, ++client->framesWritten)
            for (USHORT c = 0; c < client->channels; ++c) {
                const LONG v = SampleValue(c, client->framesWritten) * (1 << (8 * (client->bytesPerSample - 2)));
                std::memcpy(data + f * frameBytes + c * client->bytesPerSample, &v, client->bytesPerSample);
            }
    } else if (notice->Kind == 1) {
        client->consumed.push_back(notice->Value1);
    }
}

class DspRenderEngineTest : public host::HostTest
{
protected:
    void TearDown() override
    {
        if (engine) {
            if (client.self)
                engine->CloseClient(client.self->Registration);
            engine->Release();
            engine = nullptr;
        }
        if (stack)
            stack->FollowClock(false);
        if (usb)
            usb->Release();
        usb = nullptr;
        stack.reset();
        device.reset();
        host::HostTest::TearDown();
    }
    void Restart()
    {
        TearDown();
        host::HostTest::SetUp();
        client.self = nullptr;
        client.framesWritten = 0;
        client.consumed.clear();
    }
    // A stereo endpoint of the given sample size, and an engine offering format on its setting 1.
    NTSTATUS Start(USHORT channels, USHORT bits, ULONG milliseconds)
    {
        host::AudioFixtureOptions options = host::VelmaroProHeadsetOptions();
        options.renderFormats = {host::AudioStreamFormat{2, static_cast<UCHAR>(bits / 8), static_cast<UCHAR>(bits)}};
        device = std::make_unique<host::CSimUsbDevice>(host::MakeUac1Descriptors(options));
        host::InstallUac1Model(*device, options);
        stack = std::make_unique<host::CSimUsbStack>(*device);
        stack->FollowClock(true);
        usb = Make<CSimUsb>(*device, *stack);
        engine = Make<CDspRenderEngine>(nullptr, host::fixture::kRenderInterface, host::fixture::kRenderInputTerminal);
        EXPECT_EQ(STATUS_SUCCESS, engine->Init(0, usb->NonDelegatingUnknown()));
        EXPECT_EQ(STATUS_SUCCESS, engine->AllocateScratch());
        format = Format(channels, 48000, bits);
        EXPECT_EQ(STATUS_SUCCESS, engine->AddFormatWithAltSetting(&format, 1));
        client.channels = channels;
        client.bytesPerSample = bits / 8;
        NTSTATUS status =
            engine->OpenClient(CyclicClientWave, &format, milliseconds, 4, OnMultiNotice, &client, &client.self);
        if (!NT_SUCCESS(status))
            return status;
        ULONG length = 0;
        ULONG start = 0;
        status = engine->AllocateClient(client.self->Registration, &length, &start);
        if (NT_SUCCESS(status))
            status = engine->AttachBuffer(client.self->Registration, start + 5, &length, nullptr);
        return status;
    }

    std::unique_ptr<host::CSimUsbDevice> device;
    std::unique_ptr<host::CSimUsbStack> stack;
    CSimUsb* usb = nullptr;
    CDspRenderEngine* engine = nullptr;
    WAVEFORMATEXTENSIBLE format = {};
    MultiClient client;
};

TEST_F(DspRenderEngineTest, ChannelsZeroAndOneOfEveryFrameReachTheDeviceInStereoPackets)
{
    const struct Case
    {
        const char* name;
        USHORT channels, bits;
        ULONG milliseconds;
        ULONG devicePacket, clientPacket;
    } cases[] = {
        {"8 channels, 16 bits", 8, 16, 10, 192, 768},
        {"6 channels, 24 bits", 6, 24, 10, 288, 864},
        {"2 channels pass as they are", 2, 16, 10, 192, 192},
        {"5 ms transfers", 8, 16, 5, 192, 768},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        ASSERT_EQ(STATUS_SUCCESS, Start(c.channels, c.bits, c.milliseconds));
        host::AdvanceTimeMs(100);
        host::SimOutRecord record = device->OutRecord(host::fixture::kRenderEndpoint);
        ASSERT_GE(record.packetSizes.size(), 40u);
        for (size_t i = 0; i < record.packetSizes.size(); ++i)
            ASSERT_EQ(record.packetSizes[i], c.devicePacket) << "packet " << i;
        EXPECT_EQ(record.packetSizes.size(), record.transfers * c.milliseconds);
        {
            std::lock_guard<std::mutex> guard(client.lock);
            ASSERT_FALSE(client.consumed.empty());
            for (ULONGLONG bytes : client.consumed)
                EXPECT_EQ(bytes, ULONGLONG{c.clientPacket} * c.milliseconds);
        }
        // The engine limiter delays by 256 frames; its gain stays 1 at these levels.
        const ULONG sampleBytes = c.bits / 8;
        const ULONG frames = static_cast<ULONG>(record.bytes.size() / (2 * sampleBytes));
        ASSERT_GT(frames, 1000u);
        for (ULONG f = 256; f < frames; ++f)
            for (ULONG ch = 0; ch < 2; ++ch) {
                ULONG raw = 0;
                std::memcpy(&raw, record.bytes.data() + (2 * f + ch) * sampleBytes, sampleBytes);
                const LONG sample = static_cast<LONG>(raw << (32 - 8 * sampleBytes)) >> (32 - 8 * sampleBytes);
                ASSERT_EQ(sample >> (8 * (sampleBytes - 2)), SampleValue(ch, f - 256))
                    << "frame " << f << " channel " << ch;
            }
    }
}

TEST_F(DspRenderEngineTest, ChannelCountsThatDoNotPairAreRefused)
{
    for (USHORT channels : {USHORT(1), USHORT(3), USHORT(5)}) {
        SCOPED_TRACE(channels);
        Restart();
        EXPECT_EQ(STATUS_INVALID_PARAMETER, Start(channels, 16, 10));
    }
}

}  // namespace
