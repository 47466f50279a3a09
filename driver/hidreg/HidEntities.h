// The HID-register devices' entities: the output terminal whose kinds are switched with register writes, the
// record selector with device codes, and the feature units whose levels the chip keeps on its own scales.
#pragma once

#include "driver/hidreg/HidRegisterHal.h"
#include "driver/hidreg/HidStage.h"
#include "driver/uac1/Uac1JacklessInputTerminal.h"

// Every input terminal: one terminal control, no jack records.
class CUac1HidInputTerminal : public CUac1JacklessInputTerminal
{
public:
    CUac1HidInputTerminal(PUNKNOWN outer, ULONG id) : CUac1JacklessInputTerminal(outer, id, kHidRegTag) {}
};

// Output terminal 3: speakers always, headphones and S/PDIF as the HAL supports them.
class CUac1HidOutputTerminal : public CUac1OutputTerminal
{
public:
    CUac1HidOutputTerminal(PUNKNOWN outer, ULONG id) : CUac1OutputTerminal(outer, id) {}

    NTSTATUS Init(const UCHAR* descriptor, IAudioHal* device, IUacHost* host);

    NTSTATUS SetPinKind(ULONG kind) override;
    NTSTATUS GetJackCount(PULONG count, ULONG typeIndex) override;
    NTSTATUS GetJackDescriptions(ULONG size, JackRecord* records, ULONG typeIndex) override;
    NTSTATUS GetPinControlId(ULONG selector, ULONG channel, PULONG controlId) override;

protected:
    NTSTATUS CreateControls(IUacHost* host) override;

private:
    // Writes registers 2, 1 and 0 for the current kind; their results are not used.
    void SelectCurrentKind();

    ULONG m_kindCount = 0;
    ULONG m_kinds[3] = {};
    IHidRegisterHal* m_registers = nullptr;  // borrowed: the HAL owns this entity
};

// The record selector: inputs travel as the chip's codes.
class CUac1HidSelectorUnit : public CUac1SelectorUnit
{
public:
    CUac1HidSelectorUnit(PUNKNOWN outer, ULONG id) : CUac1SelectorUnit(outer, id) {}

    NTSTATUS GetSelected(PULONG input) override;
    NTSTATUS Select(ULONG input) override;

protected:
    // Refuses more than 8 inputs (one code each) with STATUS_INVALID_PARAMETER.
    NTSTATUS CreateControls(IUacHost* host) override;

private:
    UCHAR m_codes[8] = {};
};

// Feature units without unit memory.
class CUac1HidFeatureUnitBase : public CUac1FeatureUnit
{
public:
    CUac1HidFeatureUnitBase(PUNKNOWN outer, ULONG id) : CUac1FeatureUnit(outer, id) {}

protected:
    void AfterDescriptor() override {}
    // Mute (required) and, when makeVolume, volume, of the given classes.
    template <class Mute, class Volume>
    NTSTATUS CreateMuteAndVolume(IUacHost* host, bool makeVolume);
};

// Unit 13, the master: calibrated volume, a mute LED on register 1.
class CUac1HidFeatureUnit13 : public CUac1HidFeatureUnitBase
{
public:
    CUac1HidFeatureUnit13(PUNKNOWN outer, ULONG id) : CUac1HidFeatureUnitBase(outer, id) {}

    using CUac1FeatureUnit::GetValue;
    using CUac1FeatureUnit::SetValue;
    NTSTATUS SetValue(ULONG selector, ULONG channel, UCHAR value) override;
    NTSTATUS GetValue(ULONG selector, ULONG channel, PLONG value) override;
    NTSTATUS SetValue(ULONG selector, ULONG channel, LONG value) override;
    NTSTATUS GetRange(ULONG selector, PLONG maximum, PLONG minimum, PLONG resolution) override;

protected:
    // Refuses more than 8 logical channels (the volume keeps 8 gains) with STATUS_INVALID_PARAMETER.
    NTSTATUS CreateControls(IUacHost* host) override;

private:
    UCHAR m_muteLed = 0;
    UCHAR m_reversedLed = 0;
    IHidRegisterHal* m_registers = nullptr;  // borrowed
};

