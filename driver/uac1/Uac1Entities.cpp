// The Audio Class 1.0 entities and their class requests.
#include "driver/uac1/Uac1Entities.h"

#include "driver/audioclass/Answers.h"
#include "driver/core/Settings.h"
#include "driver/host/usb/UsbdLib.h"
#include "driver/uac1/Uac1Tables.h"

namespace {

DspControlFactory g_dspControlFactory = nullptr;

constexpr UCHAR kGetCur = 0x81;
constexpr UCHAR kSetCur = 0x01;
constexpr UCHAR kGetMin = 0x82;
constexpr UCHAR kGetMax = 0x83;
constexpr UCHAR kGetRes = 0x84;
constexpr UCHAR kGetMem = 0x85;
constexpr UCHAR kGetTypeList = 0x86;
constexpr USHORT kJackRecordsValue = 0x02FF;
constexpr USHORT kJackConnectionValue = 0x0200;
constexpr USHORT kOutputTypeValue = 0x0800;
constexpr USHORT kUsbStreaming = 0x0101;

// A new control with the one reference that AdoptAttached takes over, or null.
template <class Control, class... Args>
Control* NewControl(ULONG id, Args... args)
{
    return NewUacControl<Control>(kUac1Tag, id, args...);
}

}  // namespace

void SetDspControlFactory(DspControlFactory factory)
{
    g_dspControlFactory = factory;
}

// ---- tables and wire conversions ----

ULONG ExchangeSurroundChannel(ULONG channel)
{
    switch (channel) {
    case 5:
        return 7;
    case 6:
        return 8;
    case 7:
        return 5;
    case 8:
        return 6;
    default:
        return channel;
    }
}

ULONG InputTerminalPinKind(USHORT type)
{
    return FindTerminalRow(kInputPinKinds, kInputPinKindCount, type)->value;
}

// ---- CUac1Entity ----

NTSTATUS CUac1Entity::ReadJacks(IUsbDevice* usb, PULONG count, CPoolBuffer<JackRecord>& records)
{
    PAGED_CODE();
    *count = 0;
    records.Reset();
    UCHAR head[9] = {};
    ULONG received = 0;
    if (!NT_SUCCESS(Request(usb, true, true, kGetCur, kJackRecordsValue, head, sizeof(head), &received)) || received < 1
        || head[0] == 0)
        return STATUS_SUCCESS;
    const ULONG jacks = head[0];
    const ULONG replyLength = jacks * kDeviceJackSize + 1;
    CPoolBuffer<UCHAR> reply;
    CPoolBuffer<JackRecord> out;
    if (!reply.AllocateZeroed(NonPagedPoolNx, replyLength, kUac1Tag)
        || !out.AllocateZeroed(NonPagedPoolNx, jacks, kUac1Tag))
        return STATUS_INSUFFICIENT_RESOURCES;
    NTSTATUS status = Request(usb, true, true, kGetCur, kJackRecordsValue, reply.Get(), replyLength, &received);
    if (NT_SUCCESS(status)) {
        // Only the records that arrived whole, and no more than the count the device gave first.
        ULONG complete = received > 1 ? (received - 1) / kDeviceJackSize : 0;
        if (complete > jacks)
            complete = jacks;
        for (ULONG j = 0; j < complete; ++j)
            out[j] = MakeDeviceJack(reply.Get() + 1 + kDeviceJackSize * j);
        *count = complete;
    }
    if (!NT_SUCCESS(status) || *count == 0) {
        *count = 0;
        return status;
    }
    records = static_cast<CPoolBuffer<JackRecord>&&>(out);
    return STATUS_SUCCESS;
}

