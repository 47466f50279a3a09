// The Audio Class 2.0 class requests: control bitmaps, feature-unit values and ranges, the unit memory, the clock
// source, jacks and connector state, and the output types of an output terminal.
#include "driver/uac2/Uac2Requests.h"

#include "driver/audioclass/Answers.h"
#include "driver/core/Settings.h"
#include "driver/uac2/Uac2Entities.h"

namespace {

// Parameter blocks of RANGE replies: a 16-bit subrange count, then MIN, MAX, RES of the attribute's width.
// count subranges fit wLength.
ULONG RangeLength(ULONG count, ULONG width)
{
    return count * 3 * width + 2;
}

ULONG MaxSubranges(ULONG width)
{
    return (0xFFFF - 2) / (3 * width);
}

LONG SignExtend(const UCHAR* bytes, ULONG width)
{
    return width == 1 ? static_cast<LONG>(static_cast<signed char>(bytes[0]))
                      : static_cast<LONG>(static_cast<SHORT>(UacWord(bytes)));
}

}  // namespace

bool Uac2EntryHas(ULONG entry, ULONG selector, ULONG mask)
{
    const ULONG position = selector & 0x7F;
    if (position == 0 || position > 16)
        return false;
    return ((entry >> (2 * (position - 1))) & mask & 3) != 0;
}

// ---- jacks ----

NTSTATUS CUac2Entity::ReadJacks(IUsbDevice* usb, PULONG count, CPoolBuffer<JackRecord>& records)
{
    PAGED_CODE();
    *count = 0;
    records.Reset();
    UCHAR head[9] = {};
    ULONG received = 0;
    NTSTATUS status = Request(usb, true, kUac2Cur, kUac2JackRecordsValue, head, sizeof(head), &received);
    if (!NT_SUCCESS(status))
        return status;
    if (received < 1 || head[0] == 0)
        return STATUS_SUCCESS;
    const ULONG jacks = head[0];
    const ULONG replyLength = jacks * kDeviceJackSize + 1;
    CPoolBuffer<UCHAR> reply;
    CPoolBuffer<JackRecord> out;
    if (!reply.AllocateZeroed(NonPagedPoolNx, replyLength, kUac2Tag)
        || !out.AllocateZeroed(NonPagedPoolNx, jacks, kUac2Tag))
        return STATUS_INSUFFICIENT_RESOURCES;
    status = Request(usb, true, kUac2Cur, kUac2JackRecordsValue, reply.Get(), replyLength, &received);
    if (!NT_SUCCESS(status))
        return status;
    // Only the records that arrived whole, and no more than the count the device gave first.
    ULONG complete = received > 1 ? (received - 1) / kDeviceJackSize : 0;
    if (complete > jacks)
        complete = jacks;
    for (ULONG j = 0; j < complete; ++j)
        out[j] = MakeDeviceJack(reply.Get() + 1 + kDeviceJackSize * j);
    *count = complete;
    if (complete)
        records = static_cast<CPoolBuffer<JackRecord>&&>(out);
    return STATUS_SUCCESS;
}

NTSTATUS CUac2Entity::ReportJacks(IUsbDevice* usb, const JackRecord* stored, ULONG count, JackRecord* out)
{
    PAGED_CODE();
    UCHAR reply[6] = {};
    ULONG received = 0;
    NTSTATUS status = Request(usb, true, kUac2Cur, kUac2ConnectorValue, reply, sizeof(reply), &received);
    ULONG mask = 0;
    if (NT_SUCCESS(status) && received >= 5)
        mask = UacDword(reply + 1);
    else if (NT_SUCCESS(status))
        status = STATUS_UNSUCCESSFUL;
    RtlCopyMemory(out, stored, count * kJackRecordSize);
    for (ULONG j = 0; j < count; ++j)
        out[j].Connected = (stored[j].ChannelMapping & mask) ? 1 : 0;
    return status;
}

// ---- output types ----

NTSTATUS CUac2OutputTerminal::QueryCurrentType(IUsbDevice* usb, PUSHORT terminalType)
{
    PAGED_CODE();
    UCHAR reply[2] = {};
    ULONG received = 0;
    const NTSTATUS status = Request(usb, true, kUac2Cur, kUac2OutputTypeValue, reply, sizeof(reply), &received);
    if (!NT_SUCCESS(status))
        return status;
    if (received < sizeof(reply))
        return STATUS_UNSUCCESSFUL;
    *terminalType = UacWord(reply);
    return STATUS_SUCCESS;
}

