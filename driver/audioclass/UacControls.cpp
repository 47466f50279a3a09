// The request-bound controls.
#include "driver/audioclass/UacControls.h"

#include "driver/audioclass/UacEntity.h"
#include "driver/core/Settings.h"
#include "driver/dsp/DspSupport.h"
#include "driver/kit/Kit.h"

namespace {

constexpr LONG kMinusInfinity = static_cast<LONG>(0x80000000);
constexpr ULONG kAllChannels = 0xFFFFFFFF;

NTSTATUS AccessChannelValue(PDEVICE_OBJECT device, ULONG operation, ULONG controlId, ULONG outputType, ULONG channel,
                            PVOID value, ULONG length)
{
    if (!device)
        return STATUS_UNSUCCESSFUL;
    WCHAR name[kValueNameChars];
    ChannelValueBaseName(name, controlId, outputType);
    return AccessIndexedBinarySetting(device, operation, value, length, name, channel);
}

NTSTATUS AccessControlValue(PDEVICE_OBJECT device, ULONG operation, ULONG controlId, PVOID value, ULONG length)
{
    if (!device)
        return STATUS_UNSUCCESSFUL;
    WCHAR name[kValueNameChars];
    ControlValueName(name, controlId);
    return AccessBinarySetting(device, operation, value, length, name);
}

// The device's values, then the persisted ones over them, into the cache.
template <class Value, class Face, class ReadStored>
void LoadChannels(Face* feature, ULONG selector, ULONG count, Value* values, ReadStored readStored)
{
    for (ULONG i = 0; i < count; ++i) {
        Value value = 0;
        if (NT_SUCCESS(feature->GetValue(selector, i, &value)))
            values[i] = value;
        if (NT_SUCCESS(readStored(i, &value)))
            values[i] = value;
    }
}

// The persisted values (of the new output type) over the cache, each sent to the device again.
template <class Value, class ReadStored, class Send>
void ReloadChannels(ULONG count, Value* values, ReadStored readStored, Send send)
{
    for (ULONG i = 0; i < count; ++i) {
        Value value = values[i];
        if (NT_SUCCESS(readStored(i, &value)))
            values[i] = value;
        send(i, values[i]);
    }
}

// The cached values sent to the device; stops at the first refusal.
template <class Value, class Send>
NTSTATUS RestoreChannels(ULONG count, const Value* values, Send send)
{
    if (count == 0 || !values)
        return STATUS_INVALID_PARAMETER;
    for (ULONG i = 0; i < count; ++i) {
        const NTSTATUS status = send(i, values[i]);
        if (!NT_SUCCESS(status))
            return status;
    }
    return STATUS_SUCCESS;
}

// Gives the control count sources with ids still to be set (zero); the ids array is a temporary.
template <class Control>
NTSTATUS SetBlankSourceIds(Control& control, ULONG count, ULONG tag)
{
    CPoolBuffer<ULONG> ids;
    if (count && !ids.AllocateZeroed(PagedPool, count, tag))
        return STATUS_INSUFFICIENT_RESOURCES;
    return control.SetSourceIds(count, ids.Get());
}

}  // namespace

// ---- on/off and level controls ----

template <class Generic, class Value>
NTSTATUS CUacChannelControl<Generic, Value>::AccessChannel(ULONG operation, ULONG channel, Value* value)
{
    return AccessChannelValue(m_settingsDevice, operation, this->m_id, this->m_outputType, channel, value,
                              sizeof(Value));
}

template <class Generic, class Value>
void CUacChannelControl<Generic, Value>::StoreChannel(ULONG channel, Value value)
{
    this->m_values[channel] = value;
    AccessChannel(SettingWrite, channel, &value);
}

