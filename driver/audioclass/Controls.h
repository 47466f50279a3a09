// The generic controls: a control's value and shape without the device (per-channel on/off and level caches,
// terminal pin kinds and jacks, a selector's inputs and listeners, output types, a vendor identifier and value).
// The request-bound subclasses add the device side.
#pragma once

#include "driver/audioclass/UacInterfaces.h"
#include "driver/core/KernelMutex.h"
#include "driver/core/ObjectList.h"
#include "driver/host/PoolBuffer.h"

inline constexpr ULONG kBooleanTag = 'gaTM';   // "MTag"
inline constexpr ULONG kLevelTag = 'gaTV';     // "VTag"
inline constexpr ULONG kTerminalTag = 'TreT';  // "TerT"
inline constexpr ULONG kSelectorTag = 'TleS';  // "SelT"
inline constexpr ULONG kSoftMuteTag = 'sPSD';  // "DSPs"

// Controls that keep per-channel values report at most two channels unless the output type (the pin kind the
// terminal downstream drives) is streaming, speakers, HDMI or line.
ULONG LimitChannelsForOutputType(ULONG channels, ULONG outputType);

class CBooleanControl : public CAudioObject, public IBooleanControl, public IChannelControl
{
public:
    CBooleanControl(PUNKNOWN outer, ULONG id, ULONG kind) : CAudioObject(outer, id, kind) {}

    DECLARE_STD_UNKNOWN()

    NTSTATUS Get(ULONG channel, PUCHAR value) override;
    NTSTATUS Set(ULONG channel, UCHAR value) override;
    NTSTATUS GetChannelCount(PULONG count) override;
    NTSTATUS InitChannels(ULONG sourceId, ULONG channelCount) override;
    NTSTATUS SetOutputType(ULONG outputType, PVOID callbackObject) override;

    ULONG FullChannelCount() const { return m_channelCount; }

protected:
    ULONG m_channelCount = 0;
    CPoolBuffer<UCHAR> m_values;  // channel count + 1 bytes, tag m_valuesTag
    ULONG m_valuesTag = kBooleanTag;
    ULONG m_outputType = 0;
};

class CMuteControl : public CBooleanControl
{
public:
    CMuteControl(PUNKNOWN outer, ULONG id) : CBooleanControl(outer, id, ControlKindMute) {}
};

// A mute applied in the stream: clears a block while channel 0 is on.
class CSoftMuteControl : public CBooleanControl, public IDspProcessor
{
public:
    CSoftMuteControl(PUNKNOWN outer, ULONG id) : CBooleanControl(outer, id, ControlKindMute)
    {
        m_valuesTag = kSoftMuteTag;
    }

    DECLARE_STD_UNKNOWN()

    // Only one channel.
    NTSTATUS InitChannels(ULONG sourceId, ULONG channelCount) override;
    NTSTATUS Reserved1() override { return STATUS_NOT_IMPLEMENTED; }
    NTSTATUS Reserved2() override { return STATUS_NOT_IMPLEMENTED; }
    NTSTATUS SetFormat(PWAVEFORMATEXTENSIBLE) override { return STATUS_SUCCESS; }
    NTSTATUS Reset() override { return STATUS_SUCCESS; }
    NTSTATUS Process(PWAVEFORMATEXTENSIBLE format, PVOID data, ULONG frames) override;
    NTSTATUS Stop() override { return STATUS_SUCCESS; }
};

class CLevelControl : public CAudioObject, public ILevelControl, public IChannelControl
{
public:
    CLevelControl(PUNKNOWN outer, ULONG id, ULONG kind) : CAudioObject(outer, id, kind) {}
    DECLARE_STD_UNKNOWN()

    NTSTATUS Get(ULONG channel, PLONG value) override;
    NTSTATUS Set(ULONG channel, LONG value) override;
    NTSTATUS GetRange(PLONG maximum, PLONG minimum, PLONG resolution) override;
    NTSTATUS GetChannelCount(PULONG count) override;
    NTSTATUS InitChannels(ULONG sourceId, ULONG channelCount, LONG maximum, LONG minimum, LONG resolution) override;
    NTSTATUS SetOutputType(ULONG outputType, PVOID callbackObject) override;

