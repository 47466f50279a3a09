// The HID-register devices' entities.
#include "driver/hidreg/HidEntities.h"

#include "driver/audioclass/Answers.h"
#include "driver/core/Settings.h"
#include "driver/hidreg/HidControls.h"
#include "driver/hidreg/HidEntityTables.h"
#include "driver/hidreg/HidLevelConversions.h"
#include "driver/hidreg/HidStage.h"
#include "driver/uac1/Uac1Parser.h"

#include <type_traits>

namespace {

constexpr UCHAR kGetCur = 0x81;
constexpr UCHAR kSetCur = 0x01;
constexpr UCHAR kGetMin = 0x82;
constexpr UCHAR kGetMax = 0x83;
constexpr UCHAR kGetRes = 0x84;
constexpr ULONG kMaxGains = 8;
constexpr ULONG kMaxSelectorInputs = 8;
constexpr ULONG kLedRegister = 1;
constexpr ULONG kLedMask = 0x30;

// The parser host's register face, borrowed: the HAL owns every entity it parses. Null for another host.
IHidRegisterHal* BorrowRegisters(IUacHost* host)
{
    return dynamic_cast<IHidRegisterHal*>(host);
}

template <class Control>
Control* NewControl(ULONG id)
{
    return NewUacControl<Control>(kHidRegTag, id);
}

NTSTATUS ReadByteSetting(IAudioHal* hal, PCWSTR name, PUCHAR value)
{
    PDEVICE_OBJECT device = SettingsDevice(hal);
    return device ? AccessBinarySetting(device, SettingRead, value, 1, name) : STATUS_UNSUCCESSFUL;
}

// Three device ranges in one call: maximum, minimum, resolution words of the channel.
struct DeviceRange
{
    SHORT words[3];
};

}  // namespace

// ---- CUac1HidOutputTerminal ----

NTSTATUS CUac1HidOutputTerminal::Init(const UCHAR* descriptor, IAudioHal* device, IUacHost* host)
{
    PAGED_CODE();
    if (!descriptor || !device || !host)
        return STATUS_INVALID_PARAMETER;
    m_registers = BorrowRegisters(host);
    m_kinds[m_kindCount++] = 1;
    if (m_registers && m_registers->GetHidSetting(SupportHPOut))
        m_kinds[m_kindCount++] = 2;
    if (m_registers && m_registers->GetHidSetting(SupportSpdifOut))
        m_kinds[m_kindCount++] = 3;
    const NTSTATUS status = CUac1OutputTerminal::Init(descriptor, device, host);
    SelectCurrentKind();
    return status;
}

void CUac1HidOutputTerminal::SelectCurrentKind()
{
    PAGED_CODE();
    const HidOutputKindRow* row = FindHidOutputKind(m_pinKind);
    if (!row || !m_registers)
        return;
    m_registers->WriteDeviceRegister(2, row->register2, 0xFFFF);
    m_registers->WriteDeviceRegister(1, row->register1, 0x0002);
    m_registers->WriteDeviceRegister(0, row->register0, 0x8000);
}

NTSTATUS CUac1HidOutputTerminal::CreateControls(IUacHost* host)
{
    PAGED_CODE();
    m_kind = EntityKindOutputTerminal;
    m_id = m_descriptor[3];
    const ULONG source = m_descriptor[7];
    SetSourceIds(1, &source);
    IAudioHal* hal = host->GetAudioHal();
    m_pinKind = 1;
    WCHAR name[kValueNameChars];
    TerminalTypeValueName(name, m_id);
    ReadSettingValue(hal, name, &m_pinKind);
    const NTSTATUS status = m_types.Allocate(m_kindCount);
    if (!NT_SUCCESS(status))
        return status;
    for (ULONG i = 0; i < m_kindCount; ++i) {
        m_types[i].PinKind = m_kinds[i];
        m_types[i].TerminalType = TerminalType();
    }
    return CreateOutputTerminalControls(host, static_cast<ITerminalInfo*>(this), m_types, kHidRegTag);
}