template <class Generic, class Value>
template <class Face, class Init>
NTSTATUS CUacChannelControl<Generic, Value>::BindFeatureUnit(IUnknown* unit, REFIID iid, ULONG selector,
                                                             PDEVICE_OBJECT settingsDevice, Init init)
{
    PAGED_CODE();
    m_unit = unit;
    CRef<Face> feature;
    NTSTATUS status = QueryFace(unit, iid, feature);
    if (!NT_SUCCESS(status))
        return status;
    ULONG count = 0;
    status = feature->GetChannelCount(selector, &count);
    if (!NT_SUCCESS(status))
        return status;
    m_selector = selector;
    status = init(feature.Get(), count);
    if (!NT_SUCCESS(status))
        return status;
    m_settingsDevice = settingsDevice;
    LoadChannels(feature.Get(), selector, count, this->m_values.Get(),
                 [this](ULONG i, Value* value) { return AccessChannel(SettingRead, i, value); });
    return status;
}

template <class Generic, class Value>
template <class Face>
NTSTATUS CUacChannelControl<Generic, Value>::SaveFromFeatureUnit(REFIID iid)
{
    PAGED_CODE();
    CRef<Face> feature;
    NTSTATUS status = QueryFace(m_unit, iid, feature);
    if (!NT_SUCCESS(status))
        return status;
    for (ULONG i = 0; i < this->m_channelCount; ++i) {
        Value value = 0;
        status = feature->GetValue(m_selector, i, &value);
        if (!NT_SUCCESS(status))
            return status;
        StoreChannel(i, value);
    }
    return STATUS_SUCCESS;
}

template <class Generic, class Value>
NTSTATUS CUacChannelControl<Generic, Value>::SetOutputType(ULONG outputType, PVOID callbackObject)
{
    PAGED_CODE();
    this->m_outputType = outputType;
    ULONG count = 0;
    this->GetChannelCount(&count);
    ReloadChannels(
        count, this->m_values.Get(), [this](ULONG i, Value* value) { return AccessChannel(SettingRead, i, value); },
        [this](ULONG i, Value value) { this->Set(i, value); });
    NotifyControlChange(callbackObject, this->m_id);
    return STATUS_SUCCESS;
}

template <class Generic, class Value>
NTSTATUS CUacChannelControl<Generic, Value>::RestoreState()
{
    PAGED_CODE();
    return RestoreChannels(this->m_channelCount, this->m_values.Get(),
                           [this](ULONG i, Value value) { return this->Set(i, value); });
}

template class CUacChannelControl<CBooleanControl, UCHAR>;
template class CUacChannelControl<CLevelControl, LONG>;

NTSTATUS CUacBooleanControl::AttachFeatureUnit(IUnknown* unit, ULONG selector, PDEVICE_OBJECT settingsDevice)
{
    PAGED_CODE();
    auto init = [this](IFeatureUnitBoolean*, ULONG count) { return InitChannels(0, count); };
    return BindFeatureUnit<IFeatureUnitBoolean>(unit, IID_IFeatureUnitBoolean, selector, settingsDevice, init);
}

NTSTATUS CUacBooleanControl::AttachStoredValue(IUnknown* unit, PDEVICE_OBJECT settingsDevice)
{
    PAGED_CODE();
    m_unit = unit;
    m_settingsDevice = settingsDevice;
    const NTSTATUS status = InitChannels(0, 1);
    if (!NT_SUCCESS(status))
        return status;
    UCHAR value = 0;
    if (NT_SUCCESS(AccessChannel(SettingRead, 0, &value)))
        m_values[0] = value;
    return STATUS_SUCCESS;
}

NTSTATUS CUacBooleanControl::Set(ULONG channel, UCHAR value)
{
    PAGED_CODE();
    if (channel >= m_channelCount || !m_values)
        return STATUS_INVALID_PARAMETER;
    if (m_flavour != BooleanFlavour::VendorToggle) {
        CRef<IFeatureUnitBoolean> feature;
        const NTSTATUS status = QueryFace(m_unit, IID_IFeatureUnitBoolean, feature);
        if (!NT_SUCCESS(status))
            return m_flavour == BooleanFlavour::VendorSwitch ? STATUS_SUCCESS : status;
        const NTSTATUS sent = feature->SetValue(m_selector, channel, value);
        if (m_flavour == BooleanFlavour::VendorSwitch && !NT_SUCCESS(sent))
            return STATUS_SUCCESS;
    }
    StoreChannel(channel, value);
    return STATUS_SUCCESS;
}