NTSTATUS CUac1Entity::ReportJacks(IUsbDevice* usb, JackRecord* stored, ULONG count, ULONG size, JackRecord* out)
{
    PAGED_CODE();
    UCHAR reply[6] = {};
    ULONG received = 0;
    NTSTATUS status = Request(usb, true, true, kGetCur, kJackConnectionValue, reply, sizeof(reply), &received);
    ULONG mask = 0;
    if (NT_SUCCESS(status) && received >= 5)
        mask = UacDword(reply + 1);
    else if (NT_SUCCESS(status))
        status = STATUS_UNSUCCESSFUL;
    const ULONGLONG bytes = static_cast<ULONGLONG>(count) * kJackRecordSize;
    RtlCopyMemory(out, stored, static_cast<SIZE_T>(bytes <= size ? bytes : size));
    for (ULONG j = 0; j < count; ++j) {
        ULONG connected = 0;
        if (stored[j].ChannelMapping & mask) {
            connected = 1;
        } else if (stored[j].PresenceDetected == 0) {
            connected = 1;
            status = STATUS_SUCCESS;
        }
        stored[j].Connected = connected;
        out[j].Connected = connected;
    }
    return status;
}

// ---- CUac1Terminal ----

NTSTATUS CUac1Terminal::NonDelegatingQueryInterface(REFIID iid, PVOID* object)
{
    if (!object)
        return STATUS_INVALID_PARAMETER;
    if (IsEqualGUID(iid, IID_ITerminalInfo))
        return AnswerQuery(static_cast<ITerminalInfo*>(this), object);
    return CAudioObject::NonDelegatingQueryInterface(iid, object);
}

// ---- CUac1InputTerminal ----

NTSTATUS CUac1InputTerminal::GetJackCount(PULONG count, ULONG)
{
    PAGED_CODE();
    const bool jacked = FindTerminalRow(kJackedInputTypes, kJackedInputTypeCount, TerminalType()) != nullptr;
    return AnswerValue(count, jacked ? m_jackCount : ULONG{0});
}

NTSTATUS CUac1InputTerminal::GetJackDescriptions(ULONG size, JackRecord* records, ULONG)
{
    PAGED_CODE();
    if (!records || size == 0 || TerminalType() == kUsbStreaming || !m_jacks || m_jackCount == 0
        || size < static_cast<ULONGLONG>(m_jackCount) * kJackRecordSize)
        return STATUS_INVALID_PARAMETER;
    CRef<IUsbDevice> usb;
    const NTSTATUS status = QueryUsbDevice(usb.Out());
    if (!NT_SUCCESS(status))
        return status;
    return ReportJacks(usb.Get(), m_jacks.Get(), m_jackCount, size, records);
}

NTSTATUS CUac1InputTerminal::GetPinControlId(ULONG, ULONG, PULONG controlId)
{
    PAGED_CODE();
    IAudioObject* control = SaveControlsOfKind(ControlKindInputTerminal, true);
    if (!control)
        return STATUS_UNSUCCESSFUL;
    if (controlId)
        *controlId = control->GetId();
    return STATUS_SUCCESS;
}

NTSTATUS CUac1InputTerminal::CreateControls(IUacHost* host)
{
    PAGED_CODE();
    m_kind = EntityKindInputTerminal;
    m_id = m_descriptor[3];
    SetSourceIds(0, nullptr);
    const USHORT type = TerminalType();
    if (type != kUsbStreaming) {
        CRef<IUsbDevice> usb;
        NTSTATUS status = QueryUsbDevice(usb.Out());
        if (!NT_SUCCESS(status))
            return status;
        status = ReadJacks(usb.Get(), &m_jackCount, m_jacks);
        if (!NT_SUCCESS(status))
            return status;
    }
    IAudioHal* hal = host->GetAudioHal();
    ULONG id = hal->GetAudioObjectCount();
    auto* control = NewControl<CUacInputTerminalControl>(id);
    if (!control)
        return STATUS_INSUFFICIENT_RESOURCES;
    EndpointRecord record = {};
    hal->GetDeviceInfo(1, InputTerminalEndpointType(type), &record);
    const NTSTATUS attached = control->AttachInputTerminal(static_cast<ITerminalInfo*>(this), &record);
    return AdoptAttached(host, control, attached, &id);
}

// ---- CUac1OutputTerminal ----

NTSTATUS CUac1OutputTerminal::GetPinKind(PULONG kind)
{
    PAGED_CODE();
    return AnswerValue(kind, m_pinKind);
}

NTSTATUS CUac1OutputTerminal::GetPinKindCount(PULONG count)
{
    PAGED_CODE();
    return AnswerValue(count, m_types.Count());
}