void CUac2OutputTerminal::SelectOnDevice(IUsbDevice* usb, USHORT terminalType)
{
    PAGED_CODE();
    UCHAR value[2] = {static_cast<UCHAR>(terminalType), static_cast<UCHAR>(terminalType >> 8)};
    Request(usb, false, kUac2Cur, kUac2OutputTypeValue, value, sizeof(value), nullptr);
}

NTSTATUS CUac2OutputTerminal::ReadTypes(IUsbDevice* usb)
{
    PAGED_CODE();
    UCHAR head[2] = {};
    ULONG received = 0;
    ULONG count = 0;
    CPoolBuffer<UCHAR> list;
    NTSTATUS status = Request(usb, true, kUac2Range, kUac2OutputTypeValue, head, sizeof(head), &received);
    if (NT_SUCCESS(status) && received == sizeof(head) && UacWord(head) >= 2) {
        ULONG announced = UacWord(head);
        if (announced > MaxSubranges(2))
            announced = MaxSubranges(2);
        const ULONG listLength = RangeLength(announced, 2);
        if (!list.AllocateZeroed(NonPagedPoolNx, listLength, kUac2Tag))
            return STATUS_INSUFFICIENT_RESOURCES;
        status = Request(usb, true, kUac2Range, kUac2OutputTypeValue, list.Get(), listLength, &received);
        if (!NT_SUCCESS(status))
            return status;
        // Only the subranges that arrived, no more than the count announced.
        count = received >= 2 ? (received - 2) / 6 : 0;
        if (count > announced)
            count = announced;
        if (count > kMaxOutputTypes)
            count = kMaxOutputTypes;
    }
    const ULONG types = count ? count : 1;
    status = m_types.Allocate(types);
    if (!NT_SUCCESS(status))
        return status;
    ULONG current = m_pinKind;
    for (ULONG i = 0; i < types; ++i) {
        const USHORT type = count ? UacWord(list.Get() + 2 + 6 * i) : TerminalType();
        m_types[i].TerminalType = type;
        m_types[i].PinKind = OutputTypeOfTerminal(type);
        if (types > 1)
            SelectOnDevice(usb, type);
        CPoolBuffer<JackRecord> jacks;
        status = ReadJacks(usb, &m_types[i].JackCount, jacks);
        m_types[i].Jacks = jacks.Detach();  // freed with the type
        if (!NT_SUCCESS(status))
            return status;
    }
    if (types > 1)
        SetPinKind(current);
    return STATUS_SUCCESS;
}

NTSTATUS CUac2OutputTerminal::SetPinKind(ULONG kind)
{
    PAGED_CODE();
    CRef<IUsbDevice> usb;
    NTSTATUS status = QueryUsbDevice(usb.Out());
    if (!NT_SUCCESS(status))
        return status;
    for (ULONG i = 0; i < m_types.Count(); ++i) {
        if (m_types[i].PinKind == kind) {
            SelectOnDevice(usb.Get(), m_types[i].TerminalType);
            m_pinKind = kind;
            PersistCurrentKind();
            SaveControlsOfKind(ControlKindOutputTerminal, false);
            return STATUS_SUCCESS;
        }
    }
    return STATUS_UNSUCCESSFUL;
}

NTSTATUS CUac2OutputTerminal::GetJackDescriptions(ULONG size, JackRecord* records, ULONG typeIndex)
{
    PAGED_CODE();
    if (!records || size == 0 || typeIndex >= m_types.Count() || TerminalType() == kUac2UsbStreaming || !HasConnector()
        || !m_types[typeIndex].Jacks || m_types[typeIndex].JackCount == 0
        || size < static_cast<ULONGLONG>(m_types[typeIndex].JackCount) * kJackRecordSize)
        return STATUS_INVALID_PARAMETER;
    CRef<IUsbDevice> usb;
    NTSTATUS status = QueryUsbDevice(usb.Out());
    if (!NT_SUCCESS(status))
        return status;
    const JackRecord* stored = m_types[typeIndex].Jacks;
    const ULONG count = m_types[typeIndex].JackCount;
    if (m_types[typeIndex].PinKind == m_pinKind)
        return ReportJacks(usb.Get(), stored, count, records);
    // A type that is not driven: the device cannot tell, the setting decides.
    if (!m_device)
        return STATUS_INVALID_PARAMETER;
    ULONG connect = 0;
    ReadSettingValue(m_device, L"SetJackConnect", &connect);
    RtlCopyMemory(records, stored, count * kJackRecordSize);
    for (ULONG j = 0; j < count; ++j)
        records[j].Connected = connect ? 1 : 0;
    return STATUS_SUCCESS;
}