NTSTATUS CUacBooleanControl::SaveState()
{
    PAGED_CODE();
    if (m_flavour == BooleanFlavour::VendorToggle)
        return STATUS_SUCCESS;
    return SaveFromFeatureUnit<IFeatureUnitBoolean>(IID_IFeatureUnitBoolean);
}

NTSTATUS CUacLevelControl::AttachFeatureUnit(IUnknown* unit, ULONG selector, PDEVICE_OBJECT settingsDevice)
{
    PAGED_CODE();
    // The cache takes the selector's range with the channel count.
    auto init = [this, selector](IFeatureUnitLevel* feature, ULONG count) {
        LONG maximum = 0, minimum = 0, resolution = 0;
        const NTSTATUS status = feature->GetRange(selector, &maximum, &minimum, &resolution);
        if (!NT_SUCCESS(status))
            return status;
        return InitChannels(0, count, maximum, minimum, resolution);
    };
    return BindFeatureUnit<IFeatureUnitLevel>(unit, IID_IFeatureUnitLevel, selector, settingsDevice, init);
}

NTSTATUS CUacLevelControl::Get(ULONG channel, PLONG value)
{
    PAGED_CODE();
    if (m_flavour == LevelFlavour::VendorLevel && channel == kAllChannels)
        channel = 0;
    if (channel >= m_channelCount || !value || !m_values)
        return STATUS_INVALID_PARAMETER;
    *value = m_values[channel];
    return STATUS_SUCCESS;
}

LONG CUacLevelControl::Clamp(LONG value) const
{
    if (value > m_maximum)
        return m_maximum;
    if (value < m_minimum)
        return m_minimum;
    return value;
}

LONG CUacLevelControl::Quantise(LONG clamped) const
{
    // A device that reports no resolution is taken as stepping by one unit.
    const LONG resolution = m_resolution > 0 ? m_resolution : 1;
    return static_cast<LONG>((static_cast<LONGLONG>(clamped) / resolution) * resolution);
}

NTSTATUS CUacLevelControl::Set(ULONG channel, LONG value)
{
    PAGED_CODE();
    const bool all = m_flavour == LevelFlavour::VendorLevel && channel == kAllChannels;
    const ULONG checked = all ? 0 : channel;
    if (checked >= m_channelCount || !m_values)
        return STATUS_INVALID_PARAMETER;
    CRef<IFeatureUnitLevel> feature;
    const NTSTATUS status = QueryFace(m_unit, IID_IFeatureUnitLevel, feature);
    if (!NT_SUCCESS(status))
        return status;

    LONG sent = 0;
    LONG cached = 0;
    switch (m_flavour) {
    case LevelFlavour::Volume:
        cached = value == kMinusInfinity ? value : Clamp(value);
        sent = value == kMinusInfinity ? value : Quantise(cached);
        break;
    case LevelFlavour::Tone:
        cached = value == kMinusInfinity ? value : Clamp(value);
        sent = Quantise(value == kMinusInfinity ? m_minimum : cached);
        break;
    case LevelFlavour::VendorLevel:
        cached = value == kMinusInfinity ? m_minimum : Clamp(value);
        sent = Quantise(cached);
        break;
    }

    if (all) {
        for (ULONG i = 0; i < m_channelCount; ++i) {
            if (!NT_SUCCESS(feature->SetValue(m_selector, i, sent)))
                break;
            StoreChannel(i, cached);
        }
        return STATUS_SUCCESS;
    }
    if (NT_SUCCESS(feature->SetValue(m_selector, channel, sent)))
        StoreChannel(channel, cached);
    return STATUS_SUCCESS;
}

NTSTATUS CUacLevelControl::SaveState()
{
    PAGED_CODE();
    return SaveFromFeatureUnit<IFeatureUnitLevel>(IID_IFeatureUnitLevel);
}

// ---- terminal controls ----