NTSTATUS CUac1OutputTerminal::GetPinKinds(PULONG kinds)
{
    PAGED_CODE();
    return m_types.CopyKinds(kinds);
}

NTSTATUS CUac1OutputTerminal::QueryCurrentType(IUsbDevice* usb, PUSHORT terminalType)
{
    PAGED_CODE();
    UCHAR reply[2] = {};
    ULONG received = 0;
    const NTSTATUS status = Request(usb, true, true, kGetCur, kOutputTypeValue, reply, sizeof(reply), &received);
    if (!NT_SUCCESS(status))
        return status;
    if (received < sizeof(reply))
        return STATUS_UNSUCCESSFUL;
    *terminalType = UacWord(reply);
    return STATUS_SUCCESS;
}

void CUac1OutputTerminal::SelectOnDevice(IUsbDevice* usb, USHORT terminalType)
{
    PAGED_CODE();
    UCHAR value[2] = {static_cast<UCHAR>(terminalType), static_cast<UCHAR>(terminalType >> 8)};
    Request(usb, true, false, kGetCur, kOutputTypeValue, value, sizeof(value), nullptr);
}

void CUac1OutputTerminal::PersistCurrentKind()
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

NTSTATUS CUac1OutputTerminal::SetPinKind(ULONG kind)
{
    PAGED_CODE();
    if (kind == m_pinKind)
        return STATUS_SUCCESS;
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

NTSTATUS CUac1OutputTerminal::GetJackCount(PULONG count, ULONG typeIndex)
{
    PAGED_CODE();
    if (!count)
        return STATUS_INVALID_PARAMETER;
    if (TerminalType() == kUsbStreaming) {
        *count = 0;
        return STATUS_SUCCESS;
    }
    if (typeIndex >= m_types.Count())
        return STATUS_INVALID_PARAMETER;
    *count = m_types[typeIndex].JackCount;
    return STATUS_SUCCESS;
}

NTSTATUS CUac1OutputTerminal::GetJackDescriptions(ULONG size, JackRecord* records, ULONG typeIndex)
{
    PAGED_CODE();
    if (!records || size == 0 || typeIndex >= m_types.Count() || TerminalType() == kUsbStreaming
        || !m_types[typeIndex].Jacks || m_types[typeIndex].JackCount == 0
        || size < static_cast<ULONGLONG>(m_types[typeIndex].JackCount) * kJackRecordSize)
        return STATUS_INVALID_PARAMETER;
    CRef<IUsbDevice> usb;
    NTSTATUS status = QueryUsbDevice(usb.Out());
    if (!NT_SUCCESS(status))
        return status;
    JackRecord* stored = m_types[typeIndex].Jacks;
    const ULONG count = m_types[typeIndex].JackCount;
    if (m_types[typeIndex].PinKind == m_pinKind)
        return ReportJacks(usb.Get(), stored, count, size, records);
    // A type that is not driven: the device cannot tell, the setting decides.
    ULONG connect = 0;
    ReadSettingValue(m_device, L"SetJackConnect", &connect);
    RtlCopyMemory(records, stored, count * kJackRecordSize);
    for (ULONG j = 0; j < count; ++j)
        records[j].Connected = connect ? 1 : 0;
    return STATUS_SUCCESS;
}

NTSTATUS CUac1OutputTerminal::ReadTypes(IUsbDevice* usb)
{
    PAGED_CODE();
    UCHAR head[2] = {};
    ULONG received = 0;
    ULONG count = 0;
    CPoolBuffer<UCHAR> list;
    NTSTATUS status = Request(usb, true, true, kGetTypeList, kOutputTypeValue, head, sizeof(head), &received);
    if (NT_SUCCESS(status) && received == sizeof(head) && UacWord(head) >= 2) {
        const ULONG listLength = UacWord(head) * 6u + 2;
        if (listLength <= 0xFFFF) {
            if (!list.AllocateZeroed(NonPagedPoolNx, listLength, kUac1Tag))
                return STATUS_INSUFFICIENT_RESOURCES;
            status = Request(usb, true, true, kGetTypeList, kOutputTypeValue, list.Get(), listLength, &received);
            if (!NT_SUCCESS(status))
                return status;
            // Only the records that arrived, no more than the count announced.
            count = received >= 2 ? (received - 2) / 6 : 0;
            if (count > UacWord(head))
                count = UacWord(head);
            if (count > kMaxOutputTypes)
                count = kMaxOutputTypes;
        }
    }
    const ULONG types = count ? count : 1;
    status = m_types.Allocate(types);
    if (!NT_SUCCESS(status))
        return status;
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
            break;
    }
    return status;
}