NTSTATUS CUac2InputTerminal::GetJackDescriptions(ULONG size, JackRecord* records, ULONG)
{
    PAGED_CODE();
    if (!records || size == 0 || TerminalType() == kUac2UsbStreaming || !HasConnector() || !m_jacks || m_jackCount == 0
        || size < static_cast<ULONGLONG>(m_jackCount) * kJackRecordSize)
        return STATUS_INVALID_PARAMETER;
    CRef<IUsbDevice> usb;
    const NTSTATUS status = QueryUsbDevice(usb.Out());
    if (!NT_SUCCESS(status))
        return status;
    return ReportJacks(usb.Get(), m_jacks.Get(), m_jackCount, records);
}

// ---- feature unit ----

ULONG CUac2FeatureUnit::EntryCount(ULONG selector) const
{
    if (selector & 0x80) {
        if (!m_memory || m_memoryLength < 22)
            return 0;
        return (m_memoryLength - 18) / 4;
    }
    return m_descriptorLength >= 6 ? (m_descriptorLength - 6) / 4 : 0;
}

ULONG CUac2FeatureUnit::Entry(ULONG selector, ULONG index) const
{
    if (selector & 0x80)
        return UacDword(m_memory.Get() + 18 + 4 * index);
    return UacDword(m_descriptor.Get() + 5 + 4 * index);
}

bool CUac2FeatureUnit::EntryHas(ULONG selector, ULONG index, ULONG mask) const
{
    return index < EntryCount(selector) && Uac2EntryHas(Entry(selector, index), selector, mask);
}

BOOLEAN CUac2FeatureUnit::FeatureUnitHasControl(ULONG selector)
{
    PAGED_CODE();
    const ULONG entries = EntryCount(selector);
    for (ULONG i = 0; i < entries; ++i)
        if (EntryHas(selector, i, 3))
            return TRUE;
    return FALSE;
}

NTSTATUS CUac2FeatureUnit::GetChannelCount(ULONG selector, PULONG count)
{
    PAGED_CODE();
    if (!count || !DescriptorIs(6) || ((selector & 0x80) && !m_memory))
        return STATUS_INVALID_PARAMETER;
    const ULONG entries = EntryCount(selector);
    ULONG logical = 0;
    for (ULONG i = 1; i < entries; ++i)
        if (EntryHas(selector, i, 3))
            ++logical;
    if (logical) {
        *count = logical;
        return STATUS_SUCCESS;
    }
    if (EntryHas(selector, 0, 3)) {
        *count = 1;
        return STATUS_SUCCESS;
    }
    *count = 0;
    return STATUS_UNSUCCESSFUL;
}

NTSTATUS CUac2FeatureUnit::DeviceChannel(ULONG selector, ULONG index, ULONG bit, PULONG channel)
{
    PAGED_CODE();
    ULONG count = 0;
    const NTSTATUS status = GetChannelCount(selector, &count);
    if (!NT_SUCCESS(status))
        return status;
    if (index >= count)
        return STATUS_INVALID_PARAMETER;
    ULONG device = count > 1 ? index + 1 : index;
    if (!EntryHas(selector, device, bit)) {
        // A single channel named on logical channel 1 rather than on the master.
        if (count == 1 && !(selector & 0x80) && EntryHas(selector, 1, bit))
            device = 1;
        else
            return STATUS_INVALID_PARAMETER;
    }
    *channel = device;
    return STATUS_SUCCESS;
}