NTSTATUS ReadTerminalJacks(ITerminalInfo* terminal, ULONG typeIndex, PULONG jackCount, CPoolBuffer<JackRecord>& jacks)
{
    jacks.Reset();
    *jackCount = 0;
    ULONG count = 0;
    if (!NT_SUCCESS(terminal->GetJackCount(&count, typeIndex)))
        return STATUS_INSUFFICIENT_RESOURCES;
    if (count == 0)
        return STATUS_SUCCESS;
    const ULONGLONG bytes = static_cast<ULONGLONG>(count) * kJackRecordSize;
    if (bytes > 0xFFFFFFFFull)
        return STATUS_INSUFFICIENT_RESOURCES;
    CPoolBuffer<JackRecord> records;
    if (!records.AllocateZeroed(PagedPool, count, kTerminalTempTag))
        return STATUS_INSUFFICIENT_RESOURCES;
    const NTSTATUS status = terminal->GetJackDescriptions(static_cast<ULONG>(bytes), records.Get(), typeIndex);
    if (!NT_SUCCESS(status))
        return status;
    jacks = static_cast<CPoolBuffer<JackRecord>&&>(records);
    *jackCount = count;
    return STATUS_SUCCESS;
}

namespace {

// The terminal's pin kinds (1 to 5) into a temporary array.
NTSTATUS ReadPinKinds(ITerminalInfo* terminal, PULONG count, CPoolBuffer<ULONG>& kinds)
{
    kinds.Reset();
    if (!NT_SUCCESS(terminal->GetPinKindCount(count)) || *count < 1 || *count > 5)
        return STATUS_INSUFFICIENT_RESOURCES;
    if (!kinds.Allocate(PagedPool, *count, kTerminalTempTag))
        return STATUS_INSUFFICIENT_RESOURCES;
    if (!NT_SUCCESS(terminal->GetPinKinds(kinds.Get()))) {
        kinds.Reset();
        return STATUS_INSUFFICIENT_RESOURCES;
    }
    return STATUS_SUCCESS;
}

// The terminal's face and its pin kinds (as ReadPinKinds).
NTSTATUS ReadTerminalKinds(IUnknown* terminal, CRef<ITerminalInfo>& info, PULONG count, CPoolBuffer<ULONG>& kinds)
{
    const NTSTATUS status = QueryFace(terminal, IID_ITerminalInfo, info);
    if (!NT_SUCCESS(status))
        return status;
    return ReadPinKinds(info.Get(), count, kinds);
}

// Reads the jacks of the type again and replaces a terminal's array under its lock; a failed read for want of
// memory (or a failed copy) leaves the terminal without jacks.
NTSTATUS ReplaceJacks(ITerminalInfo* terminal, ULONG typeIndex, CKernelMutex& lock, CPoolBuffer<JackRecord>& jacks,
                      ULONG& jackCount)
{
    ULONG count = 0;
    CPoolBuffer<JackRecord> fresh;
    const NTSTATUS status = ReadTerminalJacks(terminal, typeIndex, &count, fresh);
    if (!NT_SUCCESS(status) && status != STATUS_INSUFFICIENT_RESOURCES)
        return status;
    CPoolBuffer<JackRecord> copy;
    if (count && copy.Allocate(PagedPool, count, kTerminalTag))
        RtlCopyMemory(copy.Get(), fresh.Get(), copy.Bytes());
    fresh.Reset();
    lock.Lock();
    jacks = static_cast<CPoolBuffer<JackRecord>&&>(copy);
    jackCount = jacks ? count : 0;
    lock.Unlock();
    if (!NT_SUCCESS(status) || (count && !copy))
        return STATUS_INSUFFICIENT_RESOURCES;
    return STATUS_SUCCESS;
}

}  // namespace

