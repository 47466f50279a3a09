// The Audio Class 2.0 entities.
#include "driver/uac2/Uac2Entities.h"

#include "driver/audioclass/Answers.h"
#include "driver/core/Settings.h"
#include "driver/uac2/Uac2Requests.h"
#include "driver/uac2/Uac2Tables.h"

namespace {

template <class Control, class... Args>
Control* NewControl(ULONG id, Args... args)
{
    return NewUacControl<Control>(kUac2Tag, id, args...);
}

// Pin kinds a persisted output type may name (it indexes the endpoint-name tables).
constexpr ULONG kLastPinKind = 18;

}  // namespace

ULONG Uac2InputTerminalPinKind(USHORT type)
{
    return FindTerminalRow(kUac2InputPinKinds, kUac2InputPinKindCount, type)->value;
}

// ---- CUac2Entity ----

NTSTATUS CUac2Entity::SetIdentity(ULONG kind, ULONG idOffset, ULONG sourceCount, ULONG sourceOffset)
{
    PAGED_CODE();
    m_kind = kind;
    m_id = m_descriptor[idOffset];
    if (sourceCount == 0)
        return SetSourceIds(0, nullptr);
    CPoolBuffer<ULONG> ids;
    if (!ids.Allocate(PagedPool, sourceCount, kUac2Tag))
        return STATUS_INSUFFICIENT_RESOURCES;
    for (ULONG i = 0; i < sourceCount; ++i)
        ids[i] = m_descriptor[sourceOffset + i];
    return SetSourceIds(sourceCount, ids.Get());
}

template <class Control, class Attach>
NTSTATUS CUac2Entity::CreateOneControl(IUacHost* host, Attach attach)
{
    PAGED_CODE();
    ULONG id = host->GetAudioHal()->GetAudioObjectCount();
    auto* control = NewControl<Control>(id);
    if (!control)
        return STATUS_INSUFFICIENT_RESOURCES;
    const NTSTATUS attached = attach(control);
    return AdoptAttached(host, control, attached, &id);
}

// ---- CUac2Terminal ----

NTSTATUS CUac2Terminal::NonDelegatingQueryInterface(REFIID iid, PVOID* object)
{
    if (!object)
        return STATUS_INVALID_PARAMETER;
    if (IsEqualGUID(iid, IID_ITerminalInfo))
        return AnswerQuery(static_cast<ITerminalInfo*>(this), object);
    if (IsEqualGUID(iid, IID_IClockedTerminal))
        return AnswerQuery(static_cast<IClockedTerminal*>(this), object);
    return CAudioObject::NonDelegatingQueryInterface(iid, object);
}

bool CUac2Terminal::HasConnector() const
{
    const ULONG offset = m_subtype == 2 ? 14 : 9;
    return (m_descriptor[offset] & 0x04) != 0;
}

NTSTATUS CUac2Terminal::GetClockSourceId(PULONG id)
{
    PAGED_CODE();
    if (!id)
        return STATUS_INVALID_PARAMETER;
    if (DescriptorIs(2)) {
        *id = m_descriptor[7];
        return STATUS_SUCCESS;
    }
    if (DescriptorIs(3)) {
        *id = m_descriptor[8];
        return STATUS_SUCCESS;
    }
    return STATUS_INVALID_PARAMETER;
}

// ---- CUac2InputTerminal ----

NTSTATUS CUac2InputTerminal::GetJackCount(PULONG count, ULONG)
{
    PAGED_CODE();
    const bool jacked = FindTerminalRow(kJackedInputTypes, kJackedInputTypeCount, TerminalType()) != nullptr;
    return AnswerValue(count, jacked ? m_jackCount : ULONG{0});
}

NTSTATUS CUac2InputTerminal::GetPinControlId(ULONG selector, ULONG channel, PULONG controlId)
{
    PAGED_CODE();
    if (selector != 2 || channel != 0)
        return STATUS_UNSUCCESSFUL;
    IAudioObject* control = SaveControlsOfKind(ControlKindInputTerminal, true);
    if (!control)
        return STATUS_UNSUCCESSFUL;
    if (controlId)
        *controlId = control->GetId();
    return STATUS_SUCCESS;
}