NTSTATUS CUac2FeatureUnit::Transfer(bool in, UCHAR request, ULONG selector, ULONG channel, PUCHAR bytes, ULONG length)
{
    PAGED_CODE();
    CRef<IUsbDevice> usb;
    NTSTATUS status = QueryUsbDevice(usb.Out());
    if (!NT_SUCCESS(status))
        return status;
    ULONG received = 0;
    const USHORT value = static_cast<USHORT>((selector & 0xFF) << 8 | (channel & 0xFF));
    status = Request(usb.Get(), in, request, value, bytes, length, &received);
    if (NT_SUCCESS(status) && in && received < length)
        status = STATUS_UNSUCCESSFUL;
    return status;
}

auto CUac2FeatureUnit::ChannelOf(ULONG selector, ULONG index)
{
    return [this, selector, index](bool write, PULONG channel) {
        return DeviceChannel(selector, index, write ? 2 : 1, channel);
    };
}

auto CUac2FeatureUnit::CurOf(ULONG selector)
{
    return [this, selector](bool in, ULONG channel, PUCHAR bytes, ULONG length) {
        return Transfer(in, kUac2Cur, selector, channel, bytes, length);
    };
}

NTSTATUS CUac2FeatureUnit::GetValue(ULONG selector, ULONG index, PUCHAR value)
{
    PAGED_CODE();
    return ReadFeatureValue(ChannelOf(selector, index), CurOf(selector), selector, value);
}

NTSTATUS CUac2FeatureUnit::SetValue(ULONG selector, ULONG index, UCHAR value)
{
    PAGED_CODE();
    return WriteFeatureValue(ChannelOf(selector, index), CurOf(selector), selector, value);
}

NTSTATUS CUac2FeatureUnit::GetValue(ULONG selector, ULONG index, PLONG value)
{
    PAGED_CODE();
    return ReadFeatureValue(ChannelOf(selector, index), CurOf(selector), selector, value);
}

NTSTATUS CUac2FeatureUnit::SetValue(ULONG selector, ULONG index, LONG value)
{
    PAGED_CODE();
    return WriteFeatureValue(ChannelOf(selector, index), CurOf(selector), selector, value);
}

NTSTATUS CUac2FeatureUnit::GetRange(ULONG selector, PLONG maximum, PLONG minimum, PLONG resolution)
{
    PAGED_CODE();
    if (!maximum || !minimum || !resolution || !DescriptorIs(6))
        return STATUS_INVALID_PARAMETER;
    ULONG count = 0;
    NTSTATUS status = GetChannelCount(selector, &count);
    if (!NT_SUCCESS(status))
        return status;
    ULONG channel = 0;
    for (ULONG c = 1; c <= count; ++c) {
        if (EntryHas(selector, c, 3)) {
            channel = c;
            break;
        }
    }
    const ULONG width = FeatureWireLength(selector);
    UCHAR reply[8] = {};
    const ULONG length = RangeLength(1, width);
    status = Transfer(true, kUac2Range, selector, channel, reply, length);
    if (!NT_SUCCESS(status))
        return status;
    if (UacWord(reply) != 1)
        return STATUS_UNSUCCESSFUL;
    const ULONG scale = width == 1 ? 16384 : 256;
    *minimum = SignExtend(reply + 2, width) * static_cast<LONG>(scale);
    *maximum = SignExtend(reply + 2 + width, width) * static_cast<LONG>(scale);
    *resolution = SignExtend(reply + 2 + 2 * width, width) * static_cast<LONG>(scale);
    return STATUS_SUCCESS;
}

void CUac2FeatureUnit::AfterDescriptor()
{
    PAGED_CODE();
    CRef<IUsbDevice> usb;
    if (!NT_SUCCESS(QueryUsbDevice(usb.Out())))
        return;
    UCHAR head[2] = {};
    ULONG received = 0;
    if (!NT_SUCCESS(Request(usb.Get(), true, kUac2Mem, kUac2MemoryLengthValue, head, sizeof(head), &received))
        || received < sizeof(head))
        return;
    const ULONG length = UacWord(head);
    if (length == 0 || !m_memory.AllocateZeroed(NonPagedPoolNx, length, kUac2Tag))
        return;
    if (!NT_SUCCESS(Request(usb.Get(), true, kUac2Mem, 0x0000, m_memory.Get(), length, &received))) {
        m_memory.Reset();
        return;
    }
    // The block's own length field bounds it too; entries lie only in what arrived.
    ULONG usable = received;
    if (usable >= 18 && UacWord(m_memory.Get() + 16) < usable)
        usable = UacWord(m_memory.Get() + 16);
    m_memoryLength = usable;
}