NTSTATUS CUac1HidOutputTerminal::SetPinKind(ULONG kind)
{
    PAGED_CODE();
    if (!m_device)
        return STATUS_INVALID_PARAMETER;
    bool offered = false;
    for (ULONG i = 0; i < m_kindCount; ++i)
        offered = offered || m_kinds[i] == kind;
    if (!offered)
        return STATUS_UNSUCCESSFUL;
    m_pinKind = kind;
    SelectCurrentKind();
    PersistCurrentKind();
    return STATUS_SUCCESS;
}

NTSTATUS CUac1HidOutputTerminal::GetJackCount(PULONG count, ULONG typeIndex)
{
    PAGED_CODE();
    if (!count || typeIndex >= m_kindCount)
        return STATUS_INVALID_PARAMETER;
    const HidOutputKindRow* row = FindHidOutputKind(m_kinds[typeIndex]);
    *count = row ? row->jackCount : 0;
    return STATUS_SUCCESS;
}

NTSTATUS CUac1HidOutputTerminal::GetJackDescriptions(ULONG size, JackRecord* records, ULONG typeIndex)
{
    PAGED_CODE();
    if (!records || size == 0 || typeIndex >= m_kindCount)
        return STATUS_INVALID_PARAMETER;
    if (!m_device)
        return STATUS_INVALID_PARAMETER;
    ULONG jackConnect = 0;
    ReadSettingValue(m_device, L"SetJackConnect", &jackConnect);
    const ULONG kind = m_kinds[typeIndex];
    const HidOutputKindRow* row = FindHidOutputKind(kind);
    if (!row || row->jackCount == 0 || size < row->jackCount * sizeof(JackRecord))
        return STATUS_SUCCESS;
    for (ULONG j = 0; j < row->jackCount; ++j) {
        const HidJackRow& jack = row->jacks[j];
        records[j] = {};
        records[j].ChannelMapping = jack.channelMapping;
        records[j].Color = jack.colour;
        records[j].ConnectionType = jack.connectionType;
        records[j].GeoLocation = jack.geoLocation;
        records[j].Connected = (jackConnect != 0 || kind == m_pinKind) ? 1 : 0;
    }
    return STATUS_SUCCESS;
}

NTSTATUS CUac1HidOutputTerminal::GetPinControlId(ULONG, ULONG, PULONG controlId)
{
    PAGED_CODE();
    ULONG count = 0;
    GetControlCount(&count);
    bool found = false;
    for (ULONG i = 0; i < count; ++i) {
        IAudioObject* control = nullptr;
        if (NT_SUCCESS(GetControl(i, &control)) && control->GetKind() == ControlKindOutputTerminal) {
            control->SaveState();
            if (controlId)
                *controlId = control->GetId();
            found = true;
        }
    }
    return found ? STATUS_SUCCESS : STATUS_UNSUCCESSFUL;
}

// ---- CUac1HidSelectorUnit ----

NTSTATUS CUac1HidSelectorUnit::CreateControls(IUacHost* host)
{
    PAGED_CODE();
    const ULONG inputs = m_descriptor[4];
    if (inputs > kMaxSelectorInputs)
        return STATUS_INVALID_PARAMETER;
    const NTSTATUS status = CUac1SelectorUnit::CreateControls(host);
    if (!NT_SUCCESS(status))
        return status;
    for (ULONG i = 0; i < inputs; ++i) {
        m_codes[i] = 0;
        for (size_t r = 0; r < kHidSelectorCodeCount; ++r)
            if (kHidSelectorCodes[r].sourceId == m_descriptor[5 + i])
                m_codes[i] = kHidSelectorCodes[r].code;
    }
    Select(1);
    return STATUS_SUCCESS;
}

NTSTATUS CUac1HidSelectorUnit::Select(ULONG input)
{
    PAGED_CODE();
    if (!DescriptorIs(5) || input < 1 || input > m_descriptor[4] || input > kMaxSelectorInputs)
        return STATUS_INVALID_PARAMETER;
    CRef<IUsbDevice> usb;
    const NTSTATUS status = QueryUsbDevice(usb.Out());
    if (!NT_SUCCESS(status))
        return status;
    UCHAR code = m_codes[input - 1];
    return Request(usb.Get(), false, false, kSetCur, 0, &code, 1, nullptr);
}