NTSTATUS CUac2InputTerminal::CreateControls(IUacHost* host)
{
    PAGED_CODE();
    NTSTATUS status = SetIdentity(EntityKindInputTerminal, 3, 0, 0);
    if (!NT_SUCCESS(status))
        return status;
    const USHORT type = TerminalType();
    if (type != kUac2UsbStreaming && HasConnector()) {
        CRef<IUsbDevice> usb;
        status = QueryUsbDevice(usb.Out());
        if (!NT_SUCCESS(status))
            return status;
        status = ReadJacks(usb.Get(), &m_jackCount, m_jacks);
        if (!NT_SUCCESS(status))
            return status;
    }
    IAudioHal* hal = host->GetAudioHal();
    return CreateOneControl<CUacInputTerminalControl>(host, [&](CUacInputTerminalControl* control) {
        EndpointRecord record = {};
        hal->GetDeviceInfo(1, InputTerminalEndpointType(type), &record);
        return control->AttachInputTerminal(static_cast<ITerminalInfo*>(this), &record);
    });
}

// ---- CUac2OutputTerminal ----

NTSTATUS CUac2OutputTerminal::GetPinKind(PULONG kind)
{
    PAGED_CODE();
    return AnswerValue(kind, m_pinKind);
}

NTSTATUS CUac2OutputTerminal::GetPinKindCount(PULONG count)
{
    PAGED_CODE();
    return AnswerValue(count, m_types.Count());
}

NTSTATUS CUac2OutputTerminal::GetPinKinds(PULONG kinds)
{
    PAGED_CODE();
    return m_types.CopyKinds(kinds);
}

NTSTATUS CUac2OutputTerminal::GetJackCount(PULONG count, ULONG typeIndex)
{
    PAGED_CODE();
    if (!count)
        return STATUS_INVALID_PARAMETER;
    *count = 0;
    if (TerminalType() == kUac2UsbStreaming || !HasConnector())
        return STATUS_SUCCESS;
    if (typeIndex >= m_types.Count())
        return STATUS_INVALID_PARAMETER;
    *count = m_types[typeIndex].JackCount;
    return STATUS_SUCCESS;
}

void CUac2OutputTerminal::PersistCurrentKind()
{
    PAGED_CODE();
    PDEVICE_OBJECT device = SettingsDevice(m_device);
    if (!device)
        return;
    WCHAR name[kValueNameChars];
    TerminalTypeValueName(name, m_id);
    ULONG kind = m_pinKind;
    AccessBinarySetting(device, SettingWrite, &kind, sizeof(kind), name);
}

NTSTATUS CUac2OutputTerminal::CreateControls(IUacHost* host)
{
    PAGED_CODE();
    NTSTATUS status = SetIdentity(EntityKindOutputTerminal, 3, 1, 7);
    if (!NT_SUCCESS(status))
        return status;
    IAudioHal* hal = host->GetAudioHal();

    ULONG stored = OutputTypeOfTerminal(TerminalType());
    WCHAR name[kValueNameChars];
    TerminalTypeValueName(name, m_id);
    ULONG persisted = stored;
    if (NT_SUCCESS(ReadSettingValue(hal, name, &persisted)) && persisted <= kLastPinKind)
        stored = persisted;
    ULONG bySelection = 0;
    ReadSettingValue(hal, L"INITOTTYPEBYSEL", &bySelection);

    if (TerminalType() == kUac2UsbStreaming || !HasConnector()) {
        status = m_types.Allocate(1);
        if (!NT_SUCCESS(status))
            return status;
        m_types[0].PinKind = stored;
        m_types[0].TerminalType = TerminalType();
        m_pinKind = stored;
    } else {
        CRef<IUsbDevice> usb;
        status = QueryUsbDevice(usb.Out());
        if (!NT_SUCCESS(status))
            return status;
        USHORT deviceType = 0;
        if (NT_SUCCESS(QueryCurrentType(usb.Get(), &deviceType)) && bySelection)
            m_pinKind = OutputTypeOfTerminal(deviceType);
        else
            m_pinKind = stored;
        status = ReadTypes(usb.Get());
        if (!NT_SUCCESS(status))
            return status;
        if (m_types.Count() > 1) {
            for (ULONG i = 0; i < m_types.Count(); ++i) {
                if (m_types[i].PinKind == m_pinKind) {
                    SelectOnDevice(usb.Get(), m_types[i].TerminalType);
                    break;
                }
            }
        }
    }

    return CreateOutputTerminalControls(host, static_cast<ITerminalInfo*>(this), m_types, kUac2Tag);
}