    ULONG FullChannelCount() const { return m_channelCount; }

protected:
    ULONG m_channelCount = 0;
    CPoolBuffer<LONG> m_values;  // channel count + 1 values, 1/65536 dB
    LONG m_maximum = 0;
    LONG m_minimum = 0;
    LONG m_resolution = 0;
    ULONG m_outputType = 0;
};

class CVolumeControl : public CLevelControl
{
public:
    CVolumeControl(PUNKNOWN outer, ULONG id) : CLevelControl(outer, id, ControlKindVolume) {}
};

// A pin: pin kinds, jacks and the endpoint record. The jack array is guarded: a re-read may replace it while a
// property read copies from it.
class CTerminalControl : public CAudioObject, public ITerminalInfo
{
public:
    CTerminalControl(PUNKNOWN outer, ULONG id, ULONG kind) : CAudioObject(outer, id, kind) {}
    DECLARE_STD_UNKNOWN()

    NTSTATUS GetPinKind(PULONG kind) override;
    NTSTATUS GetPinKindCount(PULONG count) override;
    NTSTATUS GetPinKinds(PULONG kinds) override;
    NTSTATUS SetPinKind(ULONG kind) override;
    NTSTATUS GetJackCount(PULONG count, ULONG typeIndex) override;
    NTSTATUS GetJackDescriptions(ULONG size, JackRecord* records, ULONG typeIndex) override;
    NTSTATUS GetPinInfo(EndpointRecord* record) override;

protected:
    // Kinds (1 to 5) and jacks copied in; the first kind becomes current.
    NTSTATUS InitKindsAndJacks(ULONG kindCount, const ULONG* kinds, ULONG jackCount, const JackRecord* jacks);

    ULONG m_pinKindCount = 0;
    CPoolBuffer<ULONG> m_pinKinds;
    ULONG m_pinKind = 0;
    ULONG m_jackCount = 0;
    EndpointRecord m_pinInfo = {};
    CPoolBuffer<JackRecord> m_jacks;  // m_jackCount records, under m_jackLock
    IUnknown* m_owner = nullptr;      // no reference
    CKernelMutex m_jackLock;
};

class CInputTerminalControl : public CTerminalControl
{
public:
    CInputTerminalControl(PUNKNOWN outer, ULONG id) : CTerminalControl(outer, id, ControlKindInputTerminal) {}
    NTSTATUS InitTerminal(ULONG kindCount, const ULONG* kinds, ULONG jackCount, const JackRecord* jacks);
};

class COutputTerminalControl : public CTerminalControl
{
public:
    COutputTerminalControl(PUNKNOWN outer, ULONG id) : CTerminalControl(outer, id, ControlKindOutputTerminal) {}
    NTSTATUS InitTerminal(ULONG sourceId, ULONG kindCount, const ULONG* kinds, ULONG jackCount,
                          const JackRecord* jacks);
};

// A mixer or extension unit; while bypassed it shows as a stereo-mix input pin (kind 0, no sources).
class CSumControl : public CTerminalControl, public ISumControl
{
public:
    CSumControl(PUNKNOWN outer, ULONG id) : CTerminalControl(outer, id, ControlKindSum) {}

    DECLARE_STD_UNKNOWN()

    ULONG GetSourceCount() override { return m_bypassed ? 0 : CAudioObject::GetSourceCount(); }
    NTSTATUS SetSourceIds(ULONG count, const ULONG* ids) override;
    NTSTATUS SetBypass(BOOLEAN bypass) override;
    // The linking's setter: the count must equal the current source count.
    NTSTATUS SetInputIds(ULONG count, const ULONG* ids);

protected:
    BOOLEAN m_bypassed = FALSE;
    ULONG m_inputCount = 0;
};

class CSelectorControl : public CAudioObject, public ISelector
{
public:
    CSelectorControl(PUNKNOWN outer, ULONG id) : CAudioObject(outer, id, ControlKindSelector) {}
    ~CSelectorControl() override;

    DECLARE_STD_UNKNOWN()

