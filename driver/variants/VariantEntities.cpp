// The variant chips' feature units and terminals.
#include "driver/variants/VariantEntities.h"

#include "driver/audioclass/Answers.h"
#include "driver/uac1/Uac1FeatureControls.h"

namespace {

constexpr UCHAR kGetCur = 0x81;
constexpr UCHAR kSetCur = 0x01;
constexpr UCHAR kGetMin = 0x82;
constexpr UCHAR kGetMax = 0x83;
constexpr UCHAR kGetRes = 0x84;
constexpr USHORT kUsbStreaming = 0x0101;
constexpr ULONG kSpeakers = 1;

}  // namespace

// ---- CUac1VariantFeatureUnit ----

NTSTATUS CUac1VariantFeatureUnit::NonDelegatingQueryInterface(REFIID iid, PVOID* object)
{
    if (!object)
        return STATUS_INVALID_PARAMETER;
    if (IsEqualGUID(iid, IID_IFeatureUnitBoolean))
        return AnswerQuery(static_cast<IFeatureUnitBoolean*>(this), object);
    if (IsEqualGUID(iid, IID_IFeatureUnitLevel))
        return AnswerQuery(static_cast<IFeatureUnitLevel*>(this), object);
    return CAudioObject::NonDelegatingQueryInterface(iid, object);
}

ULONG CUac1VariantFeatureUnit::LogicalChannelCount() const
{
    if (!DescriptorIs(6) || m_descriptorLength < 7)
        return 0;
    const ULONG size = m_descriptor[5];
    if (size == 0)
        return 0;
    const ULONG entries = (m_descriptorLength - 7) / size;
    return entries > 0 ? entries - 1 : 0;
}

bool CUac1VariantFeatureUnit::EntryCarries(ULONG selector, ULONG index) const
{
    if (selector == 0 || selector > 16 || !DescriptorIs(6) || m_descriptorLength < 7)
        return false;
    const ULONG size = m_descriptor[5];
    if (size == 0 || index >= (m_descriptorLength - 7) / size)
        return false;
    const UCHAR* entry = m_descriptor.Get() + 6 + index * size;
    const ULONG bits = size == 1 ? entry[0] : UacWord(entry);
    return (bits >> (selector - 1) & 1) != 0;
}

bool CUac1VariantFeatureUnit::HasSelector(ULONG selector) const
{
    for (ULONG i = 0; i <= LogicalChannelCount(); ++i)
        if (EntryCarries(selector, i))
            return true;
    return false;
}

NTSTATUS CUac1VariantFeatureUnit::BooleanChannelCount(ULONG, PULONG count)
{
    PAGED_CODE();
    if (!count || !DescriptorIs(6))
        return STATUS_INVALID_PARAMETER;
    *count = 1;
    return STATUS_SUCCESS;
}

NTSTATUS CUac1VariantFeatureUnit::LevelChannelCount(ULONG selector, PULONG count)
{
    PAGED_CODE();
    if (!count || !DescriptorIs(6))
        return STATUS_INVALID_PARAMETER;
    const ULONG logical = LogicalChannelCount();
    ULONG carrying = 0;
    for (ULONG c = 1; c <= logical; ++c)
        if (EntryCarries(selector, c))
            ++carrying;
    if (carrying) {
        *count = carrying;
        return STATUS_SUCCESS;
    }
    *count = EntryCarries(selector, 0) ? 1 : 0;
    return *count ? STATUS_SUCCESS : STATUS_UNSUCCESSFUL;
}

NTSTATUS CUac1VariantFeatureUnit::DeviceChannel(ULONG selector, ULONG index, PULONG channel)
{
    PAGED_CODE();
    ULONG count = 0;
    const NTSTATUS status = LevelChannelCount(selector, &count);
    if (!NT_SUCCESS(status))
        return status;
    if (index >= count)
        return STATUS_INVALID_PARAMETER;
    const ULONG device = count > 1 ? index + 1 : index;
    if (!EntryCarries(selector, device))
        return STATUS_INVALID_PARAMETER;
    *channel = device;
    return STATUS_SUCCESS;
}

NTSTATUS CUac1VariantFeatureUnit::Transfer(bool in, UCHAR request, ULONG selector, ULONG channel, PUCHAR bytes,
                                           ULONG length)
{
    PAGED_CODE();
    CRef<IUsbDevice> usb;
    NTSTATUS status = QueryUsbDevice(usb.Out());
    if (!NT_SUCCESS(status))
        return status;
    ULONG received = 0;
    const USHORT value = static_cast<USHORT>((selector & 0xFF) << 8 | (channel & 0xFF));
    status = Request(usb.Get(), false, in, request, value, bytes, length, &received);
    if (NT_SUCCESS(status) && in && received < length)
        status = STATUS_UNSUCCESSFUL;
    return status;
}

NTSTATUS CUac1VariantFeatureUnit::GetValue(ULONG selector, ULONG channel, PUCHAR value)
{
    PAGED_CODE();
    if (channel != 0 || !value)
        return STATUS_INVALID_PARAMETER;
    UCHAR byte = 0;
    const NTSTATUS status = Transfer(true, kGetCur, selector, 0, &byte, 1);
    if (NT_SUCCESS(status))
        *value = byte;
    return status;
}

NTSTATUS CUac1VariantFeatureUnit::SetValue(ULONG selector, ULONG channel, UCHAR value)
{
    PAGED_CODE();
    if (channel != 0)
        return STATUS_INVALID_PARAMETER;
    return Transfer(false, kSetCur, selector, 0, &value, 1);
}

