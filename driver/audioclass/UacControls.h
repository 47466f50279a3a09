// The request-bound controls: generic controls that mirror a unit of the device through the entity's unit
// interface, persist their values in the driver's settings (per output type for per-channel values), write them
// back on restore and re-read them when the device reports a change.
#pragma once

#include "driver/audioclass/Controls.h"

inline constexpr ULONG kTerminalTempTag = 'mreT';  // "Term"
inline constexpr ULONG kMixTag = 'xiMT';           // "TMix"

// The device side shared by the request-bound on/off and level controls: the feature unit and selector they
// mirror, and their per-channel values persisted per output type. Generic is CBooleanControl (Value UCHAR) or
// CLevelControl (Value LONG).
template <class Generic, class Value>
class CUacChannelControl : public Generic
{
public:
    using Generic::Generic;

    // Called when the output type downstream changes: the persisted values of the new type over the cache, each
    // set again, then the callback object is told.
    NTSTATUS SetOutputType(ULONG outputType, PVOID callbackObject) override;
    // The cached values set again; stops at the first refusal.
    NTSTATUS RestoreState() override;

protected:
    // Binds the control to a selector of the unit (face Face, interface iid): channel count from the unit, init
    // sets up the cache for the count, then the device's values with the persisted ones over them.
    template <class Face, class Init>
    NTSTATUS BindFeatureUnit(IUnknown* unit, REFIID iid, ULONG selector, PDEVICE_OBJECT settingsDevice, Init init);
    // The device's values into the cache and the settings; stops at the first failed read.
    template <class Face>
    NTSTATUS SaveFromFeatureUnit(REFIID iid);
    NTSTATUS AccessChannel(ULONG operation, ULONG channel, Value* value);
    // A value the device took: cached and persisted.
    void StoreChannel(ULONG channel, Value value);

    PDEVICE_OBJECT m_settingsDevice = nullptr;
    IUnknown* m_unit = nullptr;  // no reference
    ULONG m_selector = 0;
};

extern template class CUacChannelControl<CBooleanControl, UCHAR>;
extern template class CUacChannelControl<CLevelControl, LONG>;

enum class BooleanFlavour
{
    Standard,
    VendorSwitch,
    VendorToggle
};

class CUacBooleanControl : public CUacChannelControl<CBooleanControl, UCHAR>
{
public:
    CUacBooleanControl(PUNKNOWN outer, ULONG id, ULONG kind, BooleanFlavour flavour)
        : CUacChannelControl(outer, id, kind), m_flavour(flavour)
    {}

    // Channel count from the unit, device values, then persisted values over them.
    NTSTATUS AttachFeatureUnit(IUnknown* unit, ULONG selector, PDEVICE_OBJECT settingsDevice);
    // One channel without a device value: 0, or the persisted value.
    NTSTATUS AttachStoredValue(IUnknown* unit, PDEVICE_OBJECT settingsDevice);

    NTSTATUS Set(ULONG channel, UCHAR value) override;
    NTSTATUS SaveState() override;

protected:
    BooleanFlavour m_flavour;
};

enum class LevelFlavour
{
    Volume,
    Tone,
    VendorLevel
};

class CUacLevelControl : public CUacChannelControl<CLevelControl, LONG>
{
public:
    CUacLevelControl(PUNKNOWN outer, ULONG id, ULONG kind, LevelFlavour flavour)
        : CUacChannelControl(outer, id, kind), m_flavour(flavour)
    {}

    NTSTATUS AttachFeatureUnit(IUnknown* unit, ULONG selector, PDEVICE_OBJECT settingsDevice);

    NTSTATUS Get(ULONG channel, PLONG value) override;
    // Clamped to the range and quantised to the resolution; cached and persisted when the device took it.
    NTSTATUS Set(ULONG channel, LONG value) override;
    NTSTATUS SaveState() override;

protected:
    LONG Clamp(LONG value) const;
    LONG Quantise(LONG clamped) const;

    LevelFlavour m_flavour;
};