NTSTATUS CUacInputTerminalControl::AttachInputTerminal(IUnknown* terminal, const EndpointRecord* record)
{
    PAGED_CODE();
    m_owner = terminal;
    CRef<ITerminalInfo> info;
    ULONG kindCount = 0;
    CPoolBuffer<ULONG> kinds;
    NTSTATUS status = ReadTerminalKinds(terminal, info, &kindCount, kinds);
    if (!NT_SUCCESS(status))
        return status;
    ULONG jackCount = 0;
    CPoolBuffer<JackRecord> jacks;
    status = ReadTerminalJacks(info.Get(), 0, &jackCount, jacks);
    ULONG current = 0;
    if (NT_SUCCESS(status))
        status = info->GetPinKind(&current);
    if (NT_SUCCESS(status)) {
        // The current kind leads the list.
        for (ULONG i = 1; i < kindCount; ++i)
            if (kinds[i] == current) {
                kinds[i] = kinds[0];
                kinds[0] = current;
            }
        status = InitTerminal(kindCount, kinds.Get(), jackCount, jacks.Get());
        if (NT_SUCCESS(status) && record)
            m_pinInfo = *record;
    }
    return status;
}

NTSTATUS CUacInputTerminalControl::RereadJacks(ITerminalInfo* terminal, ULONG typeIndex)
{
    PAGED_CODE();
    return ReplaceJacks(terminal, typeIndex, m_jackLock, m_jacks, m_jackCount);
}

NTSTATUS CUacInputTerminalControl::SaveState()
{
    PAGED_CODE();
    CRef<ITerminalInfo> info;
    NTSTATUS status = QueryFace(m_owner, IID_ITerminalInfo, info);
    if (!NT_SUCCESS(status))
        return status;
    ULONG current = 0;
    if (NT_SUCCESS(info->GetPinKind(&current)))
        m_pinKind = current;
    return RereadJacks(info.Get(), 0);
}

NTSTATUS CUacOutputTerminalControl::AttachOutputTerminal(IUnknown* terminal, const EndpointRecord* record)
{
    PAGED_CODE();
    m_owner = terminal;
    CRef<ITerminalInfo> info;
    ULONG kindCount = 0;
    CPoolBuffer<ULONG> kinds;
    NTSTATUS status = ReadTerminalKinds(terminal, info, &kindCount, kinds);
    if (!NT_SUCCESS(status))
        return status;
    if (m_typeIndex >= kindCount)
        return STATUS_INSUFFICIENT_RESOURCES;
    ULONG jackCount = 0;
    CPoolBuffer<JackRecord> jacks;
    status = ReadTerminalJacks(info.Get(), m_typeIndex, &jackCount, jacks);
    if (NT_SUCCESS(status)) {
        if (record)
            m_pinInfo = *record;
        status = InitTerminal(0, 1, &kinds[m_typeIndex], jackCount, jacks.Get());
        if (!NT_SUCCESS(status))
            status = STATUS_INSUFFICIENT_RESOURCES;
    }
    return status;
}

NTSTATUS CUacOutputTerminalControl::SaveState()
{
    PAGED_CODE();
    CRef<ITerminalInfo> info;
    NTSTATUS status = QueryFace(m_owner, IID_ITerminalInfo, info);
    if (!NT_SUCCESS(status))
        return status;
    return ReplaceJacks(info.Get(), m_typeIndex, m_jackLock, m_jacks, m_jackCount);
}

// ---- sum and selector ----

NTSTATUS CUacSumControl::AttachUnit(IUnknown* unit)
{
    PAGED_CODE();
    m_unit = unit;
    CRef<IAudioObject> object;
    NTSTATUS status = QueryFace(unit, IID_IAudioObject, object);
    if (!NT_SUCCESS(status))
        return status;
    const ULONG count = object->GetSourceCount();
    status = SetBlankSourceIds(*this, count, kMixTag);
    return status;
}

NTSTATUS CUacSelectorControl::AttachSelectorUnit(IUnknown* unit, PDEVICE_OBJECT settingsDevice)
{
    PAGED_CODE();
    m_unit = unit;
    CRef<ISelector> selector;
    NTSTATUS status = QueryFace(unit, IID_ISelector, selector);
    if (!NT_SUCCESS(status))
        return status;
    ULONG count = 0;
    status = selector->GetInputCount(&count);
    if (!NT_SUCCESS(status))
        return status;
    status = SetBlankSourceIds(*this, count, kSelectorTag);
    if (!NT_SUCCESS(status))
        return status;
    m_settingsDevice = settingsDevice;
    ULONG selected = m_selected;
    if (NT_SUCCESS(selector->GetSelected(&selected)))
        m_selected = selected;
    if (NT_SUCCESS(AccessControlValue(m_settingsDevice, SettingRead, m_id, &selected, sizeof(selected))))
        m_selected = selected;
    if (m_selected > count)
        m_selected = count;
    if (m_selected == 0)
        m_selected = 1;
    return STATUS_SUCCESS;
}