NTSTATUS CUac1HidSelectorUnit::GetSelected(PULONG input)
{
    PAGED_CODE();
    ULONG code = 0;
    const NTSTATUS status = CUac1SelectorUnit::GetSelected(&code);
    if (!NT_SUCCESS(status))
        return status;
    const ULONG inputs = m_descriptor[4];
    for (ULONG i = 0; i < inputs && i < kMaxSelectorInputs; ++i) {
        if (m_codes[i] == code) {
            *input = i + 1;
            return STATUS_SUCCESS;
        }
    }
    *input = 1;
    CUac1SelectorUnit::Select(m_codes[0]);
    return STATUS_SUCCESS;
}

// ---- feature units ----

template <class Mute, class Volume>
NTSTATUS CUac1HidFeatureUnitBase::CreateMuteAndVolume(IUacHost* host, bool makeVolume)
{
    PAGED_CODE();
    m_kind = EntityKindFeatureUnit;
    m_id = m_descriptor[3];
    const ULONG source = m_descriptor[4];
    SetSourceIds(1, &source);
    if (!FeatureUnitHasControl(1))
        return STATUS_INSUFFICIENT_RESOURCES;
    IAudioHal* hal = host->GetAudioHal();
    PDEVICE_OBJECT settings = SettingsDevice(hal);
    IUnknown* unit = static_cast<IFeatureUnitBoolean*>(this);
    ULONG id = hal->GetAudioObjectCount();
    auto* mute = NewControl<Mute>(id);
    if (!mute)
        return STATUS_INSUFFICIENT_RESOURCES;
    NTSTATUS status = AdoptAttached(host, mute, mute->AttachFeatureUnit(unit, 1, settings), &id);
    if (!NT_SUCCESS(status) || !makeVolume || !FeatureUnitHasControl(2))
        return status;
    auto* volume = NewControl<Volume>(id);
    if (!volume)
        return STATUS_SUCCESS;
    NTSTATUS attached;
    if constexpr (std::is_same_v<Volume, CHidVolumeControl>)
        attached = volume->AttachFeatureUnitWithGains(unit, 2, settings);
    else
        attached = volume->AttachFeatureUnit(unit, 2, settings);
    return AdoptAttached(host, volume, attached, &id);
}

NTSTATUS CUac1HidFeatureUnit13::CreateControls(IUacHost* host)
{
    PAGED_CODE();
    if (DescriptorEntryCount() > kMaxGains + 1)
        return STATUS_INVALID_PARAMETER;
    IAudioHal* hal = host->GetAudioHal();
    m_registers = BorrowRegisters(host);
    ReadByteSetting(hal, L"NeedMuteLED", &m_muteLed);
    ReadByteSetting(hal, L"ReverseMuteLED", &m_reversedLed);
    return CreateMuteAndVolume<CHidMuteLedControl, CHidVolumeControl>(host, true);
}

NTSTATUS CUac1HidFeatureUnit13::SetValue(ULONG selector, ULONG channel, UCHAR value)
{
    PAGED_CODE();
    const NTSTATUS status = CUac1FeatureUnit::SetValue(selector, channel, value);
    if (NT_SUCCESS(status) && m_muteLed && m_registers) {
        const bool lit = m_reversedLed == 1 ? value == 0 : value != 0;
        m_registers->WriteDeviceRegister(kLedRegister, lit ? 0x30 : 0x10, kLedMask);
    }
    return status;
}

NTSTATUS CUac1HidFeatureUnit13::GetValue(ULONG selector, ULONG index, PLONG value)
{
    PAGED_CODE();
    if (IsToneSelector(selector))
        return CUac1FeatureUnit::GetValue(selector, index, value);
    ULONG channel = 0;
    NTSTATUS status = ListedChannel(selector, index, &channel);
    if (!NT_SUCCESS(status))
        return status;
    if (!value)
        return STATUS_INVALID_PARAMETER;
    UCHAR bytes[2] = {};
    status = Transfer(true, kGetCur, selector, ExchangeSurroundChannel(channel), bytes, 2);
    if (NT_SUCCESS(status))
        *value = Unit13ToLevel(static_cast<SHORT>(UacWord(bytes)));
    return status;
}