    NTSTATUS GetSelected(PULONG input) override;
    // 1 to the input count; listeners are told before and after.
    NTSTATUS Select(ULONG input) override;
    NTSTATUS GetInputCount(PULONG count) override;
    NTSTATUS AddListener(IControlLink* listener) override;
    NTSTATUS SetSourceIds(ULONG count, const ULONG* ids) override;
    NTSTATUS SetInputIds(ULONG count, const ULONG* ids);

protected:
    ULONG m_selected = 1;
    CObjectList* m_listeners = nullptr;  // IControlLink, one reference each
};

inline constexpr ULONG kClockTag = 'colc';  // "cloc"
inline constexpr ULONG kMaxClockRates = 30;

class CClockControl : public CAudioObject, public IClockSource
{
public:
    CClockControl(PUNKNOWN outer, ULONG id) : CAudioObject(outer, id, ControlKindClock) {}
    DECLARE_STD_UNKNOWN()

    NTSTATUS GetRates(PULONG count, PULONG rates) override;
    NTSTATUS GetRateCount(PULONG count) override;
    NTSTATUS SetSampleRate(ULONG rate) override
    {
        m_rate = rate;
        return STATUS_SUCCESS;
    }
    NTSTATUS GetSampleRate(PULONG rate) override;
    NTSTATUS GetClockValid(PUCHAR valid) override;
    NTSTATUS InitRates(ULONG count, PULONG rates) override;

protected:
    ULONG m_rateCount = 0;
    CPoolBuffer<ULONG> m_rates;
    ULONG m_rate = 0;
};

class CTerminalTypeControl : public CAudioObject, public ITerminalTypeSelect
{
public:
    CTerminalTypeControl(PUNKNOWN outer, ULONG id) : CAudioObject(outer, id, ControlKindTerminalType) {}
    ~CTerminalTypeControl() override;

    DECLARE_STD_UNKNOWN()

    NTSTATUS GetCurrentType(PULONG type) override;
    NTSTATUS GetTypeCount(PULONG count) override;
    NTSTATUS GetTypes(PULONG types) override;
    NTSTATUS SelectType(ULONG type) override;
    BOOLEAN IsTypeChanged() override { return m_changed ? TRUE : FALSE; }
    NTSTATUS ClearTypeChanged() override
    {
        m_changed = 0;
        return STATUS_SUCCESS;
    }
    NTSTATUS AddListener(IChannelControl* listener) override;
    NTSTATUS InitTypes(ULONG sourceId, ULONG count, PULONG types) override;

protected:
    bool HoldsType(ULONG type) const;
    // Calls every listener's SetOutputType, stopping at the first failure.
    NTSTATUS TellListeners(ULONG type, PVOID callbackObject);

    ULONG m_typeCount = 0;
    CPoolBuffer<ULONG> m_types;
    ULONG m_currentType = 0;
    ULONG m_changed = 0;
    CObjectList* m_listeners = nullptr;  // IChannelControl, one reference each
};

class CVendorControl : public CAudioObject, public IVendorControl
{
public:
    CVendorControl(PUNKNOWN outer, ULONG id) : CAudioObject(outer, id, ControlKindVendor) {}

    DECLARE_STD_UNKNOWN()

    NTSTATUS GetNodeGuid(GUID* identifier) override;
    NTSTATUS SetValue(UCHAR value) override;
    NTSTATUS GetValue(PUCHAR value) override;
    NTSTATUS GetValueCount(PULONG count) override;
    NTSTATUS GetValues(ULONG, ULONG, PULONG) override { return STATUS_INVALID_PARAMETER; }
    NTSTATUS SetValues(ULONG, ULONG, PULONG) override { return STATUS_INVALID_PARAMETER; }
    NTSTATUS GetValueRange(ULONG, PULONG, PULONG, PULONG) override { return STATUS_INVALID_PARAMETER; }
    NTSTATUS SetSourceId(ULONG id) override { return CAudioObject::SetSourceIds(1, &id); }

protected:
    GUID m_identifier = {};
    ULONG m_valueCount = 0;
    UCHAR m_value = 0;
    CKernelMutex m_mutex;
};