// The on/off and level controls of each kind, one row a kind: the audio-object kind, and the flavour (how the
// device takes a set, how a level is clamped and sent).
template <class Control, ULONG Kind, auto Flavour>
class CUacKindControl : public Control
{
public:
    CUacKindControl(PUNKNOWN outer, ULONG id) : Control(outer, id, Kind, Flavour) {}
};

using CUacMuteControl = CUacKindControl<CUacBooleanControl, ControlKindMute, BooleanFlavour::Standard>;
using CUacAgcControl = CUacKindControl<CUacBooleanControl, ControlKindAgc, BooleanFlavour::Standard>;
using CUacLoudnessControl = CUacKindControl<CUacBooleanControl, ControlKindLoudness, BooleanFlavour::Standard>;
using CUacVendorSwitchControl =
    CUacKindControl<CUacBooleanControl, ControlKindVendorSwitch, BooleanFlavour::VendorSwitch>;
using CUacVendorToggleControl =
    CUacKindControl<CUacBooleanControl, ControlKindVendorToggle, BooleanFlavour::VendorToggle>;

using CUacVolumeControl = CUacKindControl<CUacLevelControl, ControlKindVolume, LevelFlavour::Volume>;
using CUacBassControl = CUacKindControl<CUacLevelControl, ControlKindBass, LevelFlavour::Tone>;
using CUacMidControl = CUacKindControl<CUacLevelControl, ControlKindMid, LevelFlavour::Tone>;
using CUacTrebleControl = CUacKindControl<CUacLevelControl, ControlKindTreble, LevelFlavour::Tone>;
using CUacVendorLevelControl = CUacKindControl<CUacLevelControl, ControlKindVendorLevel, LevelFlavour::VendorLevel>;

// Jack and pin-kind reads shared by the terminal controls.
NTSTATUS ReadTerminalJacks(ITerminalInfo* terminal, ULONG typeIndex, PULONG jackCount, CPoolBuffer<JackRecord>& jacks);

class CUacInputTerminalControl : public CInputTerminalControl
{
public:
    CUacInputTerminalControl(PUNKNOWN outer, ULONG id) : CInputTerminalControl(outer, id) {}
    NTSTATUS AttachInputTerminal(IUnknown* terminal, const EndpointRecord* record);
    NTSTATUS RestoreState() override { return STATUS_SUCCESS; }
    NTSTATUS SaveState() override;

protected:
    // Reads the jacks of the type again and replaces the array under the lock.
    NTSTATUS RereadJacks(ITerminalInfo* terminal, ULONG typeIndex);
    friend class CUacOutputTerminalControl;
};

class CUacOutputTerminalControl : public COutputTerminalControl
{
public:
    CUacOutputTerminalControl(PUNKNOWN outer, ULONG id, ULONG typeIndex)
        : COutputTerminalControl(outer, id), m_typeIndex(typeIndex)
    {}
    NTSTATUS AttachOutputTerminal(IUnknown* terminal, const EndpointRecord* record);
    NTSTATUS RestoreState() override { return STATUS_SUCCESS; }
    NTSTATUS SaveState() override;
    ULONG TypeIndex() const { return m_typeIndex; }

protected:
    ULONG m_typeIndex;
};

class CUacSumControl : public CSumControl
{
public:
    CUacSumControl(PUNKNOWN outer, ULONG id) : CSumControl(outer, id) {}
    NTSTATUS AttachUnit(IUnknown* unit);

protected:
    IUnknown* m_unit = nullptr;
};

class CUacSelectorControl : public CSelectorControl
{
public:
    CUacSelectorControl(PUNKNOWN outer, ULONG id) : CSelectorControl(outer, id) {}
    NTSTATUS AttachSelectorUnit(IUnknown* unit, PDEVICE_OBJECT settingsDevice);
    NTSTATUS Select(ULONG input) override;
    NTSTATUS RestoreState() override { return Select(m_selected); }
    NTSTATUS SaveState() override;

protected:
    PDEVICE_OBJECT m_settingsDevice = nullptr;
    IUnknown* m_unit = nullptr;
};