NTSTATUS CUac1VariantFeatureUnit::GetValue(ULONG selector, ULONG index, PLONG value)
{
    PAGED_CODE();
    ULONG channel = 0;
    NTSTATUS status = DeviceChannel(selector, index, &channel);
    if (!NT_SUCCESS(status))
        return status;
    if (!value)
        return STATUS_INVALID_PARAMETER;
    UCHAR bytes[2] = {};
    status = Transfer(true, kGetCur, selector, channel, bytes, FeatureWireLength(selector));
    if (!NT_SUCCESS(status))
        return status;
    const VariantLevelRule* rule = Rule();
    if (IsToneSelector(selector) || !rule)
        *value = FeatureWireToLevel(selector, bytes);
    else
        *value = VariantWordToLevel(*rule, static_cast<SHORT>(UacWord(bytes)));
    return STATUS_SUCCESS;
}

NTSTATUS CUac1VariantFeatureUnit::SetValue(ULONG selector, ULONG index, LONG value)
{
    PAGED_CODE();
    ULONG channel = 0;
    const NTSTATUS status = DeviceChannel(selector, index, &channel);
    if (!NT_SUCCESS(status))
        return status;
    UCHAR bytes[2] = {};
    const VariantLevelRule* rule = Rule();
    if (IsToneSelector(selector) || !rule) {
        FeatureLevelToWire(selector, value, bytes);
    } else {
        const USHORT word = static_cast<USHORT>(VariantLevelToWord(*rule, value));
        bytes[0] = static_cast<UCHAR>(word);
        bytes[1] = static_cast<UCHAR>(word >> 8);
    }
    return Transfer(false, kSetCur, selector, channel, bytes, FeatureWireLength(selector));
}

NTSTATUS CUac1VariantFeatureUnit::GetRange(ULONG selector, PLONG maximum, PLONG minimum, PLONG resolution)
{
    PAGED_CODE();
    if (!maximum || !minimum || !resolution || !DescriptorIs(6))
        return STATUS_INVALID_PARAMETER;
    ULONG count = 0;
    NTSTATUS status = LevelChannelCount(selector, &count);
    if (!NT_SUCCESS(status))
        return status;
    ULONG channel = 0;
    for (ULONG c = 1; c <= count; ++c) {
        if (EntryCarries(selector, c)) {
            channel = c;
            break;
        }
    }
    const ULONG length = FeatureWireLength(selector);
    UCHAR bytes[3][2] = {};
    const UCHAR requests[3] = {kGetMax, kGetMin, kGetRes};
    for (int r = 0; r < 3; ++r) {
        status = Transfer(true, requests[r], selector, channel, bytes[r], length);
        if (!NT_SUCCESS(status))
            return status;
    }
    const VariantLevelRule* rule = Rule();
    if (IsToneSelector(selector) || !rule) {
        *maximum = FeatureWireToLevel(selector, bytes[0]);
        *minimum = FeatureWireToLevel(selector, bytes[1]);
        *resolution = FeatureWireToLevel(selector, bytes[2]);
    } else {
        *maximum = rule->range.maximum;
        *minimum = rule->range.minimum;
        *resolution = rule->range.resolution;
    }
    return STATUS_SUCCESS;
}

NTSTATUS CUac1VariantFeatureUnit::CreateControls(IUacHost* host)
{
    PAGED_CODE();
    m_kind = EntityKindFeatureUnit;
    m_id = m_descriptor[3];
    const ULONG source = m_descriptor[4];
    SetSourceIds(1, &source);
    if (!HasSelector(1))
        return STATUS_INSUFFICIENT_RESOURCES;

    IAudioHal* hal = host->GetAudioHal();
    PDEVICE_OBJECT settings = SettingsDevice(hal);
    IUnknown* unit = static_cast<IFeatureUnitBoolean*>(this);
    ULONG id = hal->GetAudioObjectCount();
    for (ULONG selector : kStandardFeatureSelectors) {
        if (!HasSelector(selector))
            continue;
        NTSTATUS status = STATUS_SUCCESS;
        IAudioObject* made = NewStandardFeatureControl(selector, m_tag, id, unit, settings, &status);
        if (!made) {
            if (selector == 1)
                return STATUS_INSUFFICIENT_RESOURCES;
            continue;
        }
        status = AdoptAttached(host, made, status, &id);
        if (!NT_SUCCESS(status))
            return status;
    }
    return STATUS_SUCCESS;
}

// ---- terminals ----

NTSTATUS CUac1VariantOutputTerminal::CreateControls(IUacHost* host)
{
    PAGED_CODE();
    m_kind = EntityKindOutputTerminal;
    m_id = m_descriptor[3];
    const ULONG source = m_descriptor[7];
    SetSourceIds(1, &source);
    const NTSTATUS status = m_types.Allocate(1);
    if (!NT_SUCCESS(status))
        return status;
    const USHORT type = TerminalType();
    m_pinKind = type == kUsbStreaming ? kSpeakers : OutputTypeOfTerminal(type, false);
    m_types[0].PinKind = m_pinKind;
    m_types[0].TerminalType = type;
    return CreateOutputTerminalControls(host, static_cast<ITerminalInfo*>(this), m_types, m_tag);
}

// ---- parsers ----

NTSTATUS ParseVariantAControlDescriptors(IUacHost* host, PUCHAR buffer, ULONG length)
{
    PAGED_CODE();
    return ParseUac1Family(kVariantAFamily, host, buffer, length);
}

NTSTATUS ParseVariantBControlDescriptors(IUacHost* host, PUCHAR buffer, ULONG length)
{
    PAGED_CODE();
    return ParseUac1Family(kVariantBFamily, host, buffer, length);
}