NTSTATUS CUac2OutputTerminal::GetPinControlId(ULONG selector, ULONG, PULONG)
{
    PAGED_CODE();
    if (selector != 2 && selector != 8)
        return STATUS_UNSUCCESSFUL;
    CRef<IUsbDevice> usb;
    NTSTATUS status = QueryUsbDevice(usb.Out());
    if (!NT_SUCCESS(status))
        return status;
    if (!m_device)
        return STATUS_UNSUCCESSFUL;
    if (selector == 8) {
        USHORT type = 0;
        status = QueryCurrentType(usb.Get(), &type);
        if (!NT_SUCCESS(status))
            return status;
        m_pinKind = OutputTypeOfTerminal(type, false);
        PersistCurrentKind();
    }
    SaveControlsOfKind(ControlKindTerminalType, true);
    SaveControlsOfKind(ControlKindOutputTerminal, false);
    return STATUS_SUCCESS;
}

// ---- CUac2Unit ----

NTSTATUS CUac2Unit::InitMixerUnit(const UCHAR* descriptor, IAudioHal* device, IUacHost* host)
{
    PAGED_CODE();
    m_subtype = 4;
    return Init(descriptor, device, host);
}

NTSTATUS CUac2Unit::InitExtensionUnit(const UCHAR* descriptor, IAudioHal* device, IUacHost* host)
{
    PAGED_CODE();
    m_subtype = 9;
    return Init(descriptor, device, host);
}

NTSTATUS CUac2Unit::CreateControls(IUacHost* host)
{
    PAGED_CODE();
    const bool mixer = m_subtype == 4;
    const ULONG countOffset = mixer ? 4 : 6;
    NTSTATUS status = SetIdentity(mixer ? EntityKindMixerUnit : EntityKindExtensionUnit, 3, m_descriptor[countOffset],
                                  countOffset + 1);
    if (!NT_SUCCESS(status))
        return status;
    return CreateOneControl<CUacSumControl>(
        host, [&](CUacSumControl* control) { return control->AttachUnit(static_cast<IAudioObject*>(this)); });
}

// ---- CUac2SelectorUnit ----

NTSTATUS CUac2SelectorUnit::NonDelegatingQueryInterface(REFIID iid, PVOID* object)
{
    if (!object)
        return STATUS_INVALID_PARAMETER;
    if (IsEqualGUID(iid, IID_ISelector))
        return AnswerQuery(static_cast<ISelector*>(this), object);
    return CAudioObject::NonDelegatingQueryInterface(iid, object);
}

NTSTATUS CUac2SelectorUnit::GetSelected(PULONG input)
{
    return GetSelectorInput(kUac2Cur, kUac2SelectorValue, input);
}

NTSTATUS CUac2SelectorUnit::Select(ULONG input)
{
    return SetSelectorInput(kUac2Cur, kUac2SelectorValue, input);
}

NTSTATUS CUac2SelectorUnit::GetInputCount(PULONG count)
{
    PAGED_CODE();
    if (!DescriptorIs(5))
        return STATUS_INVALID_PARAMETER;
    return AnswerValue(count, ULONG{m_descriptor[4]});
}

