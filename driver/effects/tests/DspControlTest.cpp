// The effect controls' value road: device and settings mirroring, the latch of a new value at the next block,
// and the plain and effects feature units' controls.
#include "driver/effects/DspFeatureUnit.h"
#include "driver/effects/tests/DspTestSupport.h"
#include "driver/uac1/tests/UacTestHost.h"

namespace {

using namespace dsptest;

class DspControlTest : public DspFixture
{
protected:
    // A 4-channel 48 kHz block through the control after a warm-up; whether it carried a cross-fade (the output
    // follows the enabled value at 4 channels, so a fade shows as silence at frames 2a - 1 and 2a).
    bool Faded(CDspSurroundControl* control, WAVEFORMATEXTENSIBLE* format)
    {
        block.Fill(512);
        control->Process(format, block.pointers, 512);
        return block.planes[0][95] == 0.0f && block.planes[0][96] == 0.0f && block.planes[0][0] != 0.0f;
    }
    Block block;
};

TEST_F(DspControlTest, ANewValueIsLatchedAndFadedOnceAtTheNextPcmBlock)
{
    enum Step
    {
        SetOn,
        SetOff,
        FloatBlock,
        PcmBlock,      // expects no fade
        PcmBlockFade,  // expects a fade
    };
    struct Case
    {
        const char* name;
        bool refuse;
        std::vector<Step> steps;
        UCHAR enabled;
    };
    const Case cases[] = {
        {"set, then two blocks", false, {SetOn, PcmBlockFade, PcmBlock}, 1},
        {"two sets, one block", false, {SetOn, SetOff, PcmBlockFade, PcmBlock}, 0},
        {"a float block takes the restart, the next PCM block fades",
         false,
         {SetOn, FloatBlock, PcmBlockFade, PcmBlock},
         1},
        {"a refused set fades to the old side", true, {SetOn, PcmBlockFade, PcmBlock}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host::ResetRegistry();
        unit = CFakeUnit();
        auto* control = Make<CDspSurroundControl>(kSurroundSelector);
        WAVEFORMATEXTENSIBLE format = PcmFormat(4, 48000);
        control->SetFormat(&format);
        EXPECT_FALSE(Faded(control, &format));
        unit.sendStatus = c.refuse ? STATUS_UNSUCCESSFUL : STATUS_SUCCESS;
        for (Step step : c.steps) {
            if (step == SetOn || step == SetOff) {
                const NTSTATUS status = control->SetValue(step == SetOn ? 1 : 0);
                EXPECT_EQ(status, c.refuse ? STATUS_UNSUCCESSFUL : STATUS_SUCCESS);
            } else if (step == FloatBlock) {
                WAVEFORMATEXTENSIBLE floats = format;
                floats.SubFormat = KSDATAFORMAT_SUBTYPE_IEEE_FLOAT;
                block.Fill(512);
                const std::vector<float> before = block.planes[0];
                control->Process(&floats, block.pointers, 512);
                EXPECT_EQ(block.planes[0], before);
            } else {
                EXPECT_EQ(Faded(control, &format), step == PcmBlockFade);
            }
        }
        EXPECT_EQ(control->Enabled(), c.enabled);
        UCHAR value = 9;
        EXPECT_EQ(control->GetValue(&value), STATUS_SUCCESS);
        EXPECT_EQ(value, c.enabled);
        EXPECT_EQ(Setting(ValueName(5)), c.refuse ? std::vector<UCHAR>{} : std::vector<UCHAR>{c.enabled});
    }
}

TEST_F(DspControlTest, InitTakesTheDeviceValueUnderAOneBytePersistedValueAndSendsNothing)
{
    const struct
    {
        const char* name;
        bool persisted;
        std::vector<UCHAR> stored;
        NTSTATUS read;
        UCHAR expected;
    } cases[] = {
        {"device value", false, {}, STATUS_SUCCESS, 1},
        {"persisted byte over it", true, {0}, STATUS_SUCCESS, 0},
        {"a longer persisted value is not the byte", true, {0, 0, 0, 0}, STATUS_SUCCESS, 1},
        {"an empty persisted value is not the byte", true, {}, STATUS_SUCCESS, 1},
        {"failed device read, nothing persisted", false, {}, STATUS_UNSUCCESSFUL, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        host::ResetRegistry();
        unit = CFakeUnit();
        unit.values[kSurroundSelector] = 1;
        unit.readStatus = c.read;
        if (c.persisted)
            host::WriteRegistryValue(uactest::kSettings, ValueName(5), REG_BINARY, c.stored.data(),
                                     static_cast<ULONG>(c.stored.size()));
        auto* control = Make<CDspSurroundControl>(kSurroundSelector);
        UCHAR value = 9;
        control->GetValue(&value);
        EXPECT_EQ(value, c.expected);
        EXPECT_TRUE(unit.sent.empty());
        EXPECT_EQ(control->Enabled(), 0u);
        ULONG count = 9, source = 9;
        count = 1;
        control->GetSourceIds(&count, &source);
        EXPECT_EQ(source, 0u);
    }
}

TEST_F(DspControlTest, GetValueRefusesNullAndSaveRestoreGoThroughTheDevice)
{
    auto* control = Make<CDspControl>(kSurroundSelector);
    EXPECT_EQ(control->GetValue(nullptr), STATUS_INVALID_PARAMETER);
    EXPECT_EQ(control->SetValue(1), STATUS_SUCCESS);
    EXPECT_EQ(unit.sent, std::vector<UCHAR>{1});

    // SaveState reads the device's value, stores it and hands it to the path; RestoreState sends it back.
    unit.values[kSurroundSelector] = 0;
    EXPECT_EQ(control->SaveState(), STATUS_SUCCESS);
    EXPECT_EQ(Setting(ValueName(5)), std::vector<UCHAR>{0});
    control->LatchPendingValue();
    EXPECT_EQ(control->Enabled(), 0u);
    EXPECT_EQ(control->RestoreState(), STATUS_SUCCESS);
    EXPECT_EQ(unit.sent, (std::vector<UCHAR>{1, 0}));
    unit.readStatus = STATUS_DEVICE_NOT_CONNECTED;
    EXPECT_EQ(control->SaveState(), STATUS_DEVICE_NOT_CONNECTED);

    // The processor face of the plain control does nothing.
    CRef<IDspProcessor> processor;
    ASSERT_EQ(QueryFace(static_cast<IVendorControl*>(control), IID_IDspProcessor, processor), STATUS_SUCCESS);
    Block block;
    block.Fill(64);
    const std::vector<float> before = block.planes[0];
    WAVEFORMATEXTENSIBLE format = PcmFormat(8, 48000);
    EXPECT_EQ(processor->Process(&format, block.pointers, 64), STATUS_SUCCESS);
    EXPECT_EQ(block.planes[0], before);
    PVOID other = reinterpret_cast<PVOID>(1);
    EXPECT_NE(control->NonDelegatingQueryInterface(IID_IFeatureUnitBoolean, &other), STATUS_SUCCESS);
    EXPECT_EQ(other, nullptr);
}

// ---- the feature units ----

class DspUnitTest : public uactest::UacTest
{
protected:
    // A unit memory whose master entry carries selectors 0x8B and 0x8C (bits 10 and 11).
    void KeepEffectsUnit(UCHAR unitId)
    {
        host::UsbBytes memory(21, 0);
        memory[16] = 21;
        memory[18] = 2;
        memory[19] = 0x00;
        memory[20] = 0x0C;
        device->Script({0xA1, 0x85, 0x0000, unitId << 8}, host::ControlReply::Value(memory));
        device->Script({0xA1, 0x85, 0x0010, unitId << 8}, host::ControlReply::Value(uactest::Le16(21)));
        Keep(unitId, 0x81, 0x01, 0x0100, {0});
        Keep(unitId, 0x81, 0x01, 0x8B00, {1}, true);
        Keep(unitId, 0x81, 0x01, 0x8C00, {0}, true);
    }
    std::vector<UCHAR> MuteUnit(UCHAR id, UCHAR source) { return uactest::FeatureUnit(id, source, 1, {0x01}); }
};

TEST_F(DspUnitTest, ThePlainUnitMakesControlsWhoseProcessorsDoNothing)
{
    SetDspControlFactory(CreatePlainDspControl);
    KeepEffectsUnit(2);
    ASSERT_EQ(Parse({uactest::InputTerminal(1, 0x0101), MuteUnit(2, 1)}), STATUS_SUCCESS);
    SetDspControlFactory(nullptr);
    ASSERT_EQ(hal->GetAudioObjectCount(), 4u);
    for (ULONG index : {2u, 3u}) {
        CRef<IVendorControl> vendor;
        ASSERT_EQ(QueryFace(hal->Control(index), IID_IVendorControl, vendor), STATUS_SUCCESS);
        GUID none = {};
        GUID identifier = kSurroundControlGuid;
        vendor->GetNodeGuid(&identifier);
        EXPECT_TRUE(IsEqualGUID(identifier, none));
        UCHAR value = 9;
        vendor->GetValue(&value);
        EXPECT_EQ(value, index == 2 ? 1 : 0);
    }
}

TEST_F(DspUnitTest, TheEffectsUnitMakesTheEffectControlsTaggedAndChained)
{
    KeepEffectsUnit(2);
    ASSERT_EQ(Parse({uactest::InputTerminal(1, 0x0101)}), STATUS_SUCCESS);
    const std::vector<UCHAR> unitDescriptor = MuteUnit(2, 1);
    ASSERT_EQ(BuildUacEntity<CDspFeatureUnit>(hal, unitDescriptor.data(), kUac1EntityTag, &CDspFeatureUnit::Init),
              STATUS_SUCCESS);
    ASSERT_EQ(hal->GetAudioObjectCount(), 4u);
    auto* surround =
        dynamic_cast<CDspSurroundControl*>(static_cast<CVendorControl*>(static_cast<CAudioObject*>(hal->Control(2))));
    auto* headphone =
        dynamic_cast<CDspHeadphoneControl*>(static_cast<CVendorControl*>(static_cast<CAudioObject*>(hal->Control(3))));
    ASSERT_TRUE(surround && headphone);
    EXPECT_EQ(surround->Next(), headphone);
    EXPECT_EQ(headphone->Next(), nullptr);
    // Every control the unit made carries the effects tag, the mute included.
    EXPECT_EQ(host::PoolOutstanding(kDspControlTag).blocks, 3u);
    GUID identifier = {};
    surround->GetNodeGuid(&identifier);
    EXPECT_TRUE(IsEqualGUID(identifier, kSurroundControlGuid));
    headphone->GetNodeGuid(&identifier);
    EXPECT_TRUE(IsEqualGUID(identifier, kHeadphoneControlGuid));
}

}  // namespace