NTSTATUS CUac1OutputTerminal::CreateControls(IUacHost* host)
{
    PAGED_CODE();
    m_kind = EntityKindOutputTerminal;
    m_id = m_descriptor[3];
    const ULONG source = m_descriptor[7];
    SetSourceIds(1, &source);
    IAudioHal* hal = host->GetAudioHal();

    ULONG stored = OutputTypeOfTerminal(TerminalType());
    WCHAR name[kValueNameChars];
    TerminalTypeValueName(name, m_id);
    ReadSettingValue(hal, name, &stored);
    ULONG bySelection = 0;
    ReadSettingValue(hal, L"INITOTTYPEBYSEL", &bySelection);

    NTSTATUS status = STATUS_SUCCESS;
    if (TerminalType() == kUsbStreaming) {
        status = m_types.Allocate(1);
        if (!NT_SUCCESS(status))
            return status;
        m_types[0].PinKind = stored;
        m_types[0].TerminalType = kUsbStreaming;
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

    return CreateOutputTerminalControls(host, static_cast<ITerminalInfo*>(this), m_types, kUac1Tag);
}

NTSTATUS CUac1OutputTerminal::GetPinControlId(ULONG, ULONG, PULONG)
{
    PAGED_CODE();
    CRef<IUsbDevice> usb;
    NTSTATUS status = QueryUsbDevice(usb.Out());
    if (!NT_SUCCESS(status))
        return status;
    USHORT type = 0;
    status = QueryCurrentType(usb.Get(), &type);
    if (!NT_SUCCESS(status))
        return status;
    const ULONG kind = OutputTypeOfTerminal(type, false);
    if (kind == m_pinKind)
        return STATUS_SUCCESS;
    m_pinKind = kind;
    PersistCurrentKind();
    SaveControlsOfKind(ControlKindTerminalType, true);
    SaveControlsOfKind(ControlKindOutputTerminal, false);
    return STATUS_SUCCESS;
}

// ---- CUac1MixerUnit ----

NTSTATUS CUac1MixerUnit::CreateControls(IUacHost* host)
{
    PAGED_CODE();
    m_kind = EntityKindMixerUnit;
    m_id = m_descriptor[3];
    const ULONG inputs = m_descriptor[4];
    if (inputs) {
        CPoolBuffer<ULONG> ids;
        if (!ids.Allocate(PagedPool, inputs, kUac1Tag))
            return STATUS_INSUFFICIENT_RESOURCES;
        for (ULONG i = 0; i < inputs; ++i)
            ids[i] = m_descriptor[5 + i];
        SetSourceIds(inputs, ids.Get());
    }
    ULONG id = host->GetAudioHal()->GetAudioObjectCount();
    auto* control = NewControl<CUacSumControl>(id);
    if (!control)
        return STATUS_INSUFFICIENT_RESOURCES;
    const NTSTATUS attached = control->AttachUnit(static_cast<IAudioObject*>(this));
    return AdoptAttached(host, control, attached, &id);
}

// ---- CUac1SelectorUnit ----

NTSTATUS CUac1SelectorUnit::NonDelegatingQueryInterface(REFIID iid, PVOID* object)
{
    if (!object)
        return STATUS_INVALID_PARAMETER;
    if (IsEqualGUID(iid, IID_ISelector))
        return AnswerQuery(static_cast<ISelector*>(this), object);
    return CAudioObject::NonDelegatingQueryInterface(iid, object);
}

NTSTATUS CUac1SelectorUnit::GetSelected(PULONG input)
{
    return GetSelectorInput(kGetCur, 0, input);
}

NTSTATUS CUac1SelectorUnit::Select(ULONG input)
{
    return SetSelectorInput(kSetCur, 0, input);
}

NTSTATUS CUac1SelectorUnit::GetInputCount(PULONG count)
{
    PAGED_CODE();
    if (!DescriptorIs(5))
        return STATUS_INVALID_PARAMETER;
    return AnswerValue(count, ULONG{m_descriptor[4]});
}

NTSTATUS CUac1SelectorUnit::CreateControls(IUacHost* host)
{
    PAGED_CODE();
    m_kind = EntityKindSelectorUnit;
    m_id = m_descriptor[3];
    const ULONG inputs = m_descriptor[4];
    ULONG ids[255];
    for (ULONG i = 0; i < inputs; ++i)
        ids[i] = m_descriptor[5 + i];
    SetSourceIds(inputs, ids);
    IAudioHal* hal = host->GetAudioHal();
    ULONG id = hal->GetAudioObjectCount();
    auto* control = NewControl<CUacSelectorControl>(id);
    if (!control)
        return STATUS_INSUFFICIENT_RESOURCES;
    const NTSTATUS attached = control->AttachSelectorUnit(static_cast<ISelector*>(this), SettingsDevice(hal));
    return AdoptAttached(host, control, attached, &id);
}

// ---- CUac1FeatureUnit ----

NTSTATUS CUac1FeatureUnit::NonDelegatingQueryInterface(REFIID iid, PVOID* object)
{
    if (!object)
        return STATUS_INVALID_PARAMETER;
    if (IsEqualGUID(iid, IID_IFeatureUnitBoolean))
        return AnswerQuery(static_cast<IFeatureUnitBoolean*>(this), object);
    if (IsEqualGUID(iid, IID_IFeatureUnitLevel))
        return AnswerQuery(static_cast<IFeatureUnitLevel*>(this), object);
    return CAudioObject::NonDelegatingQueryInterface(iid, object);
}

ULONG CUac1FeatureUnit::DescriptorEntryCount() const
{
    const ULONG size = m_descriptor[5];
    if (size == 0 || m_descriptorLength < 7)
        return 0;
    return (m_descriptorLength - 7) / size;
}

ULONG CUac1FeatureUnit::DescriptorEntry(ULONG index) const
{
    const ULONG size = m_descriptor[5];
    const UCHAR* entry = m_descriptor.Get() + 6 + index * size;
    return size == 1 ? entry[0] : UacWord(entry);
}

bool CUac1FeatureUnit::MemoryUsable() const
{
    return m_memory && m_memoryLength >= 21 && m_memory[18] == 2;
}

ULONG CUac1FeatureUnit::MemoryEntryCount() const
{
    if (!MemoryUsable())
        return 0;
    ULONG length = UacWord(m_memory.Get() + 16);
    if (length > m_memoryLength)
        length = m_memoryLength;
    return length > 19 ? (length - 19) / 2 : 0;
}

ULONG CUac1FeatureUnit::MemoryEntry(ULONG index) const
{
    return UacWord(m_memory.Get() + 19 + 2 * index);
}

bool CUac1FeatureUnit::EntryCarries(ULONG selector, ULONG index) const
{
    if (selector & 0x80) {
        const ULONG bit = (selector & 0x7F) - 1;
        return index < MemoryEntryCount() && bit < 16 && (MemoryEntry(index) >> bit & 1);
    }
    if (selector == 0 || selector > 16)
        return false;
    return index < DescriptorEntryCount() && (DescriptorEntry(index) >> (selector - 1) & 1);
}

ULONG CUac1FeatureUnit::EntryCount(ULONG selector) const
{
    return (selector & 0x80) ? MemoryEntryCount() : DescriptorEntryCount();
}

BOOLEAN CUac1FeatureUnit::FeatureUnitHasControl(ULONG selector)
{
    PAGED_CODE();
    if ((selector & 0x80) && !MemoryUsable())
        return FALSE;
    const ULONG entries = EntryCount(selector);
    for (ULONG i = 0; i < entries; ++i)
        if (EntryCarries(selector, i))
            return TRUE;
    return FALSE;
}

NTSTATUS CUac1FeatureUnit::GetChannelCount(ULONG selector, PULONG count)
{
    PAGED_CODE();
    if (!count || !DescriptorIs(6))
        return STATUS_INVALID_PARAMETER;
    if (selector & 0x80) {
        if (!m_memory)
            return STATUS_INVALID_PARAMETER;
        if (!MemoryUsable()) {
            *count = 0;
            return STATUS_UNSUCCESSFUL;
        }
    }
    const ULONG entries = EntryCount(selector);
    ULONG logical = 0;
    for (ULONG i = 1; i < entries; ++i)
        if (EntryCarries(selector, i))
            ++logical;
    if (logical) {
        *count = logical;
        return STATUS_SUCCESS;
    }
    if (EntryCarries(selector, 0)) {
        *count = 1;
        return STATUS_SUCCESS;
    }
    *count = 0;
    return STATUS_UNSUCCESSFUL;
}

NTSTATUS CUac1FeatureUnit::DeviceChannel(ULONG selector, ULONG index, PULONG channel)
{
    PAGED_CODE();
    ULONG device = 0;
    NTSTATUS status = ListedChannel(selector, index, &device);
    ULONG count = 0;
    // One carrying channel that is not where the count puts it: channel 1 is tried.
    if (status == STATUS_INVALID_PARAMETER && index == 0 && NT_SUCCESS(GetChannelCount(selector, &count)) && count == 1
        && EntryCarries(selector, 1)) {
        device = 1;
        status = STATUS_SUCCESS;
    }
    if (NT_SUCCESS(status))
        *channel = ExchangeSurroundChannel(device);
    return status;
}

NTSTATUS CUac1FeatureUnit::ListedChannel(ULONG selector, ULONG index, PULONG channel)
{
    PAGED_CODE();
    ULONG count = 0;
    const NTSTATUS status = GetChannelCount(selector, &count);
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

NTSTATUS CUac1FeatureUnit::GetMasterByte(ULONG selector, ULONG channel, PUCHAR value)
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

NTSTATUS CUac1FeatureUnit::SetMasterByte(ULONG selector, ULONG channel, UCHAR value)
{
    PAGED_CODE();
    if (channel != 0)
        return STATUS_INVALID_PARAMETER;
    return Transfer(false, kSetCur, selector, 0, &value, 1);
}

NTSTATUS CUac1FeatureUnit::Transfer(bool in, UCHAR request, ULONG selector, ULONG channel, PUCHAR bytes, ULONG length)
{
    PAGED_CODE();
    CRef<IUsbDevice> usb;
    NTSTATUS status = QueryUsbDevice(usb.Out());
    if (!NT_SUCCESS(status))
        return status;
    ULONG received = 0;
    const USHORT value = static_cast<USHORT>((selector & 0xFF) << 8 | (channel & 0xFF));
    status = Request(usb.Get(), (selector & 0x80) != 0, in, request, value, bytes, length, &received);
    if (NT_SUCCESS(status) && in && received < length)
        status = STATUS_UNSUCCESSFUL;
    return status;
}

auto CUac1FeatureUnit::ChannelOf(ULONG selector, ULONG index)
{
    // Every channel that carries the selector can be read and written.
    return [this, selector, index](bool, PULONG channel) { return DeviceChannel(selector, index, channel); };
}

auto CUac1FeatureUnit::CurOf(ULONG selector)
{
    return [this, selector](bool in, ULONG channel, PUCHAR bytes, ULONG length) {
        return Transfer(in, in ? kGetCur : kSetCur, selector, channel, bytes, length);
    };
}

NTSTATUS CUac1FeatureUnit::GetValue(ULONG selector, ULONG index, PUCHAR value)
{
    PAGED_CODE();
    return ReadFeatureValue(ChannelOf(selector, index), CurOf(selector), selector, value);
}

NTSTATUS CUac1FeatureUnit::SetValue(ULONG selector, ULONG index, UCHAR value)
{
    PAGED_CODE();
    return WriteFeatureValue(ChannelOf(selector, index), CurOf(selector), selector, value);
}

NTSTATUS CUac1FeatureUnit::GetValue(ULONG selector, ULONG index, PLONG value)
{
    PAGED_CODE();
    return ReadFeatureValue(ChannelOf(selector, index), CurOf(selector), selector, value);
}

NTSTATUS CUac1FeatureUnit::SetValue(ULONG selector, ULONG index, LONG value)
{
    PAGED_CODE();
    return WriteFeatureValue(ChannelOf(selector, index), CurOf(selector), selector, value);
}

NTSTATUS CUac1FeatureUnit::GetRange(ULONG selector, PLONG maximum, PLONG minimum, PLONG resolution)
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
    *maximum = FeatureWireToLevel(selector, bytes[0]);
    *minimum = FeatureWireToLevel(selector, bytes[1]);
    *resolution = FeatureWireToLevel(selector, bytes[2]);
    return STATUS_SUCCESS;
}

void CUac1FeatureUnit::AfterDescriptor()
{
    PAGED_CODE();
    CRef<IUsbDevice> usb;
    if (!NT_SUCCESS(QueryUsbDevice(usb.Out())))
        return;
    UCHAR head[2] = {};
    ULONG received = 0;
    if (!NT_SUCCESS(Request(usb.Get(), false, true, kGetMem, 0x0010, head, sizeof(head), &received))
        || received < sizeof(head))
        return;
    const ULONG length = UacWord(head);
    if (length == 0)
        return;
    if (!m_memory.AllocateZeroed(NonPagedPoolNx, length, kUac1Tag))
        return;
    if (!NT_SUCCESS(Request(usb.Get(), false, true, kGetMem, 0x0000, m_memory.Get(), length, &received))) {
        m_memory.Reset();
        return;
    }
    m_memoryLength = received;
}

NTSTATUS CUac1FeatureUnit::CreateControls(IUacHost* host)
{
    PAGED_CODE();
    m_kind = EntityKindFeatureUnit;
    m_id = m_descriptor[3];
    const ULONG source = m_descriptor[4];
    SetSourceIds(1, &source);
    if (!FeatureUnitHasControl(1))
        return STATUS_INSUFFICIENT_RESOURCES;

    IAudioHal* hal = host->GetAudioHal();
    ULONG id = hal->GetAudioObjectCount();
    static const ULONG kSelectors[] = {1, 2, 3, 4, 5, 7, 10, 0x8B, 0x8C};
    for (ULONG selector : kSelectors) {
        if (!FeatureUnitHasControl(selector))
            continue;
        IAudioObject* made = nullptr;
        NTSTATUS status = CreateSelectorControl(selector, id, hal, &made);
        if (!made && status == STATUS_INSUFFICIENT_RESOURCES) {
            if (selector == 1)
                return status;
            continue;
        }
        status = AdoptAttached(host, made, status, &id);
        if (!NT_SUCCESS(status))
            return status;
    }
    return STATUS_SUCCESS;
}

NTSTATUS CUac1FeatureUnit::CreateSelectorControl(ULONG selector, ULONG id, IAudioHal* hal, IAudioObject** made)
{
    PAGED_CODE();
    *made = nullptr;
    PDEVICE_OBJECT settings = SettingsDevice(hal);
    IUnknown* unit = static_cast<IFeatureUnitBoolean*>(this);
    const ULONG tag = ControlTag();
    if (selector == 1 || selector == 7 || selector == 10) {
        CUacBooleanControl* control = nullptr;
        if (selector == 1)
            control = NewUacControl<CUacMuteControl>(tag, id);
        else if (selector == 7)
            control = NewUacControl<CUacAgcControl>(tag, id);
        else
            control = NewUacControl<CUacLoudnessControl>(tag, id);
        if (!control)
            return STATUS_INSUFFICIENT_RESOURCES;
        *made = control;
        return control->AttachFeatureUnit(unit, selector, settings);
    }
    if (selector <= 5) {
        CUacLevelControl* control = nullptr;
        if (selector == 2)
            control = NewUacControl<CUacVolumeControl>(tag, id);
        else if (selector == 3)
            control = NewUacControl<CUacBassControl>(tag, id);
        else if (selector == 4)
            control = NewUacControl<CUacMidControl>(tag, id);
        else
            control = NewUacControl<CUacTrebleControl>(tag, id);
        if (!control)
            return STATUS_INSUFFICIENT_RESOURCES;
        *made = control;
        return control->AttachFeatureUnit(unit, selector, settings);
    }
    if (!g_dspControlFactory)
        return STATUS_INSUFFICIENT_RESOURCES;
    return g_dspControlFactory(unit, selector, id, hal, made);
}