NTSTATUS CUac2SelectorUnit::CreateControls(IUacHost* host)
{
    PAGED_CODE();
    NTSTATUS status = SetIdentity(EntityKindSelectorUnit, 3, m_descriptor[4], 5);
    if (!NT_SUCCESS(status))
        return status;
    PDEVICE_OBJECT settings = SettingsDevice(host->GetAudioHal());
    return CreateOneControl<CUacSelectorControl>(host, [&](CUacSelectorControl* control) {
        return control->AttachSelectorUnit(static_cast<ISelector*>(this), settings);
    });
}

// ---- CUac2ClockSource ----

NTSTATUS CUac2ClockSource::NonDelegatingQueryInterface(REFIID iid, PVOID* object)
{
    if (!object)
        return STATUS_INVALID_PARAMETER;
    if (IsEqualGUID(iid, IID_IClockSource))
        return AnswerQuery(static_cast<IClockSource*>(this), object);
    return CAudioObject::NonDelegatingQueryInterface(iid, object);
}

NTSTATUS CUac2ClockSource::CreateControls(IUacHost* host)
{
    PAGED_CODE();
    NTSTATUS status = SetIdentity(EntityKindClockSource, 3, 0, 0);
    if (!NT_SUCCESS(status))
        return status;
    return CreateOneControl<CUacClockControl>(
        host, [&](CUacClockControl* control) { return control->AttachClockSource(static_cast<IClockSource*>(this)); });
}

// ---- CUac2FeatureUnit ----

NTSTATUS CUac2FeatureUnit::NonDelegatingQueryInterface(REFIID iid, PVOID* object)
{
    if (!object)
        return STATUS_INVALID_PARAMETER;
    if (IsEqualGUID(iid, IID_IFeatureUnitBoolean))
        return AnswerQuery(static_cast<IFeatureUnitBoolean*>(this), object);
    if (IsEqualGUID(iid, IID_IFeatureUnitLevel))
        return AnswerQuery(static_cast<IFeatureUnitLevel*>(this), object);
    return CAudioObject::NonDelegatingQueryInterface(iid, object);
}

namespace {

// The feature-unit controls in creation order: the list runs from the last (the unit's input) to the first.
enum class FeatureControl
{
    Mute,
    Volume,
    Bass,
    Mid,
    Treble,
    Agc,
    Loudness,
    VendorLevel,
    VendorSwitch,
    VolumeEx
};
struct FeatureControlRow
{
    ULONG selector;
    FeatureControl control;
    ULONG kind;  // the control kind a change report of the selector names; 0: none
};
const FeatureControlRow kFeatureControls[] = {
    {1, FeatureControl::Mute, ControlKindMute},
    {2, FeatureControl::Volume, ControlKindVolume},
    {3, FeatureControl::Bass, ControlKindBass},
    {4, FeatureControl::Mid, ControlKindMid},
    {5, FeatureControl::Treble, ControlKindTreble},
    {7, FeatureControl::Agc, ControlKindAgc},
    {10, FeatureControl::Loudness, ControlKindLoudness},
    {12, FeatureControl::VendorLevel, 0},
    {0x90, FeatureControl::VendorSwitch, 0},
    {0x82, FeatureControl::VolumeEx, ControlKindVolume},
};

// A new control of the row, attached; made: the control (null when it could not be allocated).
NTSTATUS MakeFeatureControl(FeatureControl which, ULONG id, IUnknown* unit, ULONG selector, PDEVICE_OBJECT settings,
                            IAudioObject** made)
{
    PAGED_CODE();
    auto attachBoolean = [&](CUacBooleanControl* control) {
        *made = control;
        return control ? control->AttachFeatureUnit(unit, selector, settings) : STATUS_INSUFFICIENT_RESOURCES;
    };
    auto attachLevel = [&](CUacLevelControl* control) {
        *made = control;
        return control ? control->AttachFeatureUnit(unit, selector, settings) : STATUS_INSUFFICIENT_RESOURCES;
    };
    switch (which) {
    case FeatureControl::Mute:
        return attachBoolean(NewControl<CUacMuteControl>(id));
    case FeatureControl::Agc:
        return attachBoolean(NewControl<CUacAgcControl>(id));
    case FeatureControl::Loudness:
        return attachBoolean(NewControl<CUacLoudnessControl>(id));
    case FeatureControl::VendorSwitch:
        return attachBoolean(NewControl<CUacVendorSwitchControl>(id));
    case FeatureControl::Volume:
        return attachLevel(NewControl<CUacVolumeControl>(id));
    case FeatureControl::Bass:
        return attachLevel(NewControl<CUacBassControl>(id));
    case FeatureControl::Mid:
        return attachLevel(NewControl<CUacMidControl>(id));
    case FeatureControl::Treble:
        return attachLevel(NewControl<CUacTrebleControl>(id));
    case FeatureControl::VendorLevel:
        return attachLevel(NewControl<CUacVendorLevelControl>(id));
    case FeatureControl::VolumeEx: {
        auto* control = NewControl<CUacVolumeControlEx>(id);
        *made = control;
        return control ? control->AttachFeatureUnitWithGains(unit, selector, settings) : STATUS_INSUFFICIENT_RESOURCES;
    }
    }
    return STATUS_INVALID_PARAMETER;
}

}  // namespace