class CUacClockControl : public CClockControl
{
public:
    CUacClockControl(PUNKNOWN outer, ULONG id) : CClockControl(outer, id) {}
    // Takes the clock source's rate list; a source without rates is refused.
    NTSTATUS AttachClockSource(IUnknown* clockSource);
    NTSTATUS SetSampleRate(ULONG rate) override;
    NTSTATUS GetClockValid(PUCHAR valid) override;

protected:
    IUnknown* m_clockSource = nullptr;  // no reference
};

class CUacTerminalTypeControl : public CTerminalTypeControl
{
public:
    CUacTerminalTypeControl(PUNKNOWN outer, ULONG id) : CTerminalTypeControl(outer, id) {}
    NTSTATUS AttachOutputTerminal(IUnknown* terminal, PDEVICE_OBJECT settingsDevice, IAudioHal* hal);
    NTSTATUS GetCurrentType(PULONG type) override;
    // Switches the terminal, re-installs its endpoints and tells the listeners; undone when a step fails.
    NTSTATUS SelectType(ULONG type) override;
    NTSTATUS RestoreState() override;
    NTSTATUS SaveState() override;

protected:
    void PersistType(ULONG type);

    PDEVICE_OBJECT m_settingsDevice = nullptr;
    IAudioHal* m_hal = nullptr;
    IUnknown* m_owner = nullptr;
};

// The link of a control on one input path of a selector: the selector input the control lies on (the target) and
// the selector's current input (the mode). The control's own query answers IControlLink with this face.
class CUacControlLink : public IControlLink
{
public:
    NTSTATUS SelectionChanging(ULONG, ULONG) override { return STATUS_SUCCESS; }
    NTSTATUS SetLinkMode(ULONG input) override
    {
        m_linkMode = input;
        return STATUS_SUCCESS;
    }
    NTSTATUS SetLinkTarget(ULONG input) override
    {
        m_linkTarget = input;
        return STATUS_SUCCESS;
    }

protected:
    ~CUacControlLink() = default;

    ULONG m_linkTarget = 0;
    ULONG m_linkMode = 0;
};

// A mute on one input path of a selector.
class CUacMuteControlEx : public CUacMuteControl, public CUacControlLink
{
public:
    CUacMuteControlEx(PUNKNOWN outer, ULONG id) : CUacMuteControl(outer, id) {}
    DECLARE_STD_UNKNOWN()
};

inline constexpr ULONG kGainTag = 'gaTV';  // "VTag"

// A volume that the device applies and the stream applies again as a software gain per channel, while its
// selector input is the selected one.
class CUacVolumeControlEx : public CUacVolumeControl, public IDspProcessor, public CUacControlLink
{
public:
    CUacVolumeControlEx(PUNKNOWN outer, ULONG id) : CUacVolumeControl(outer, id) {}
    DECLARE_STD_UNKNOWN()

    // The volume attach, then gains from the cached values (channel count + 1 floats); without room for the
    // gains the control works and scales nothing.
    NTSTATUS AttachFeatureUnitWithGains(IUnknown* unit, ULONG selector, PDEVICE_OBJECT settingsDevice);
    NTSTATUS Set(ULONG channel, LONG value) override;
    NTSTATUS SetOutputType(ULONG outputType, PVOID callbackObject) override;
    NTSTATUS SaveState() override;

    NTSTATUS Reserved1() override { return STATUS_SUCCESS; }
    NTSTATUS Reserved2() override { return STATUS_SUCCESS; }
    NTSTATUS SetFormat(PWAVEFORMATEXTENSIBLE) override { return STATUS_SUCCESS; }
    NTSTATUS Reset() override { return STATUS_SUCCESS; }
    NTSTATUS Process(PWAVEFORMATEXTENSIBLE format, PVOID data, ULONG frames) override;
    NTSTATUS Stop() override { return STATUS_SUCCESS; }

    float Gain(ULONG channel) const { return m_gains && channel < m_channelCount ? m_gains[channel] : 0.0f; }

protected:
    void UpdateGain(ULONG channel, LONG value);

    CPoolBuffer<float> m_gains;  // one per channel, non-paged: read in the stream
};
