// The driver on the simulated HID-register headset, started through the PnP manager: render reaches the OUT
// endpoint through the render stages (surround pairs exchanged, the polled device's attenuation) and capture
// brings the device's signal.
#include "driver/audioclass/Controls.h"
#include "driver/core/tests/EngineFakes.h"
#include "driver/entry/tests/PnpHeadsetTest.h"
#include "driver/hidreg/Uac1HidHal.h"
#include "driver/host/usb/HidRegFixtures.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

namespace hr = host::hidreg;

class HidRegHeadsetTest : public pnphost::CPnpHeadsetTest
{
protected:
    CUac1HidHal* Hid()
    {
        CRef<IUsbStreamingHal> streaming;
        if (!NT_SUCCESS(QueryFace(Adapter(), IID_IUsbStreamingHal, streaming)))
            return nullptr;
        return dynamic_cast<CUac1HidHal*>(static_cast<CUac1Hal*>(streaming.Get()));
    }

    // The engine's own 16-bit PCM format of that many channels at 48 kHz.
    WAVEFORMATEXTENSIBLE Offered(CCyclicStreamEngine* engine, USHORT channels)
    {
        for (ULONG i = 0; i < engine->GetFormatCount(); ++i) {
            WAVEFORMATEXTENSIBLE format = {};
            if (NT_SUCCESS(engine->GetFormat(i, &format)) && format.Format.nChannels == channels
                && format.Format.nSamplesPerSec == 48000 && format.Format.wBitsPerSample == 16
                && CStreamEngine::SampleTag(format) == WAVE_FORMAT_PCM)
                return format;
        }
        ADD_FAILURE() << "no " << channels << "-channel format";
        return enginetest::Format(channels, 48000, 16);
    }
};

// A sample that names its frame and channel: channel c holds 1000 (c + 1) plus the frame modulo 500.
SHORT Tagged(ULONGLONG frame, USHORT channel)
{
    return static_cast<SHORT>(1000 * (channel + 1) + frame % 500);
}

TEST_F(HidRegHeadsetTest, EightChannelsReachTheEndpointWithTheSurroundPairsExchanged)
{
    ASSERT_EQ(STATUS_SUCCESS, Plug(host::CreateHidRegDevice()));
    CCyclicStreamEngine* render = Engine(false);
    CCyclicStreamEngine* capture = Engine(true);
    ASSERT_NE(nullptr, render);
    ASSERT_NE(nullptr, capture);
    Open(render, Offered(render, 8), Tagged);
    enginetest::Client& recorder = Open(capture, Offered(capture, 2));
    host::AdvanceTimeMs(500);

    const host::SimOutRecord record = m_device->OutRecord(hr::kRenderEndpoint);
    const auto* samples = reinterpret_cast<const SHORT*>(record.bytes.data());
    const size_t frames = record.bytes.size() / 16;
    ASSERT_GE(frames, 48000u / 4);
    const USHORT wired[8] = {0, 1, 2, 3, 6, 7, 4, 5};  // the channel each position of the endpoint carries
    for (size_t frame = 0; frame < frames; ++frame)
        for (USHORT c = 0; c < 8; ++c)
            ASSERT_EQ(Tagged(frame, wired[c]), samples[8 * frame + c]) << "frame " << frame << " channel " << c;

    std::lock_guard<std::mutex> guard(recorder.lock);
    ASSERT_GE(recorder.captured.size(), 4u * 48000 / 4);
    host::SimSignal signal;
    signal.channels = 2;
    const auto* captured = reinterpret_cast<const SHORT*>(recorder.captured.data());
    for (size_t frame = 0; frame < recorder.captured.size() / 4; ++frame)
        for (ULONG c = 0; c < 2; ++c)
            ASSERT_EQ(host::SimSignalSample(signal, frame, c), captured[2 * frame + c]) << "frame " << frame;
}