NTSTATUS CUac2FeatureUnit::CreateControls(IUacHost* host)
{
    PAGED_CODE();
    NTSTATUS status = SetIdentity(EntityKindFeatureUnit, 3, 1, 4);
    if (!NT_SUCCESS(status))
        return status;
    if (!FeatureUnitHasControl(1))
        return STATUS_INSUFFICIENT_RESOURCES;

    IAudioHal* hal = host->GetAudioHal();
    PDEVICE_OBJECT settings = SettingsDevice(hal);
    IUnknown* unit = static_cast<IFeatureUnitBoolean*>(this);
    ULONG id = hal->GetAudioObjectCount();
    NTSTATUS switchFailure = STATUS_SUCCESS;
    for (const FeatureControlRow& row : kFeatureControls) {
        if (!FeatureUnitHasControl(row.selector))
            continue;
        IAudioObject* made = nullptr;
        status = MakeFeatureControl(row.control, id, unit, row.selector, settings, &made);
        if (!made) {
            if (row.control == FeatureControl::Mute)
                return STATUS_INSUFFICIENT_RESOURCES;
            continue;
        }
        status = AdoptAttached(host, made, status, &id);
        if (NT_SUCCESS(status))
            continue;
        // The vendor switch does not hold back the extended volume after it.
        if (row.control == FeatureControl::VendorSwitch) {
            switchFailure = status;
            continue;
        }
        return status;
    }
    if (!NT_SUCCESS(switchFailure) && !FeatureUnitHasControl(0x82))
        return switchFailure;
    return STATUS_SUCCESS;
}

NTSTATUS CUac2FeatureUnit::GetPinControlId(ULONG selector, ULONG, PULONG controlId)
{
    PAGED_CODE();
    if (!FeatureUnitHasControl(selector))
        return STATUS_UNSUCCESSFUL;
    ULONG kind = 0;
    for (const FeatureControlRow& row : kFeatureControls)
        if (row.selector == selector)
            kind = row.kind;
    if (kind == 0)
        return STATUS_UNSUCCESSFUL;
    ULONG count = 0;
    GetControlCount(&count);
    for (ULONG i = 0; i < count; ++i) {
        IAudioObject* control = nullptr;
        if (NT_SUCCESS(GetControl(i, &control)) && control->GetKind() == kind) {
            control->SaveState();
            if (controlId)
                *controlId = control->GetId();
            break;
        }
    }
    return STATUS_SUCCESS;
}