NTSTATUS CUacSelectorControl::Select(ULONG input)
{
    PAGED_CODE();
    if (input == 0 || input > GetSourceCount())
        return STATUS_INVALID_PARAMETER;
    CRef<ISelector> selector;
    NTSTATUS status = QueryFace(m_unit, IID_ISelector, selector);
    if (!NT_SUCCESS(status))
        return status;
    status = selector->Select(input);
    if (NT_SUCCESS(status)) {
        CSelectorControl::Select(input);
        AccessControlValue(m_settingsDevice, SettingWrite, m_id, &input, sizeof(input));
    }
    return status;
}

NTSTATUS CUacSelectorControl::SaveState()
{
    PAGED_CODE();
    CRef<ISelector> selector;
    NTSTATUS status = QueryFace(m_unit, IID_ISelector, selector);
    if (!NT_SUCCESS(status))
        return status;
    ULONG selected = 0;
    status = selector->GetSelected(&selected);
    if (NT_SUCCESS(status) && selected >= 1 && selected <= GetSourceCount())
        m_selected = selected;
    return status;
}

// ---- clock ----

NTSTATUS CUacClockControl::AttachClockSource(IUnknown* clockSource)
{
    PAGED_CODE();
    m_clockSource = clockSource;
    CRef<IClockSource> clock;
    NTSTATUS status = QueryFace(clockSource, IID_IClockSource, clock);
    if (!NT_SUCCESS(status))
        return status;
    ULONG count = 0;
    if (!NT_SUCCESS(clock->GetRateCount(&count)) || count == 0)
        return STATUS_UNSUCCESSFUL;
    if (count > kMaxClockRates)
        return STATUS_INSUFFICIENT_RESOURCES;
    CPoolBuffer<ULONG> rates;
    if (!rates.Allocate(PagedPool, count, kClockTag))
        return STATUS_INSUFFICIENT_RESOURCES;
    ULONG got = count;
    status = clock->GetRates(&got, rates.Get());
    if (NT_SUCCESS(status))
        status = InitRates(got <= count ? got : count, rates.Get());
    return status;
}

NTSTATUS CUacClockControl::SetSampleRate(ULONG rate)
{
    PAGED_CODE();
    CRef<IClockSource> clock;
    NTSTATUS status = QueryFace(m_clockSource, IID_IClockSource, clock);
    if (!NT_SUCCESS(status))
        return status;
    status = clock->SetSampleRate(rate);
    if (NT_SUCCESS(status))
        m_rate = rate;
    return status;
}

NTSTATUS CUacClockControl::GetClockValid(PUCHAR valid)
{
    PAGED_CODE();
    CRef<IClockSource> clock;
    const NTSTATUS status = QueryFace(m_clockSource, IID_IClockSource, clock);
    if (!NT_SUCCESS(status))
        return status;
    return clock->GetClockValid(valid);
}

// ---- output-type control ----

void CUacTerminalTypeControl::PersistType(ULONG type)
{
    PAGED_CODE();
    AccessControlValue(m_settingsDevice, SettingWrite, m_id, &type, sizeof(type));
}

