// The variant chips' feature units and terminals.
#include "driver/variants/VariantEntities.h"

#include "driver/audioclass/Answers.h"

namespace {

constexpr UCHAR kGetCur = 0x81;
constexpr UCHAR kSetCur = 0x01;
constexpr USHORT kUsbStreaming = 0x0101;
constexpr ULONG kSpeakers = 1;

}  // namespace

// ---- CUac1VariantFeatureUnit ----

NTSTATUS CUac1VariantFeatureUnit::GetChannelCount(ULONG selector, PULONG count)
{
    PAGED_CODE();
    if (selector == 1 || selector == 7 || selector == 10) {
        if (!count || !DescriptorIs(6))
            return STATUS_INVALID_PARAMETER;
        *count = 1;
        return STATUS_SUCCESS;
    }
    return CUac1FeatureUnit::GetChannelCount(selector, count);
}

NTSTATUS CUac1VariantFeatureUnit::GetValue(ULONG selector, ULONG channel, PUCHAR value)
{
    return GetMasterByte(selector, channel, value);
}

NTSTATUS CUac1VariantFeatureUnit::SetValue(ULONG selector, ULONG channel, UCHAR value)
{
    return SetMasterByte(selector, channel, value);
}

NTSTATUS CUac1VariantFeatureUnit::GetValue(ULONG selector, ULONG index, PLONG value)
{
    PAGED_CODE();
    ULONG channel = 0;
    NTSTATUS status = ListedChannel(selector, index, &channel);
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
    const NTSTATUS status = ListedChannel(selector, index, &channel);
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
    // The device is asked as for any 1.0 unit; its answers stand only for the tone selectors.
    const NTSTATUS status = CUac1FeatureUnit::GetRange(selector, maximum, minimum, resolution);
    const VariantLevelRule* rule = Rule();
    if (NT_SUCCESS(status) && !IsToneSelector(selector) && rule) {
        *maximum = rule->range.maximum;
        *minimum = rule->range.minimum;
        *resolution = rule->range.resolution;
    }
    return status;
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