// ---- clock source ----

NTSTATUS CUac2ClockSource::Clock(bool in, UCHAR request, USHORT value, PVOID buffer, ULONG length, PULONG received)
{
    PAGED_CODE();
    CRef<IUsbDevice> usb;
    const NTSTATUS status = QueryUsbDevice(usb.Out());
    if (!NT_SUCCESS(status))
        return status;
    return Request(usb.Get(), in, request, value, buffer, length, received);
}

NTSTATUS CUac2ClockSource::GetRateCount(PULONG count)
{
    PAGED_CODE();
    if (!count)
        return STATUS_INVALID_PARAMETER;
    UCHAR head[14] = {};
    ULONG received = 0;
    const NTSTATUS status = Clock(true, kUac2Range, kUac2SamplingFrequencyValue, head, sizeof(head), &received);
    if (!NT_SUCCESS(status))
        return status;
    if (received < 2)
        return STATUS_UNSUCCESSFUL;
    *count = UacWord(head);
    return STATUS_SUCCESS;
}

NTSTATUS CUac2ClockSource::GetRates(PULONG count, PULONG rates)
{
    PAGED_CODE();
    if (!count || !rates)
        return STATUS_INVALID_PARAMETER;
    ULONG subranges = 0;
    NTSTATUS status = GetRateCount(&subranges);
    if (!NT_SUCCESS(status))
        return status;
    ULONG wanted = *count;
    if (subranges < wanted)
        wanted = subranges;
    if (wanted > MaxSubranges(4))
        wanted = MaxSubranges(4);
    const ULONG length = RangeLength(wanted, 4);
    CPoolBuffer<UCHAR> reply;
    if (!reply.AllocateZeroed(NonPagedPoolNx, length, kUac2Tag))
        return STATUS_INSUFFICIENT_RESOURCES;
    ULONG received = 0;
    status = Clock(true, kUac2Range, kUac2SamplingFrequencyValue, reply.Get(), length, &received);
    if (!NT_SUCCESS(status))
        return status;
    // Only the subranges that arrived whole.
    const ULONG arrived = received >= 2 ? (received - 2) / 12 : 0;
    if (arrived < wanted)
        wanted = arrived;
    for (ULONG i = 0; i < wanted; ++i) {
        const UCHAR* subrange = reply.Get() + 2 + 12 * i;
        const ULONG low = UacDword(subrange), high = UacDword(subrange + 4), step = UacDword(subrange + 8);
        if (low == high && step == 0)
            rates[i] = low;
        else
            status = STATUS_INVALID_PARAMETER;
    }
    *count = wanted;
    return status;
}

NTSTATUS CUac2ClockSource::SetSampleRate(ULONG rate)
{
    PAGED_CODE();
    UCHAR value[4] = {static_cast<UCHAR>(rate), static_cast<UCHAR>(rate >> 8), static_cast<UCHAR>(rate >> 16),
                      static_cast<UCHAR>(rate >> 24)};
    return Clock(false, kUac2Cur, kUac2SamplingFrequencyValue, value, sizeof(value), nullptr);
}

NTSTATUS CUac2ClockSource::GetSampleRate(PULONG rate)
{
    PAGED_CODE();
    if (!rate)
        return STATUS_INVALID_PARAMETER;
    UCHAR value[4] = {};
    ULONG received = 0;
    NTSTATUS status = Clock(true, kUac2Cur, kUac2SamplingFrequencyValue, value, sizeof(value), &received);
    if (NT_SUCCESS(status) && received < sizeof(value))
        status = STATUS_UNSUCCESSFUL;
    if (NT_SUCCESS(status))
        *rate = UacDword(value);
    return status;
}

NTSTATUS CUac2ClockSource::GetClockValid(PUCHAR valid)
{
    PAGED_CODE();
    if (!valid)
        return STATUS_INVALID_PARAMETER;
    UCHAR value = 0;
    ULONG received = 0;
    NTSTATUS status = Clock(true, kUac2Cur, kUac2ClockValidValue, &value, 1, &received);
    if (NT_SUCCESS(status) && received < 1)
        status = STATUS_UNSUCCESSFUL;
    if (NT_SUCCESS(status))
        *valid = value;
    return status;
}