NTSTATUS CUacTerminalTypeControl::AttachOutputTerminal(IUnknown* terminal, PDEVICE_OBJECT settingsDevice,
                                                       IAudioHal* hal)
{
    PAGED_CODE();
    m_owner = terminal;
    CRef<ITerminalInfo> info;
    ULONG count = 0;
    CPoolBuffer<ULONG> kinds;
    NTSTATUS status = ReadTerminalKinds(terminal, info, &count, kinds);
    if (!NT_SUCCESS(status))
        return status;
    status = InitTypes(0, count, kinds.Get());
    kinds.Reset();
    if (!NT_SUCCESS(status))
        return status;
    ULONG current = 0;
    if (NT_SUCCESS(info->GetPinKind(&current)))
        m_currentType = current;
    m_settingsDevice = settingsDevice;
    m_hal = hal;
    ULONG stored = 0;
    if (NT_SUCCESS(AccessControlValue(m_settingsDevice, SettingRead, m_id, &stored, sizeof(stored))))
        m_currentType = stored;
    return STATUS_SUCCESS;
}

NTSTATUS CUacTerminalTypeControl::GetCurrentType(PULONG type)
{
    PAGED_CODE();
    if (!type)
        return STATUS_INVALID_PARAMETER;
    CRef<ITerminalInfo> info;
    NTSTATUS status = QueryFace(m_owner, IID_ITerminalInfo, info);
    if (!NT_SUCCESS(status))
        return status;
    ULONG current = 0;
    status = info->GetPinKind(&current);
    if (NT_SUCCESS(status)) {
        m_currentType = current;
        *type = current;
    }
    return status;
}

NTSTATUS CUacTerminalTypeControl::SelectType(ULONG type)
{
    PAGED_CODE();
    CRef<ITerminalInfo> info;
    NTSTATUS status = QueryFace(m_owner, IID_ITerminalInfo, info);
    if (!NT_SUCCESS(status))
        return status;
    if (type == m_currentType)
        return STATUS_SUCCESS;
    if (!HoldsType(type))
        return STATUS_INVALID_PARAMETER;
    const ULONG previous = m_currentType;
    status = info->SetPinKind(type);
    if (NT_SUCCESS(status)) {
        m_currentType = type;
        CRef<IAudioObject> terminal;
        status = QueryFace(m_owner, IID_IAudioObject, terminal);
        CRef<IEndpointReinstall> reinstall;
        if (NT_SUCCESS(status))
            status = QueryFace(m_hal, IID_IEndpointReinstall, reinstall);
        if (NT_SUCCESS(status)) {
            m_changed = 1;
            status = reinstall->ReinstallChangedEndpoints(terminal->GetId());
        }
        if (NT_SUCCESS(status)) {
            status = TellListeners(type, reinstall->GetCallbackObject());
            PersistType(type);
        }
    }
    if (!NT_SUCCESS(status)) {
        m_currentType = previous;
        info->SetPinKind(previous);
    }
    return status;
}

NTSTATUS CUacTerminalTypeControl::RestoreState()
{
    PAGED_CODE();
    CRef<ITerminalInfo> info;
    const NTSTATUS status = QueryFace(m_owner, IID_ITerminalInfo, info);
    if (!NT_SUCCESS(status))
        return status;
    return info->SetPinKind(m_currentType);
}

NTSTATUS CUacTerminalTypeControl::SaveState()
{
    PAGED_CODE();
    CRef<ITerminalInfo> info;
    NTSTATUS status = QueryFace(m_owner, IID_ITerminalInfo, info);
    if (!NT_SUCCESS(status))
        return status;
    ULONG current = 0;
    status = info->GetPinKind(&current);
    if (!NT_SUCCESS(status))
        return status;
    if (current != m_currentType) {
        PersistType(current);
        SelectType(current);
    }
    m_currentType = current;
    return STATUS_SUCCESS;
}

// ---- linked controls ----

NTSTATUS CUacMuteControlEx::NonDelegatingQueryInterface(REFIID iid, PVOID* object)
{
    if (!object)
        return STATUS_INVALID_PARAMETER;
    if (IsEqualGUID(iid, IID_IControlLink))
        return AnswerQuery(static_cast<IControlLink*>(this), object);
    return CUacMuteControl::NonDelegatingQueryInterface(iid, object);
}