NTSTATUS CUac1HidFeatureUnit13::SetValue(ULONG selector, ULONG index, LONG value)
{
    PAGED_CODE();
    if (IsToneSelector(selector))
        return CUac1FeatureUnit::SetValue(selector, index, value);
    ULONG channel = 0;
    const NTSTATUS status = ListedChannel(selector, index, &channel);
    if (!NT_SUCCESS(status))
        return status;
    const USHORT word = static_cast<USHORT>(Unit13ToWord(value));
    UCHAR bytes[2] = {static_cast<UCHAR>(word), static_cast<UCHAR>(word >> 8)};
    return Transfer(false, kSetCur, selector, ExchangeSurroundChannel(channel), bytes, 2);
}

NTSTATUS CUac1HidFeatureUnit13::GetRange(ULONG selector, PLONG maximum, PLONG minimum, PLONG resolution)
{
    PAGED_CODE();
    if (IsToneSelector(selector))
        return CUac1FeatureUnit::GetRange(selector, maximum, minimum, resolution);
    if (!maximum || !minimum || !resolution || !DescriptorIs(6))
        return STATUS_INVALID_PARAMETER;
    ULONG count = 0;
    NTSTATUS status = GetChannelCount(selector, &count);
    if (!NT_SUCCESS(status))
        return status;
    UCHAR bytes[3][2] = {};
    const UCHAR requests[3] = {kGetMax, kGetMin, kGetRes};
    for (int r = 0; r < 3; ++r) {
        status = Transfer(true, requests[r], selector, 1, bytes[r], 2);
        if (!NT_SUCCESS(status))
            return status;
    }
    Unit13Range(static_cast<SHORT>(UacWord(bytes[0])), static_cast<SHORT>(UacWord(bytes[1])), maximum, minimum,
                resolution);
    return STATUS_SUCCESS;
}

NTSTATUS CUac1HidFeatureUnit16::CreateControls(IUacHost* host)
{
    PAGED_CODE();
    return CreateMuteAndVolume<CHidMuteControlEx, CUacVolumeControl>(host, false);
}

// The device range of a level selector through the Audio Class 1.0 range (x 256), as words again.
template <class Unit>
NTSTATUS DeviceRangeWords(Unit* unit, ULONG selector, SHORT words[2])
{
    LONG maximum = 0, minimum = 0, resolution = 0;
    const NTSTATUS status = unit->CUac1FeatureUnit::GetRange(selector, &maximum, &minimum, &resolution);
    if (NT_SUCCESS(status)) {
        words[0] = static_cast<SHORT>(maximum >> 8);
        words[1] = static_cast<SHORT>(minimum >> 8);
    }
    return status;
}

NTSTATUS CUac1HidFeatureUnit9::GetValue(ULONG selector, ULONG index, PLONG value)
{
    PAGED_CODE();
    const NTSTATUS status = CUac1FeatureUnit::GetValue(selector, index, value);
    if (NT_SUCCESS(status))
        *value = Unit9FromClassLevel(*value);
    return status;
}

NTSTATUS CUac1HidFeatureUnit9::SetValue(ULONG selector, ULONG index, LONG value)
{
    PAGED_CODE();
    return CUac1FeatureUnit::SetValue(selector, index, Unit9ToClassLevel(value));
}

NTSTATUS CUac1HidFeatureUnit9::GetRange(ULONG selector, PLONG maximum, PLONG minimum, PLONG resolution)
{
    PAGED_CODE();
    if (!maximum || !minimum || !resolution)
        return STATUS_INVALID_PARAMETER;
    SHORT words[2] = {};
    const NTSTATUS status = DeviceRangeWords(this, selector, words);
    if (NT_SUCCESS(status))
        Unit9Range(words[0], words[1], maximum, minimum, resolution);
    return status;
}