// The polled device: a status bit that stays set passes the stream, the first clear poll quarters it and thirty
// clear polls silence it.
TEST_F(HidRegHeadsetTest, PolledStatusAttenuatesThenSilencesTheEndpoint)
{
    auto device = host::CreateHidRegDevice(host::PolledHidRegOptions());
    std::vector<bool> polls(21, true);  // the first report and 20 polls (1 s) set, then clear
    polls.push_back(false);
    host::ScriptHidStatusPolls(*device, polls);
    ASSERT_EQ(STATUS_SUCCESS, Plug(std::move(device)));
    CUac1HidHal* hal = Hid();
    ASSERT_NE(nullptr, hal);
    ASSERT_TRUE(hal->PollRunning());
    CCyclicStreamEngine* render = Engine(false);
    ASSERT_NE(nullptr, render);
    Open(render, Offered(render, 2), Tagged);
    host::AdvanceTimeMs(3500);

    enum Seen
    {
        Pass,
        Quarter,
        Silence
    };
    const host::SimOutRecord record = m_device->OutRecord(hr::kRenderEndpoint);
    const auto* samples = reinterpret_cast<const SHORT*>(record.bytes.data());
    const size_t frames = record.bytes.size() / 4;
    ASSERT_GE(frames, 3u * 48000);
    Seen seen = Pass;
    std::vector<size_t> firstOf = {0, 0, 0};
    for (size_t frame = 0; frame < frames; ++frame) {
        for (USHORT c = 0; c < 2; ++c) {
            const SHORT out = samples[2 * frame + c];
            const SHORT in = Tagged(frame, c);
            Seen now = out == in ? Pass : out == 0 ? Silence : Quarter;
            if (now == Quarter) {
                ASSERT_LE(std::abs(out - in / 4), 1) << "frame " << frame;
            }
            ASSERT_GE(now, seen) << "frame " << frame;  // the modes only move on
            if (now != seen)
                firstOf[now] = frame;
            seen = now;
        }
    }
    ASSERT_EQ(Silence, seen);
    // Quarter from the first clear poll, about 1 s in; silence 29 polls (1.45 s) later.
    EXPECT_GT(firstOf[Quarter], 0u);
    EXPECT_NEAR(static_cast<double>(firstOf[Silence] - firstOf[Quarter]) / 48000, 1.45, 0.1);
}

// Marks the output-type control of the engine's terminal changed (another type current), without the
// re-installation its own selection would ask for.
void MarkTypeChanged(IStreamEngine* engine)
{
    for (ULONG t = 0; t < engine->GetTerminalCount(); ++t) {
        IAudioObject* terminal = nullptr;
        CRef<ITerminalTypeSelect> select;
        if (!NT_SUCCESS(engine->GetTerminal(t, &terminal)) || terminal->GetKind() != ControlKindTerminalType
            || !NT_SUCCESS(QueryFace(terminal, IID_ITerminalTypeSelect, select)))
            continue;
        ULONG count = 0, current = 0;
        ULONG types[5] = {};
        ASSERT_EQ(STATUS_SUCCESS, select->GetTypeCount(&count));
        ASSERT_EQ(STATUS_SUCCESS, select->GetTypes(types));
        ASSERT_EQ(STATUS_SUCCESS, select->GetCurrentType(&current));
        ASSERT_GE(count, 2u);
        auto* control = static_cast<CTerminalTypeControl*>(select.Get());
        ASSERT_EQ(STATUS_SUCCESS, control->CTerminalTypeControl::SelectType(types[0] == current ? types[1] : types[0]));
        ASSERT_TRUE(select->IsTypeChanged());
        return;
    }
    FAIL() << "no output-type control";
}

// A changed engine is only removed and renamed; the entity change that follows installs it when the entity is a
// terminal, and for a unit refreshes and reports the unit's controls instead.
TEST_F(HidRegHeadsetTest, ReinstallLeavesInstallingToTheEntityChange)
{
    ASSERT_EQ(STATUS_SUCCESS, Plug(host::CreateHidRegDevice()));
    CUac1HidHal* hal = Hid();
    ASSERT_NE(nullptr, hal);
    ASSERT_EQ(STATUS_SUCCESS, Adapter()->RegisterCallback(halhost::OnControlChange, nullptr, &m_registration));
    CCyclicStreamEngine* render = Engine(false);
    ASSERT_NE(nullptr, render);
    ASSERT_NE(nullptr, render->WavePort());

    ASSERT_NO_FATAL_FAILURE(MarkTypeChanged(render));
    EXPECT_EQ(STATUS_SUCCESS, hal->ReinstallChangedEndpoints(13));
    EXPECT_EQ(nullptr, render->WavePort());
    const std::vector<ULONG>& changes = halhost::g_changes;
    host::Notify([&] {
        const std::vector<ULONG> unit = halhost::ControlIds(hal, 13);
        EXPECT_FALSE(unit.empty());
        for (ULONG id : unit)
            EXPECT_NE(changes.end(), std::find(changes.begin(), changes.end(), id)) << id;
    });

    ASSERT_NO_FATAL_FAILURE(MarkTypeChanged(render));
    EXPECT_EQ(STATUS_SUCCESS, hal->ReinstallChangedEndpoints(3));
    EXPECT_NE(nullptr, render->WavePort());
}

}  // namespace