// Unit 16, the S/PDIF record unit: a mute that also acts in the stream.
class CUac1HidFeatureUnit16 : public CUac1HidFeatureUnitBase
{
public:
    CUac1HidFeatureUnit16(PUNKNOWN outer, ULONG id) : CUac1HidFeatureUnitBase(outer, id) {}

protected:
    NTSTATUS CreateControls(IUacHost* host) override;
};

// Units 9 and 11, the analog paths: x 3 above 0 dB, x 3/2 below.
class CUac1HidFeatureUnit9 : public CUac1FeatureUnit
{
public:
    CUac1HidFeatureUnit9(PUNKNOWN outer, ULONG id) : CUac1FeatureUnit(outer, id) {}

    using CUac1FeatureUnit::GetValue;
    using CUac1FeatureUnit::SetValue;
    NTSTATUS GetValue(ULONG selector, ULONG channel, PLONG value) override;
    NTSTATUS SetValue(ULONG selector, ULONG channel, LONG value) override;
    NTSTATUS GetRange(ULONG selector, PLONG maximum, PLONG minimum, PLONG resolution) override;
};

// Unit 11 of the polled device: its mute is held on while the device status asks for it.
class CUac1HidFeatureUnit11Dev3 : public CUac1HidFeatureUnit9, public IHidForcedMute
{
public:
    CUac1HidFeatureUnit11Dev3(PUNKNOWN outer, ULONG id) : CUac1HidFeatureUnit9(outer, id) {}
    DECLARE_STD_UNKNOWN()

    using CUac1HidFeatureUnit9::GetValue;
    using CUac1HidFeatureUnit9::SetValue;
    NTSTATUS GetValue(ULONG selector, ULONG channel, PUCHAR value) override;
    NTSTATUS SetValue(ULONG selector, ULONG channel, UCHAR value) override;
    NTSTATUS SetForcedMute(UCHAR state) override;

private:
    UCHAR m_forcedMute = 0;
    UCHAR m_lastMute = 0;
};

// Units 2, 8 and 15, the record units: x 3 above 0 dB, x 3/8 below.
class CUac1HidFeatureUnit2 : public CUac1HidFeatureUnitBase
{
public:
    CUac1HidFeatureUnit2(PUNKNOWN outer, ULONG id) : CUac1HidFeatureUnitBase(outer, id) {}

    using CUac1FeatureUnit::GetValue;
    using CUac1FeatureUnit::SetValue;
    NTSTATUS GetValue(ULONG selector, ULONG channel, PLONG value) override;
    NTSTATUS SetValue(ULONG selector, ULONG channel, LONG value) override;
    NTSTATUS GetRange(ULONG selector, PLONG maximum, PLONG minimum, PLONG resolution) override;

protected:
    // The plain record units keep their unit memory and effect controls.
    void AfterDescriptor() override { CUac1FeatureUnit::AfterDescriptor(); }
};

// The record units of the chip's own product: a mute that never reaches the device.
class CUac1HidFeatureUnit2Dev1 : public CUac1HidFeatureUnit2
{
public:
    CUac1HidFeatureUnit2Dev1(PUNKNOWN outer, ULONG id) : CUac1HidFeatureUnit2(outer, id) {}

protected:
    void AfterDescriptor() override {}
    NTSTATUS CreateControls(IUacHost* host) override;
};

// The record units of one headset: the standard controls and a vendor toggle on register 1.
class CUac1HidFeatureUnit2Dev2 : public CUac1HidFeatureUnit2
{
public:
    CUac1HidFeatureUnit2Dev2(PUNKNOWN outer, ULONG id) : CUac1HidFeatureUnit2(outer, id) {}

protected:
    void AfterDescriptor() override {}
    NTSTATUS CreateControls(IUacHost* host) override;
};

// The HID-register class table, and the AudioControl parser (the one 1.0 loop over it).
struct Uac1Family;
extern const Uac1Family kHidRegFamily;
NTSTATUS ParseHidRegControlDescriptors(IUacHost* host, PUCHAR buffer, ULONG length);
