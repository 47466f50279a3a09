// The HID-register HAL under the device object on the simulated headset: the rewritten configuration, the
// register log, headphones and the mute LED on the registers, the poll thread's attenuation, the swap stage.
#include "driver/core/StreamEngine.h"
#include "driver/hidreg/Uac1HidHal.h"
#include "driver/host/Dispatcher.h"
#include "driver/host/Registry.h"
#include "driver/host/usb/HidRegFixtures.h"
#include "driver/uac1/tests/HalDeviceTestHost.h"

#include <array>
#include <vector>

namespace {

class Uac1HidHalDeviceTest : public halhost::CHalDeviceTest
{
protected:
    void SetUp() override
    {
        CHalDeviceTest::SetUp();
        RegisterHidRegHal();
    }
    void TearDown() override
    {
        CHalDeviceTest::TearDown();
        SetHalFactory(HalClass::Uac1Hid, nullptr);
    }
    CUac1HidHal* HidHal() { return dynamic_cast<CUac1HidHal*>(StreamingHal<CUac1Hal>()); }
    // The register writes the device received, as {register, value}.
    std::vector<std::array<ULONG, 2>> RegisterLog()
    {
        std::vector<std::array<ULONG, 2>> log;
        const host::CHidRegisterLog registers(*m_device);
        for (const auto& w : registers.Writes())
            log.push_back({w.index, w.value});
        return log;
    }
};

TEST_F(Uac1HidHalDeviceTest, DefaultsRewriteTheDescriptorAndRestoreTheRegisters)
{
    ASSERT_EQ(Start(host::CreateHidRegDevice()), STATUS_SUCCESS);
    CUac1HidHal* hal = HidHal();
    ASSERT_NE(hal, nullptr);
    EXPECT_EQ(static_cast<IUsbDevice*>(m_adapter)->GetConfigurationDescriptor()->wTotalLength, 485);
    // Build: speakers selected by output terminal 3, then the restore: register 5 pulsed, registers 0-4 written.
    const std::vector<std::array<ULONG, 2>> expected = {
        {2, 0xE000}, {1, 0x3002}, {0, 0x2004}, {5, 0x0000}, {5, 0x3000},
        {0, 0x2004}, {1, 0x3002}, {2, 0xE000}, {3, 0x143F}, {4, 0x0000},
    };
    // (The output-type control restores the persisted kind once the engines are installed: speakers again.)
    const auto log = RegisterLog();
    ASSERT_GE(log.size(), expected.size());
    const std::vector<std::array<ULONG, 2>> first(log.begin(), log.begin() + expected.size());
    EXPECT_EQ(first, expected);
    EXPECT_EQ(Hal()->GetStreamEngineCount(), 2u);
    EXPECT_FALSE(hal->PollRunning());
    EXPECT_EQ(Hal()->Start(), STATUS_SUCCESS);
    EXPECT_FALSE(hal->PollRunning());
}

TEST_F(Uac1HidHalDeviceTest, PolledDeviceAttenuatesThenSilences)
{
    auto device = host::CreateHidRegDevice(host::PolledHidRegOptions());
    std::vector<bool> polls(40, false);
    polls[0] = true;  // the first report: status bit set
    host::ScriptHidStatusPolls(*device, polls);
    ASSERT_EQ(Start(std::move(device)), STATUS_SUCCESS);
    CUac1HidHal* hal = HidHal();
    ASSERT_NE(hal, nullptr);
    ASSERT_NE(hal->Attenuation(), nullptr);
    EXPECT_TRUE(hal->GetHidSetting(Disable8ChOutSupported));
    EXPECT_EQ(hal->Registers().Value(1), 0x3032);
    ASSERT_EQ(Hal()->Start(), STATUS_SUCCESS);
    ASSERT_EQ(Hal()->Start(), STATUS_SUCCESS);  // a second start starts no second thread
    EXPECT_TRUE(hal->PollRunning());
    host::AdvanceTimeMs(60);
    EXPECT_EQ(hal->Attenuation()->Mode(), AttenuationQuarter);
    host::AdvanceTimeMs(50 * 29);
    EXPECT_EQ(hal->Attenuation()->Mode(), AttenuationSilence);
    EXPECT_EQ(Hal()->Stop(), STATUS_SUCCESS);
    EXPECT_FALSE(hal->PollRunning());
}

TEST_F(Uac1HidHalDeviceTest, HeadphonesAndTheMuteLedOnTheRegisters)
{
    m_beforeInit = [] {
        const UCHAR on = 1;
        host::WriteRegistryValue(u"\\Registry\\Machine\\SYSTEM\\CurrentControlSet\\Control\\Class\\"
                                     + halhost::kDriverKey + u"\\Settings",
                                 u"NeedMuteLED", REG_BINARY, &on, 1);
    };
    ASSERT_EQ(Start(host::CreateHidRegDevice()), STATUS_SUCCESS);
    CUac1HidHal* hal = HidHal();
    IAudioObject* terminal = nullptr;
    ASSERT_EQ(hal->FindEntity(3, &terminal), STATUS_SUCCESS);
    CRef<ITerminalInfo> info;
    ASSERT_EQ(QueryFace(terminal, IID_ITerminalInfo, info), STATUS_SUCCESS);
    m_device->ClearControlLog();
    ASSERT_EQ(info->SetPinKind(2), STATUS_SUCCESS);  // register 1 bits 4-5 hold the LED (off) set at build
    EXPECT_EQ(RegisterLog(), (std::vector<std::array<ULONG, 2>>{{2, 0xFFE0}, {1, 0x3012}, {0, 0x2004}}));
    EXPECT_EQ(hal->Registers().Value(1) & 0x0002, 0x0002);
    EXPECT_EQ(hal->Registers().Value(0) & 0x8000, 0);

    IAudioObject* master = nullptr;
    ASSERT_EQ(hal->FindEntity(13, &master), STATUS_SUCCESS);
    CRef<IFeatureUnitBoolean> mute;
    ASSERT_EQ(QueryFace(master, IID_IFeatureUnitBoolean, mute), STATUS_SUCCESS);
    m_device->ClearControlLog();
    ASSERT_EQ(mute->SetValue(1, 0, 1), STATUS_SUCCESS);
    ASSERT_EQ(mute->SetValue(1, 0, 0), STATUS_SUCCESS);
    EXPECT_EQ(RegisterLog(), (std::vector<std::array<ULONG, 2>>{{1, 0x3032}, {1, 0x3012}}));
}

// The channel-swap stage in the render engine: an 8-channel block comes out with 4/5 and 6/7 exchanged.
TEST_F(Uac1HidHalDeviceTest, RenderEngineExchangesTheSurroundPairs)
{
    ASSERT_EQ(Start(host::CreateHidRegDevice()), STATUS_SUCCESS);
    CStreamEngine* render = nullptr;
    for (ULONG i = 0; i < Hal()->GetStreamEngineCount(); ++i) {
        IStreamEngine* engine = nullptr;
        if (NT_SUCCESS(Hal()->GetStreamEngine(i, &engine)) && !engine->IsCapture())
            render = static_cast<CStreamEngine*>(engine);
    }
    ASSERT_NE(render, nullptr);
    WAVEFORMATEXTENSIBLE format = {};
    format.Format.wFormatTag = WAVE_FORMAT_EXTENSIBLE;
    format.Format.nChannels = 8;
    format.Format.nSamplesPerSec = 48000;
    format.Format.wBitsPerSample = 16;
    format.Format.nBlockAlign = 16;
    format.Format.nAvgBytesPerSec = 48000 * 16;
    format.Format.cbSize = 22;
    format.Samples.wValidBitsPerSample = 16;
    format.dwChannelMask = 0x63F;
    format.SubFormat = {WAVE_FORMAT_PCM, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};
    render->SetCurrentFormat(format);
    constexpr ULONG kFrames = 4;
    CPoolBuffer<SHORT> pcm;
    ASSERT_TRUE(pcm.Allocate(NonPagedPoolNx, kFrames * 8, 'tseT'));
    for (ULONG f = 0; f < kFrames; ++f)
        for (ULONG c = 0; c < 8; ++c)
            pcm[f * 8 + c] = static_cast<SHORT>((c + 1) * 1024);
    ASSERT_EQ(render->ProcessBuffer(pcm.Get(), kFrames * 16), STATUS_SUCCESS);
    const SHORT expected[8] = {1024, 2048, 3072, 4096, 7168, 8192, 5120, 6144};
    for (ULONG c = 0; c < 8; ++c)
        EXPECT_EQ(pcm[8 + c], expected[c]) << c;
}

// A report of no bytes says nothing of the status bit: the poll ends there, as on a failed read.
TEST_F(Uac1HidHalDeviceTest, EmptyStatusReportEndsThePoll)
{
    auto device = host::CreateHidRegDevice(host::PolledHidRegOptions());
    const host::ControlMatch poll = {0xA1, 0x01, 0x0100, host::hidreg::kHidInterface};
    device->Script(poll, host::ControlReply::Value({0x00, 0, 0}));     // later polls: bit 4 clear
    device->Script(poll, host::ControlReply::Value({}), 1);            // the first poll: no bytes
    device->Script(poll, host::ControlReply::Value({0x10, 0, 0}), 1);  // the first report: bit 4 set
    ASSERT_EQ(Start(std::move(device)), STATUS_SUCCESS);
    CUac1HidHal* hal = HidHal();
    ASSERT_EQ(Hal()->Start(), STATUS_SUCCESS);
    host::AdvanceTimeMs(50 * 5);
    EXPECT_EQ(hal->Attenuation()->Mode(), AttenuationPass);
}

TEST_F(Uac1HidHalDeviceTest, FailedChipReadsAndAnotherLayout)
{
    host::HidRegFixtureOptions options;
    options.chipAFails = true;
    options.chipA = 0x9F;
    options.chipB = 0x03;
    ASSERT_EQ(Start(host::CreateHidRegDevice(options)), STATUS_SUCCESS);
    // Value A read as 0, not as what the failed request left: no chip condition, so 8 channels stay.
    EXPECT_FALSE(HidHal()->GetHidSetting(Disable8ChOutSupported));
}

// The pool gives out from the chip reads on, so the rewrite finds no work area: the build fails before the
// parse, with the cached descriptor as the device gave it and no register written.
TEST_F(Uac1HidHalDeviceTest, RewriteWithoutAWorkAreaFailsTheBuild)
{
    host::HidRegFixtureOptions options;
    options.onChipB = [] { host::PoolFailAfter(0); };
    const NTSTATUS status = Start(host::CreateHidRegDevice(options));
    host::PoolFailAfter(SIZE_MAX);
    EXPECT_EQ(status, STATUS_UNSUCCESSFUL);
    const host::UsbBytes source = host::MakeHidRegConfiguration();
    const auto* cached =
        reinterpret_cast<const UCHAR*>(static_cast<IUsbDevice*>(m_adapter)->GetConfigurationDescriptor());
    ASSERT_NE(cached, nullptr);
    EXPECT_EQ(host::UsbBytes(cached, cached + source.size()), source);
    EXPECT_TRUE(RegisterLog().empty());
}

TEST_F(Uac1HidHalDeviceTest, FailedChipValueBFailsTheBuild)
{
    host::HidRegFixtureOptions options;
    options.chipBFails = true;
    EXPECT_NE(Start(host::CreateHidRegDevice(options)), STATUS_SUCCESS);
}

}  // namespace