NTSTATUS CUacVolumeControlEx::NonDelegatingQueryInterface(REFIID iid, PVOID* object)
{
    if (!object)
        return STATUS_INVALID_PARAMETER;
    if (IsEqualGUID(iid, IID_IDspProcessor))
        return AnswerQuery(static_cast<IDspProcessor*>(this), object);
    if (IsEqualGUID(iid, IID_IControlLink))
        return AnswerQuery(static_cast<IControlLink*>(this), object);
    return CUacVolumeControl::NonDelegatingQueryInterface(iid, object);
}

void CUacVolumeControlEx::UpdateGain(ULONG channel, LONG value)
{
    if (!m_gains || channel >= m_channelCount)
        return;
    const LONG level = value == kMinusInfinity ? value : Clamp(value);
    m_gains[channel] = DspPowf(10.0f, (static_cast<float>(level) / 65536.0f) / 20.0f);
}

NTSTATUS CUacVolumeControlEx::AttachFeatureUnitWithGains(IUnknown* unit, ULONG selector, PDEVICE_OBJECT settingsDevice)
{
    PAGED_CODE();
    NTSTATUS status = AttachFeatureUnit(unit, selector, settingsDevice);
    if (!NT_SUCCESS(status)) {
        m_gains.Reset();
        return status;
    }
    // Without a gain table the control still works; it then scales nothing.
    if (!m_gains.Allocate(NonPagedPoolNx, ULONGLONG{m_channelCount} + 1, kGainTag))
        return STATUS_SUCCESS;
    for (ULONG i = 0; i < m_channelCount; ++i)
        UpdateGain(i, m_values[i]);
    return STATUS_SUCCESS;
}

NTSTATUS CUacVolumeControlEx::Set(ULONG channel, LONG value)
{
    PAGED_CODE();
    const NTSTATUS status = CUacVolumeControl::Set(channel, value);
    if (channel < m_channelCount)
        UpdateGain(channel, value);
    return status;
}

NTSTATUS CUacVolumeControlEx::SetOutputType(ULONG outputType, PVOID callbackObject)
{
    PAGED_CODE();
    CUacLevelControl::SetOutputType(outputType, callbackObject);
    ReloadChannels(
        m_channelCount, m_values.Get(), [this](ULONG i, PLONG value) { return AccessChannel(SettingRead, i, value); },
        [this](ULONG i, LONG value) { Set(i, value); });
    NotifyControlChange(callbackObject, m_id);
    return STATUS_SUCCESS;
}

NTSTATUS CUacVolumeControlEx::SaveState()
{
    PAGED_CODE();
    CRef<IFeatureUnitLevel> feature;
    NTSTATUS status = QueryFace(m_unit, IID_IFeatureUnitLevel, feature);
    if (!NT_SUCCESS(status))
        return status;
    for (ULONG i = 0; i < m_channelCount; ++i) {
        LONG value = 0;
        status = feature->GetValue(m_selector, i, &value);
        if (NT_SUCCESS(status))
            status = Set(i, value);
        if (!NT_SUCCESS(status))
            return status;
        StoreChannel(i, value);
    }
    return STATUS_SUCCESS;
}

NTSTATUS CUacVolumeControlEx::Process(PWAVEFORMATEXTENSIBLE format, PVOID data, ULONG frames)
{
    if (!format || !data)
        return STATUS_INVALID_PARAMETER;
    if (m_linkMode != m_linkTarget || !m_gains)
        return STATUS_SUCCESS;
    USHORT code = format->Format.wFormatTag;
    if (code == WAVE_FORMAT_EXTENSIBLE)
        code = static_cast<USHORT>(format->SubFormat.Data1 & 0xFFFF);
    if (code != WAVE_FORMAT_PCM)
        return STATUS_SUCCESS;
    // The gains cover the control's channels, the pointers the format's: the smaller, and at most eight.
    ULONG channels = format->Format.nChannels;
    if (channels > m_channelCount)
        channels = m_channelCount;
    if (channels > 8)
        channels = 8;
    auto** planes = static_cast<Kit32f**>(data);
    for (ULONG c = 0; c < channels; ++c)
        if (planes[c])
            kitMulC_32f_I(m_gains[c], planes[c], static_cast<int>(frames));
    return STATUS_SUCCESS;
}