NTSTATUS CUac1HidFeatureUnit11Dev3::NonDelegatingQueryInterface(REFIID iid, PVOID* object)
{
    if (!object)
        return STATUS_INVALID_PARAMETER;
    if (IsEqualGUID(iid, IID_IHidForcedMute))
        return AnswerQuery(static_cast<IHidForcedMute*>(this), object);
    return CUac1HidFeatureUnit9::NonDelegatingQueryInterface(iid, object);
}

NTSTATUS CUac1HidFeatureUnit11Dev3::GetValue(ULONG selector, ULONG channel, PUCHAR value)
{
    PAGED_CODE();
    const NTSTATUS status = GetMasterByte(selector, channel, value);
    if (NT_SUCCESS(status))
        m_lastMute = *value;
    return status;
}

NTSTATUS CUac1HidFeatureUnit11Dev3::SetValue(ULONG selector, ULONG channel, UCHAR value)
{
    PAGED_CODE();
    if (channel != 0)
        return STATUS_INVALID_PARAMETER;
    m_lastMute = value;
    return SetMasterByte(selector, channel, static_cast<UCHAR>(value | m_forcedMute));
}

NTSTATUS CUac1HidFeatureUnit11Dev3::SetForcedMute(UCHAR state)
{
    PAGED_CODE();
    m_forcedMute = state;
    return SetValue(1, 0, m_lastMute);
}

NTSTATUS CUac1HidFeatureUnit2::GetValue(ULONG selector, ULONG index, PLONG value)
{
    PAGED_CODE();
    const NTSTATUS status = CUac1FeatureUnit::GetValue(selector, index, value);
    if (NT_SUCCESS(status) && !IsToneSelector(selector))
        *value = Unit2FromClassLevel(*value);
    return status;
}

NTSTATUS CUac1HidFeatureUnit2::SetValue(ULONG selector, ULONG index, LONG value)
{
    PAGED_CODE();
    return CUac1FeatureUnit::SetValue(selector, index, IsToneSelector(selector) ? value : Unit2ToClassLevel(value));
}

NTSTATUS CUac1HidFeatureUnit2::GetRange(ULONG selector, PLONG maximum, PLONG minimum, PLONG resolution)
{
    PAGED_CODE();
    if (IsToneSelector(selector))
        return CUac1FeatureUnit::GetRange(selector, maximum, minimum, resolution);
    if (!maximum || !minimum || !resolution)
        return STATUS_INVALID_PARAMETER;
    SHORT words[2] = {};
    const NTSTATUS status = DeviceRangeWords(this, selector, words);
    if (NT_SUCCESS(status))
        Unit2Range(words[0], words[1], maximum, minimum, resolution);
    return status;
}

NTSTATUS CUac1HidFeatureUnit2Dev1::CreateControls(IUacHost* host)
{
    PAGED_CODE();
    return CreateMuteAndVolume<CHidMuteControl, CUacVolumeControl>(host, true);
}

NTSTATUS CUac1HidFeatureUnit2Dev2::CreateControls(IUacHost* host)
{
    PAGED_CODE();
    const NTSTATUS status = CUac1FeatureUnit::CreateControls(host);
    if (!NT_SUCCESS(status))
        return status;
    IAudioHal* hal = host->GetAudioHal();
    ULONG id = hal->GetAudioObjectCount();
    auto* toggle = NewControl<CHidVendorToggleControl>(id);
    if (!toggle)
        return status;
    const NTSTATUS attached =
        toggle->AttachHal(static_cast<IFeatureUnitBoolean*>(this), SettingsDevice(hal), BorrowRegisters(host));
    const NTSTATUS added = AdoptAttached(host, toggle, attached, &id);
    return NT_SUCCESS(added) ? status : added;
}

const HidOutputKindRow* FindHidOutputKind(ULONG kind)
{
    for (size_t i = 0; i < kHidOutputKindCount; ++i)
        if (kHidOutputKinds[i].kind == kind)
            return &kHidOutputKinds[i];
    return nullptr;
}

// ---- parser ----

NTSTATUS ParseHidRegControlDescriptors(IUacHost* host, PUCHAR buffer, ULONG length)
{
    PAGED_CODE();
    return ParseUac1Family(kHidRegFamily, host, buffer, length);
}
