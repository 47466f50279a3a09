// Filters and pins of the port-class subdevices: property and event requests served from the miniport's
// description and automation tables, the Pin, Topology, Connection and Audio items the port answers itself,
// and the wave-cyclic pin that moves the client's stream buffers through the stream's DMA channel.
#include "driver/host/ks/KsPort.h"

#include "driver/host/Irql.h"
#include "driver/host/Registry.h"
#include "driver/host/Rtl.h"
#include "driver/host/ks/KsTables.h"

#include <atomic>
#include <cstring>
#include <map>
#include <mutex>
#include <vector>

namespace host::ks {
namespace {

const ULONG kObjectMagic = 0x4F53534B;  // "KSSO"
const ULONG kEntryTag = 'EsKP';
const ULONG kFormatTag = 'FsKP';
const ULONG kPinTag = 'PsKP';
const ULONG kFilterTag = 'fsKP';

std::atomic<ULONG> g_msPerTransfer{5};
std::atomic<ULONG> g_transfersQueued{3};

// What a request carries, as METHOD_NEITHER passes it: the caller's input record and its output buffer.
struct Request
{
    PVOID input;
    ULONG inputSize;
    PVOID output;
    ULONG outputSize;
};

Request RequestOf(PIRP irp)
{
    PIO_STACK_LOCATION stack = IoGetCurrentIrpStackLocation(irp);
    return Request{stack->Parameters.DeviceIoControl.Type3InputBuffer,
                   stack->Parameters.DeviceIoControl.InputBufferLength, irp->UserBuffer,
                   stack->Parameters.DeviceIoControl.OutputBufferLength};
}

NTSTATUS Complete(PIRP irp, NTSTATUS status, ULONG_PTR information)
{
    irp->IoStatus.Status = status;
    irp->IoStatus.Information = information;
    IoCompleteRequest(irp, IO_NO_INCREMENT);
    return status;
}

// A fixed-size answer with the usual size negotiation: an empty buffer asks for the size.
NTSTATUS Answer(const void* data, ULONG size, const Request& request, ULONG_PTR* information)
{
    *information = size;
    if (request.outputSize == 0)
        return STATUS_BUFFER_OVERFLOW;
    if (request.outputSize < size || !request.output)
        return STATUS_BUFFER_TOO_SMALL;
    std::memcpy(request.output, data, size);
    return STATUS_SUCCESS;
}

template <class T>
NTSTATUS AnswerValue(const T& value, const Request& request, ULONG_PTR* information)
{
    return Answer(&value, sizeof(T), request, information);
}

// A KSMULTIPLE_ITEM followed by count records of itemSize bytes each, each record padded to 8 bytes when pad.
NTSTATUS AnswerList(const void* items, ULONG count, ULONG itemSize, ULONG stride, const Request& request,
                    ULONG_PTR* information)
{
    std::vector<UCHAR> list(sizeof(KSMULTIPLE_ITEM) + static_cast<size_t>(count) * stride);
    KSMULTIPLE_ITEM header = {static_cast<ULONG>(list.size()), count};
    std::memcpy(list.data(), &header, sizeof(header));
    for (ULONG i = 0; i < count; ++i)
        std::memcpy(list.data() + sizeof(header) + static_cast<size_t>(i) * stride,
                    static_cast<const UCHAR*>(items) + static_cast<size_t>(i) * itemSize, itemSize);
    return Answer(list.data(), static_cast<ULONG>(list.size()), request, information);
}

ULONG AlignUp8(ULONG size)
{
    return (size + 7) & ~7u;
}

// A basic-support request on a set the port answers itself: the access flags alone (a ULONG buffer) or the
// description with the value's type; an empty buffer asks for the description's size.
NTSTATUS AnswerBasicSupport(const KsPortItem* items, size_t count, ULONG id, const Request& request,
                            ULONG_PTR* information)
{
    const KsPortItem* item = nullptr;
    for (size_t i = 0; i < count && !item; ++i)
        if (items[i].id == id)
            item = &items[i];
    if (!item)
        return STATUS_NOT_FOUND;
    KSPROPERTY_DESCRIPTION description = {};
    description.AccessFlags = KSPROPERTY_TYPE_GET | KSPROPERTY_TYPE_BASICSUPPORT;
    if (request.outputSize == sizeof(ULONG) && request.output) {
        std::memcpy(request.output, &description.AccessFlags, sizeof(ULONG));
        *information = sizeof(ULONG);
        return STATUS_SUCCESS;
    }
    description.DescriptionSize = sizeof(description);
    description.PropTypeSet.Set = KSPROPTYPESETID_General;
    description.PropTypeSet.Id = item->valueType;
    return AnswerValue(description, request, information);
}

// The text of a name GUID: the system's media category entry for it (MediaCategories\{GUID}, value "Name",
// where a device's own names are installed), else the name every system carries for it.
bool NameText(const GUID& guid, std::u16string* text)
{
    host::RegistryValue value;
    const std::u16string key = u"\\Registry\\Machine\\SYSTEM\\CurrentControlSet\\Control\\MediaCategories\\"
        + host::Upcase(host::GuidText(guid));
    if (host::ReadRegistryValue(key, u"Name", &value) && value.type == REG_SZ) {
        text->clear();
        for (size_t at = 0; at + 1 < value.data.size(); at += 2) {
            char16_t c = static_cast<char16_t>(value.data[at] | value.data[at + 1] << 8);
            if (c == 0)
                break;
            *text += c;
        }
        return true;
    }
    for (size_t i = 0; i < kSystemNameCount; ++i)
        if (IsEqualGUID(kSystemNames[i].guid, guid)) {
            *text = kSystemNames[i].name;
            return true;
        }
    return false;
}

NTSTATUS AnswerName(const GUID* guid, const Request& request, ULONG_PTR* information)
{
    std::u16string text;
    if (!guid || !NameText(*guid, &text))
        return STATUS_NOT_FOUND;
    return Answer(text.c_str(), static_cast<ULONG>((text.size() + 1) * sizeof(char16_t)), request, information);
}

// The port's own intersection when the miniport declines (STATUS_NOT_IMPLEMENTED): the pin's range and the
// client's meet when major format, sub-format and specifier agree (a wildcard agrees with anything); a wave
// format range gives the largest format both hold as a KSDATAFORMAT with a WAVEFORMATEX, any other range its
// KSDATAFORMAT.
NTSTATUS DefaultIntersection(const KSDATARANGE* client, const KSDATARANGE* own, const Request& request,
                             ULONG_PTR* information)
{
    auto agree = [](const GUID& a, const GUID& b) {
        return IsEqualGUID(a, b) || IsEqualGUID(a, GUID{}) || IsEqualGUID(b, GUID{});
    };
    if (!agree(client->MajorFormat, own->MajorFormat) || !agree(client->SubFormat, own->SubFormat)
        || !agree(client->Specifier, own->Specifier))
        return STATUS_NO_MATCH;
    KSDATAFORMAT header = *own;
    if (IsEqualGUID(header.SubFormat, GUID{}))
        header.SubFormat = client->SubFormat;
    if (IsEqualGUID(header.Specifier, GUID{}))
        header.Specifier = client->Specifier;
    header.FormatSize = sizeof(KSDATAFORMAT);
    header.Flags = 0;
    if (!IsEqualGUID(header.Specifier, KSDATAFORMAT_SPECIFIER_WAVEFORMATEX))
        return AnswerValue(header, request, information);
    if (client->FormatSize < sizeof(KSDATARANGE_AUDIO) || own->FormatSize < sizeof(KSDATARANGE_AUDIO))
        return STATUS_NO_MATCH;
    const auto* a = reinterpret_cast<const KSDATARANGE_AUDIO*>(client);
    const auto* b = reinterpret_cast<const KSDATARANGE_AUDIO*>(own);
    if (a->MinimumSampleFrequency > b->MaximumSampleFrequency || a->MaximumSampleFrequency < b->MinimumSampleFrequency
        || a->MinimumBitsPerSample > b->MaximumBitsPerSample || a->MaximumBitsPerSample < b->MinimumBitsPerSample
        || a->MaximumChannels == 0 || b->MaximumChannels == 0)
        return STATUS_NO_MATCH;
    WAVEFORMATEX wave = {};
    wave.wFormatTag = static_cast<WORD>(header.SubFormat.Data1);
    wave.nChannels =
        static_cast<WORD>(a->MaximumChannels < b->MaximumChannels ? a->MaximumChannels : b->MaximumChannels);
    wave.nSamplesPerSec =
        a->MaximumSampleFrequency < b->MaximumSampleFrequency ? a->MaximumSampleFrequency : b->MaximumSampleFrequency;
    wave.wBitsPerSample = static_cast<WORD>(
        a->MaximumBitsPerSample < b->MaximumBitsPerSample ? a->MaximumBitsPerSample : b->MaximumBitsPerSample);
    wave.nBlockAlign = static_cast<WORD>(wave.nChannels * ((wave.wBitsPerSample + 7) / 8));
    wave.nAvgBytesPerSec = wave.nBlockAlign * wave.nSamplesPerSec;
    header.FormatSize = sizeof(KSDATAFORMAT) + sizeof(WAVEFORMATEX);
    header.SampleSize = wave.nBlockAlign;
    UCHAR format[sizeof(KSDATAFORMAT) + sizeof(WAVEFORMATEX)];
    std::memcpy(format, &header, sizeof(header));
    std::memcpy(format + sizeof(header), &wave, sizeof(wave));
    return Answer(format, sizeof(format), request, information);
}

class CObject
{
public:
    explicit CObject(PPORT port) : m_port(port) { m_port->AddRef(); }
    virtual ~CObject() { m_port->Release(); }
    static void* operator new(size_t size, POOL_TYPE type, ULONG tag) noexcept
    {
        return ExAllocatePoolWithTag(type, size, tag);
    }
    static void operator delete(void* memory) { ExFreePool(memory); }
    static void operator delete(void* memory, POOL_TYPE, ULONG) { ExFreePool(memory); }
    CObject(const CObject&) = delete;
    CObject& operator=(const CObject&) = delete;

    void Reference() { ++m_references; }
    void Dereference()
    {
        if (--m_references == 0)
            delete this;
    }

    virtual NTSTATUS DeviceControl(PIRP irp) = 0;
    virtual void Close();

    const ULONG m_magic = kObjectMagic;
    PPORT m_port;

protected:
    // An enabled event: the client's KSEVENTDATA identifies it for the disable.
    struct Enabled
    {
        PKSEVENTDATA data;
        PKSEVENT_ENTRY entry;
        const PCEVENT_ITEM* item;
    };

    NTSTATUS EnableEvent(PIRP irp, ULONG pin, PUNKNOWN minorTarget);
    NTSTATUS DisableEvent(PIRP irp, PUNKNOWN minorTarget);
    void Disable(const Enabled& enabled, PUNKNOWN minorTarget, PIRP irp);
    // A property of the miniport's tables: a node's (KSPROPERTY_TYPE_TOPOLOGY, KSNODEPROPERTY) or else the
    // filter's (pin = -1) or the pin's.
    NTSTATUS MiniportProperty(PIRP irp, const Request& request, ULONG pin, PUNKNOWN minorTarget);

    std::mutex m_eventLock;
    std::vector<Enabled> m_enabled;

private:
    std::atomic<LONG> m_references{1};
};

void CObject::Close()
{
    std::vector<Enabled> left;
    {
        std::lock_guard<std::mutex> hold(m_eventLock);
        left.swap(m_enabled);
    }
    for (const Enabled& enabled : left)
        Disable(enabled, nullptr, nullptr);
    Dereference();
}

NTSTATUS CObject::MiniportProperty(PIRP irp, const Request& request, ULONG pin, PUNKNOWN minorTarget)
{
    auto* property = static_cast<PKSPROPERTY>(request.input);
    ULONG node = PCFILTER_NODE;
    ULONG recordSize = sizeof(KSPROPERTY);
    if (property->Flags & KSPROPERTY_TYPE_TOPOLOGY) {
        if (request.inputSize < sizeof(KSNODEPROPERTY))
            return Complete(irp, STATUS_INVALID_PARAMETER, 0);
        node = static_cast<PKSNODEPROPERTY>(request.input)->NodeId;
        recordSize = sizeof(KSNODEPROPERTY);
        pin = ULONG(-1);
    }
    ULONG valueSize = request.outputSize;
    NTSTATUS status = host::SendPortProperty(
        m_port, node, pin, property->Set, property->Id, property->Flags & ~KSPROPERTY_TYPE_TOPOLOGY,
        static_cast<PUCHAR>(request.input) + recordSize, request.inputSize - recordSize, request.output, &valueSize,
        minorTarget, irp);
    return Complete(irp, status, valueSize);
}

NTSTATUS CObject::EnableEvent(PIRP irp, ULONG pin, PUNKNOWN minorTarget)
{
    Request request = RequestOf(irp);
    if (!request.input || request.inputSize < sizeof(KSEVENT) || !request.output
        || request.outputSize < sizeof(KSEVENTDATA))
        return Complete(irp, STATUS_INVALID_PARAMETER, 0);
    auto* event = static_cast<PKSEVENT>(request.input);
    auto* data = static_cast<PKSEVENTDATA>(request.output);
    ULONG node = PCFILTER_NODE;
    if (event->Flags & KSEVENT_TYPE_TOPOLOGY) {
        if (request.inputSize < sizeof(KSE_NODE))
            return Complete(irp, STATUS_INVALID_PARAMETER, 0);
        node = static_cast<PKSE_NODE>(request.input)->NodeId;
        pin = ULONG(-1);
    }
    if (!(event->Flags & KSEVENT_TYPE_ENABLE) || data->NotificationType != KSEVENTF_EVENT_HANDLE)
        return Complete(irp, STATUS_INVALID_PARAMETER, 0);
    const PCEVENT_ITEM* item = host::FindPortEventItem(m_port, node, pin, event->Set, event->Id);
    if (!item || !(item->Flags & PCEVENT_ITEM_FLAG_ENABLE))
        return Complete(irp, STATUS_NOT_FOUND, 0);
    PVOID signalled = nullptr;
    NTSTATUS status =
        ObReferenceObjectByHandle(data->EventHandle.Event, 0, *ExEventObjectType, KernelMode, &signalled, nullptr);
    if (!NT_SUCCESS(status))
        return Complete(irp, status, 0);
    auto* entry = static_cast<PKSEVENT_ENTRY>(ExAllocatePoolWithTag(NonPagedPoolNx, sizeof(KSEVENT_ENTRY), kEntryTag));
    if (!entry) {
        ObDereferenceObject(signalled);
        return Complete(irp, STATUS_INSUFFICIENT_RESOURCES, 0);
    }
    std::memset(entry, 0, sizeof(*entry));
    entry->Set = event->Set;
    entry->Id = event->Id;
    entry->NodeId = node;
    entry->Event = static_cast<PKEVENT>(signalled);
    if (item->Handler) {
        PCEVENT_REQUEST add = {host::PortMiniport(m_port), minorTarget, node, item, entry, PCEVENT_VERB_ADD, irp};
        status = item->Handler(&add);
    } else {
        IPortEvents* events = nullptr;
        status = m_port->QueryInterface(IID_IPortEvents, reinterpret_cast<PVOID*>(&events));
        if (NT_SUCCESS(status)) {
            events->AddEventToEventList(entry);
            events->Release();
        }
    }
    if (!NT_SUCCESS(status)) {
        host::RemovePortEvent(m_port, entry);
        ObDereferenceObject(signalled);
        ExFreePoolWithTag(entry, kEntryTag);
        return Complete(irp, status, 0);
    }
    {
        std::lock_guard<std::mutex> hold(m_eventLock);
        m_enabled.push_back(Enabled{data, entry, item});
    }
    return Complete(irp, STATUS_SUCCESS, 0);
}

void CObject::Disable(const Enabled& enabled, PUNKNOWN minorTarget, PIRP irp)
{
    host::RemovePortEvent(m_port, enabled.entry);
    if (enabled.item->Handler) {
        PCEVENT_REQUEST remove = {
            host::PortMiniport(m_port), minorTarget, enabled.entry->NodeId, enabled.item, enabled.entry,
            PCEVENT_VERB_REMOVE,        irp};
        enabled.item->Handler(&remove);
    }
    ObDereferenceObject(enabled.entry->Event);
    ExFreePoolWithTag(enabled.entry, kEntryTag);
}

NTSTATUS CObject::DisableEvent(PIRP irp, PUNKNOWN minorTarget)
{
    Request request = RequestOf(irp);
    if (!request.input || request.inputSize < sizeof(KSEVENTDATA))
        return Complete(irp, STATUS_INVALID_PARAMETER, 0);
    Enabled found = {};
    {
        std::lock_guard<std::mutex> hold(m_eventLock);
        for (auto it = m_enabled.begin(); it != m_enabled.end(); ++it)
            if (it->data == request.input) {
                found = *it;
                m_enabled.erase(it);
                break;
            }
    }
    if (!found.entry)
        return Complete(irp, STATUS_UNSUCCESSFUL, 0);
    Disable(found, minorTarget, irp);
    return Complete(irp, STATUS_SUCCESS, 0);
}

// ---- filter

class CFilter : public CObject
{
public:
    CFilter(PDEVICE_OBJECT device, PPORT port) : CObject(port), m_device(device) {}

    NTSTATUS DeviceControl(PIRP irp) override;
    const PCFILTER_DESCRIPTOR* Description() const { return host::PortFilterDescription(m_port); }
    const PCPIN_DESCRIPTOR* Pin(ULONG pin) const { return PcPinDescriptor(Description(), pin); }
    // Counts an instance of the pin when the pin allows one more.
    bool TakeInstance(ULONG pin)
    {
        const PCPIN_DESCRIPTOR* descriptor = Pin(pin);
        std::lock_guard<std::mutex> hold(m_instanceLock);
        if (!descriptor || m_instances[pin] >= descriptor->MaxFilterInstanceCount)
            return false;
        ++m_instances[pin];
        return true;
    }
    void ReturnInstance(ULONG pin)
    {
        std::lock_guard<std::mutex> hold(m_instanceLock);
        --m_instances[pin];
    }

private:
    NTSTATUS PinProperty(PIRP irp, const Request& request);
    NTSTATUS TopologyProperty(PIRP irp, const Request& request);
    NTSTATUS Intersect(PIRP irp, const Request& request, ULONG pin);

    PDEVICE_OBJECT m_device;
    std::mutex m_instanceLock;
    std::map<ULONG, ULONG> m_instances;
};

NTSTATUS CFilter::DeviceControl(PIRP irp)
{
    Request request = RequestOf(irp);
    switch (IoGetCurrentIrpStackLocation(irp)->Parameters.DeviceIoControl.IoControlCode) {
    case IOCTL_KS_PROPERTY: {
        if (!request.input || request.inputSize < sizeof(KSPROPERTY))
            return Complete(irp, STATUS_INVALID_PARAMETER, 0);
        if (!Description())
            return Complete(irp, STATUS_INVALID_DEVICE_STATE, 0);
        auto* property = static_cast<PKSPROPERTY>(request.input);
        if (IsEqualGUID(property->Set, KSPROPSETID_Pin))
            return PinProperty(irp, request);
        if (IsEqualGUID(property->Set, KSPROPSETID_Topology))
            return TopologyProperty(irp, request);
        return MiniportProperty(irp, request, ULONG(-1), nullptr);
    }
    case IOCTL_KS_ENABLE_EVENT:
        return EnableEvent(irp, ULONG(-1), nullptr);
    case IOCTL_KS_DISABLE_EVENT:
        return DisableEvent(irp, nullptr);
    default:
        return Complete(irp, STATUS_INVALID_DEVICE_REQUEST, 0);
    }
}

NTSTATUS CFilter::PinProperty(PIRP irp, const Request& request)
{
    auto* property = static_cast<PKSPROPERTY>(request.input);
    const PCFILTER_DESCRIPTOR* description = Description();
    ULONG_PTR information = 0;
    NTSTATUS status;
    if (property->Flags & KSPROPERTY_TYPE_BASICSUPPORT) {
        status = AnswerBasicSupport(kPinSetItems, kPinSetItemCount, property->Id, request, &information);
        return Complete(irp, status, information);
    }
    if (!(property->Flags & KSPROPERTY_TYPE_GET))
        return Complete(irp, STATUS_NOT_FOUND, 0);
    if (property->Id == KSPROPERTY_PIN_CTYPES)
        return Complete(irp, AnswerValue(description->PinCount, request, &information), information);
    if (request.inputSize < sizeof(KSP_PIN))
        return Complete(irp, STATUS_INVALID_PARAMETER, 0);
    ULONG pinId = static_cast<PKSP_PIN>(request.input)->PinId;
    const PCPIN_DESCRIPTOR* pin = Pin(pinId);
    if (!pin)
        return Complete(irp, STATUS_INVALID_PARAMETER, 0);
    const KSPIN_DESCRIPTOR& ks = pin->KsPinDescriptor;
    switch (property->Id) {
    case KSPROPERTY_PIN_CINSTANCES:
    case KSPROPERTY_PIN_GLOBALCINSTANCES: {
        KSPIN_CINSTANCES instances;
        instances.PossibleCount =
            property->Id == KSPROPERTY_PIN_CINSTANCES ? pin->MaxFilterInstanceCount : pin->MaxGlobalInstanceCount;
        {
            std::lock_guard<std::mutex> hold(m_instanceLock);
            instances.CurrentCount = m_instances[pinId];
        }
        status = AnswerValue(instances, request, &information);
        break;
    }
    case KSPROPERTY_PIN_NECESSARYINSTANCES:
        status = AnswerValue(pin->MinFilterInstanceCount, request, &information);
        break;
    case KSPROPERTY_PIN_DATAFLOW:
        status = AnswerValue(static_cast<ULONG>(ks.DataFlow), request, &information);
        break;
    case KSPROPERTY_PIN_COMMUNICATION:
        status = AnswerValue(static_cast<ULONG>(ks.Communication), request, &information);
        break;
    case KSPROPERTY_PIN_CATEGORY:
        status = ks.Category ? AnswerValue(*ks.Category, request, &information) : STATUS_NOT_FOUND;
        break;
    case KSPROPERTY_PIN_INTERFACES:
        status = AnswerList(ks.Interfaces, ks.Interfaces ? ks.InterfacesCount : 0, sizeof(KSPIN_INTERFACE),
                            sizeof(KSPIN_INTERFACE), request, &information);
        break;
    case KSPROPERTY_PIN_MEDIUMS:
        status = AnswerList(ks.Mediums, ks.Mediums ? ks.MediumsCount : 0, sizeof(KSPIN_MEDIUM), sizeof(KSPIN_MEDIUM),
                            request, &information);
        break;
    case KSPROPERTY_PIN_DATARANGES: {
        // Each range as long as its FormatSize says, padded to 8 bytes.
        std::vector<UCHAR> list(sizeof(KSMULTIPLE_ITEM));
        for (ULONG i = 0; i < ks.DataRangesCount; ++i) {
            const KSDATARANGE* range = ks.DataRanges[i];
            size_t at = list.size();
            list.resize(at + AlignUp8(range->FormatSize));
            std::memcpy(list.data() + at, range, range->FormatSize);
        }
        KSMULTIPLE_ITEM header = {static_cast<ULONG>(list.size()), ks.DataRangesCount};
        std::memcpy(list.data(), &header, sizeof(header));
        status = Answer(list.data(), static_cast<ULONG>(list.size()), request, &information);
        break;
    }
    case KSPROPERTY_PIN_DATAINTERSECTION:
        return Intersect(irp, request, pinId);
    case KSPROPERTY_PIN_NAME:
        // The pin's name GUID, else its category's.
        status = AnswerName(ks.Name ? ks.Name : ks.Category, request, &information);
        break;
    case KSPROPERTY_PIN_PHYSICALCONNECTION: {
        // KSPIN_PHYSICALCONNECTION: size, the other end's pin, the other subdevice's name (terminated).
        std::u16string name;
        ULONG otherPin = 0;
        if (!host::PortClassPhysicalConnection(m_device, m_port, pinId, &name, &otherPin)) {
            status = STATUS_NOT_FOUND;
            break;
        }
        std::vector<UCHAR> record(2 * sizeof(ULONG) + (name.size() + 1) * 2);
        ULONG fields[2] = {static_cast<ULONG>(record.size()), otherPin};
        std::memcpy(record.data(), fields, sizeof(fields));
        std::memcpy(record.data() + sizeof(fields), name.c_str(), (name.size() + 1) * 2);
        status = Answer(record.data(), static_cast<ULONG>(record.size()), request, &information);
        break;
    }
    default:
        status = STATUS_NOT_FOUND;
        break;
    }
    return Complete(irp, status, information);
}

// The client's ranges (a KSMULTIPLE_ITEM after the KSP_PIN), each against each of the pin's ranges of the same
// major format through the miniport; the first format the miniport makes is the answer.
NTSTATUS CFilter::Intersect(PIRP irp, const Request& request, ULONG pinId)
{
    if (request.inputSize < sizeof(KSP_PIN) + sizeof(KSMULTIPLE_ITEM))
        return Complete(irp, STATUS_INVALID_PARAMETER, 0);
    auto* items = reinterpret_cast<PUCHAR>(static_cast<PKSP_PIN>(request.input) + 1);
    KSMULTIPLE_ITEM header;
    std::memcpy(&header, items, sizeof(header));
    ULONG available = request.inputSize - sizeof(KSP_PIN);
    if (header.Size < sizeof(KSMULTIPLE_ITEM) || header.Size > available)
        return Complete(irp, STATUS_INVALID_PARAMETER, 0);
    PMINIPORT miniport = host::PortMiniport(m_port);
    if (!miniport)
        return Complete(irp, STATUS_INVALID_DEVICE_STATE, 0);
    const KSPIN_DESCRIPTOR& ks = Pin(pinId)->KsPinDescriptor;
    ULONG offset = sizeof(KSMULTIPLE_ITEM);
    for (ULONG i = 0; i < header.Count; ++i) {
        if (header.Size - offset < sizeof(KSDATARANGE))
            return Complete(irp, STATUS_INVALID_PARAMETER, 0);
        auto* client = reinterpret_cast<PKSDATARANGE>(items + offset);
        if (client->FormatSize < sizeof(KSDATARANGE) || client->FormatSize > header.Size - offset)
            return Complete(irp, STATUS_INVALID_PARAMETER, 0);
        for (ULONG r = 0; r < ks.DataRangesCount; ++r) {
            PKSDATARANGE own = ks.DataRanges[r];
            if (!IsEqualGUID(own->MajorFormat, client->MajorFormat))
                continue;
            ULONG resultSize = 0;
            NTSTATUS status =
                miniport->DataRangeIntersection(pinId, client, own, request.outputSize, request.output, &resultSize);
            ULONG_PTR information = resultSize;
            if (status == STATUS_NOT_IMPLEMENTED)
                status = DefaultIntersection(client, own, request, &information);
            if (status == STATUS_SUCCESS || status == STATUS_BUFFER_OVERFLOW || status == STATUS_BUFFER_TOO_SMALL)
                return Complete(irp, status, information);
        }
        offset += AlignUp8(client->FormatSize);
        if (offset > header.Size)
            break;
    }
    return Complete(irp, STATUS_NO_MATCH, 0);
}

NTSTATUS CFilter::TopologyProperty(PIRP irp, const Request& request)
{
    auto* property = static_cast<PKSPROPERTY>(request.input);
    const PCFILTER_DESCRIPTOR* description = Description();
    ULONG_PTR information = 0;
    NTSTATUS status;
    if (property->Flags & KSPROPERTY_TYPE_BASICSUPPORT) {
        status = AnswerBasicSupport(kTopologySetItems, kTopologySetItemCount, property->Id, request, &information);
        return Complete(irp, status, information);
    }
    if (!(property->Flags & KSPROPERTY_TYPE_GET))
        return Complete(irp, STATUS_NOT_FOUND, 0);
    switch (property->Id) {
    case KSPROPERTY_TOPOLOGY_NAME: {
        // The node's name GUID, else its type's.
        if (request.inputSize < sizeof(KSP_NODE))
            return Complete(irp, STATUS_INVALID_PARAMETER, 0);
        ULONG node = static_cast<PKSP_NODE>(request.input)->NodeId;
        if (node >= description->NodeCount)
            return Complete(irp, STATUS_INVALID_PARAMETER, 0);
        const PCNODE_DESCRIPTOR* descriptor = PcNodeDescriptor(description, node);
        status = AnswerName(descriptor->Name ? descriptor->Name : descriptor->Type, request, &information);
        break;
    }
    case KSPROPERTY_TOPOLOGY_CATEGORIES:
        status = AnswerList(description->Categories, description->CategoryCount, sizeof(GUID), sizeof(GUID), request,
                            &information);
        break;
    case KSPROPERTY_TOPOLOGY_NODES: {
        std::vector<GUID> types;
        for (ULONG i = 0; i < description->NodeCount; ++i) {
            const PCNODE_DESCRIPTOR* node = PcNodeDescriptor(description, i);
            types.push_back(node->Type ? *node->Type : GUID());
        }
        status = AnswerList(types.data(), static_cast<ULONG>(types.size()), sizeof(GUID), sizeof(GUID), request,
                            &information);
        break;
    }
    case KSPROPERTY_TOPOLOGY_CONNECTIONS:
        static_assert(sizeof(PCCONNECTION_DESCRIPTOR) == sizeof(KSTOPOLOGY_CONNECTION), "connection records");
        status = AnswerList(description->Connections, description->ConnectionCount, sizeof(KSTOPOLOGY_CONNECTION),
                            sizeof(KSTOPOLOGY_CONNECTION), request, &information);
        break;
    default:
        status = STATUS_NOT_FOUND;
        break;
    }
    return Complete(irp, status, information);
}

// ---- wave-cyclic pin

// The intrusive queue of pending stream requests (the IRP's list entry; DriverContext[0] the header, [1] the
// offset into it).
void QueueInit(LIST_ENTRY* head)
{
    head->Flink = head->Blink = head;
}
bool QueueEmpty(const LIST_ENTRY* head)
{
    return head->Flink == head;
}
void QueuePush(LIST_ENTRY* head, PIRP irp)
{
    LIST_ENTRY* entry = &irp->Tail.Overlay.ListEntry;
    entry->Blink = head->Blink;
    entry->Flink = head;
    head->Blink->Flink = entry;
    head->Blink = entry;
}
PIRP QueueFront(LIST_ENTRY* head)
{
    return CONTAINING_RECORD(head->Flink, IRP, Tail.Overlay.ListEntry);
}
// Takes the IRP off whatever queue holds it; its entry then points at itself, so a second removal does nothing.
void QueueRemove(PIRP irp)
{
    LIST_ENTRY* entry = &irp->Tail.Overlay.ListEntry;
    entry->Blink->Flink = entry->Flink;
    entry->Flink->Blink = entry->Blink;
    entry->Flink = entry->Blink = entry;
}
PIRP QueuePop(LIST_ENTRY* head)
{
    PIRP irp = QueueFront(head);
    QueueRemove(irp);
    return irp;
}

class CWaveCyclicPin : public CObject, public IServiceSink
{
public:
    CWaveCyclicPin(PPORT port, CFilter* filter, ULONG pinId, bool capture)
        : CObject(port), m_filter(filter), m_pinId(pinId), m_capture(capture)
    {
        m_filter->Reference();
        KeInitializeSpinLock(&m_lock);
        QueueInit(&m_queue);
    }
    ~CWaveCyclicPin() override
    {
        if (m_format)
            ExFreePoolWithTag(m_format, kFormatTag);
        m_filter->ReturnInstance(m_pinId);
        m_filter->Dereference();
    }

    NTSTATUS Connect(IMiniportWaveCyclic* miniport, PKSDATAFORMAT format);
    NTSTATUS DeviceControl(PIRP irp) override;
    void Close() override;

    // IServiceSink: the stream's group serves the pin from its DPC.
    NTSTATUS QueryInterface(REFIID iid, PVOID* object) override
    {
        if (IsEqualGUID(iid, IID_IUnknown) || IsEqualGUID(iid, IID_IServiceSink)) {
            *object = static_cast<IServiceSink*>(this);
            AddRef();
            return STATUS_SUCCESS;
        }
        *object = nullptr;
        return STATUS_INVALID_PARAMETER;
    }
    ULONG AddRef() override
    {
        Reference();
        return 1;
    }
    ULONG Release() override
    {
        Dereference();
        return 1;
    }
    void RequestService() override { Service(); }

private:
    NTSTATUS StreamRequest(PIRP irp, bool write);
    NTSTATUS SetState(KSSTATE state);
    NTSTATUS SetFormat(const Request& request);
    void Service();
    // Under the lock: follows the stream's position into the linear count of bytes played.
    void UpdatePosition();
    ULONG RenderLead() const;
    void Render(std::vector<PIRP>* done);
    void Capture(std::vector<PIRP>* done);
    // Moves up to count bytes between the front request's buffers and the DMA buffer at offset; returns the
    // bytes moved and queues the request on done when its buffers are used up.
    ULONG MoveFront(ULONG offset, ULONG count, std::vector<PIRP>* done);
    void CancelQueued();
    // Completes the requests taken off the queue whose cancel routine had not yet taken them; each queued
    // request holds a reference on the pin.
    void CompleteTaken(const std::vector<PIRP>& taken, NTSTATUS status);
    static VOID CancelStreamRequest(PDEVICE_OBJECT device, PIRP irp);

    CFilter* m_filter;
    ULONG m_pinId;
    bool m_capture;
    PMINIPORTWAVECYCLICSTREAM m_stream = nullptr;
    PDMACHANNEL m_dma = nullptr;
    PSERVICEGROUP m_group = nullptr;
    PKSDATAFORMAT m_format = nullptr;
    bool m_member = false;

    KSPIN_LOCK m_lock;
    KSSTATE m_state = KSSTATE_STOP;
    LIST_ENTRY m_queue;
    ULONG m_lastPosition = 0;  // the stream's position when last looked at
    ULONGLONG m_played = 0;    // render: bytes played; capture: bytes captured
    ULONGLONG m_written = 0;   // render: bytes written into the buffer; capture: bytes read out of it
    ULONGLONG m_accepted = 0;  // render: bytes of client data written
    ULONG m_offset = 0;        // where the next write or read goes in the buffer
};

const WAVEFORMATEX* WaveFormatOf(const KSDATAFORMAT* format)
{
    if (!format || format->FormatSize < sizeof(KSDATAFORMAT) + sizeof(WAVEFORMATEX))
        return nullptr;
    return reinterpret_cast<const WAVEFORMATEX*>(format + 1);
}

NTSTATUS CWaveCyclicPin::Connect(IMiniportWaveCyclic* miniport, PKSDATAFORMAT format)
{
    m_format = static_cast<PKSDATAFORMAT>(ExAllocatePoolWithTag(NonPagedPoolNx, format->FormatSize, kFormatTag));
    if (!m_format)
        return STATUS_INSUFFICIENT_RESOURCES;
    std::memcpy(m_format, format, format->FormatSize);
    NTSTATUS status = miniport->NewStream(&m_stream, nullptr, NonPagedPoolNx, m_pinId, m_capture ? TRUE : FALSE,
                                          m_format, &m_dma, &m_group);
    if (!NT_SUCCESS(status))
        return status;
    if (!m_stream || !m_dma || !m_group)
        return STATUS_UNSUCCESSFUL;
    ULONG framing = 0;
    m_stream->SetNotificationFreq(10, &framing);
    status = m_stream->SetFormat(m_format);
    if (!NT_SUCCESS(status))
        return status;
    status = m_group->AddMember(this);
    m_member = NT_SUCCESS(status);
    return status;
}

void CWaveCyclicPin::Close()
{
    if (m_stream)
        SetState(KSSTATE_STOP);
    CancelQueued();
    if (m_member) {
        m_group->RemoveMember(this);
        KeFlushQueuedDpcs();  // a service already running finishes before the stream goes
    }
    if (m_group)
        m_group->Release();
    if (m_dma)
        m_dma->Release();
    if (m_stream)
        m_stream->Release();
    m_group = nullptr;
    m_dma = nullptr;
    m_stream = nullptr;
    CObject::Close();
}

NTSTATUS CWaveCyclicPin::DeviceControl(PIRP irp)
{
    Request request = RequestOf(irp);
    switch (IoGetCurrentIrpStackLocation(irp)->Parameters.DeviceIoControl.IoControlCode) {
    case IOCTL_KS_PROPERTY: {
        if (!request.input || request.inputSize < sizeof(KSPROPERTY))
            return Complete(irp, STATUS_INVALID_PARAMETER, 0);
        auto* property = static_cast<PKSPROPERTY>(request.input);
        bool get = property->Flags & KSPROPERTY_TYPE_GET;
        bool set = property->Flags & KSPROPERTY_TYPE_SET;
        ULONG_PTR information = 0;
        if (IsEqualGUID(property->Set, KSPROPSETID_Connection) && property->Id == KSPROPERTY_CONNECTION_STATE) {
            if (get)
                return Complete(irp, AnswerValue(m_state, request, &information), information);
            if (!set || request.outputSize < sizeof(KSSTATE) || !request.output)
                return Complete(irp, STATUS_INVALID_PARAMETER, 0);
            KSSTATE state;
            std::memcpy(&state, request.output, sizeof(state));
            if (state < KSSTATE_STOP || state > KSSTATE_RUN)
                return Complete(irp, STATUS_INVALID_PARAMETER, 0);
            return Complete(irp, SetState(state), 0);
        }
        if (IsEqualGUID(property->Set, KSPROPSETID_Connection) && property->Id == KSPROPERTY_CONNECTION_DATAFORMAT) {
            if (get)
                return Complete(irp, Answer(m_format, m_format->FormatSize, request, &information), information);
            return Complete(irp, set ? SetFormat(request) : STATUS_INVALID_PARAMETER, 0);
        }
        if (IsEqualGUID(property->Set, KSPROPSETID_Audio) && property->Id == KSPROPERTY_AUDIO_POSITION && get) {
            KSAUDIO_POSITION position;
            KIRQL irql;
            KeAcquireSpinLock(&m_lock, &irql);
            UpdatePosition();
            position.PlayOffset = m_played;
            position.WriteOffset = m_capture ? m_written : m_accepted;
            KeReleaseSpinLock(&m_lock, irql);
            return Complete(irp, AnswerValue(position, request, &information), information);
        }
        return MiniportProperty(irp, request, m_pinId, m_stream);
    }
    case IOCTL_KS_ENABLE_EVENT:
        return EnableEvent(irp, m_pinId, m_stream);
    case IOCTL_KS_DISABLE_EVENT:
        return DisableEvent(irp, m_stream);
    case IOCTL_KS_WRITE_STREAM:
        return StreamRequest(irp, true);
    case IOCTL_KS_READ_STREAM:
        return StreamRequest(irp, false);
    default:
        return Complete(irp, STATUS_INVALID_DEVICE_REQUEST, 0);
    }
}

NTSTATUS CWaveCyclicPin::SetFormat(const Request& request)
{
    if (!request.output || request.outputSize < sizeof(KSDATAFORMAT))
        return STATUS_INVALID_PARAMETER;
    auto* format = static_cast<PKSDATAFORMAT>(request.output);
    if (format->FormatSize < sizeof(KSDATAFORMAT) || format->FormatSize > request.outputSize)
        return STATUS_INVALID_PARAMETER;
    auto* copy = static_cast<PKSDATAFORMAT>(ExAllocatePoolWithTag(NonPagedPoolNx, format->FormatSize, kFormatTag));
    if (!copy)
        return STATUS_INSUFFICIENT_RESOURCES;
    std::memcpy(copy, format, format->FormatSize);
    NTSTATUS status = m_stream->SetFormat(copy);
    if (!NT_SUCCESS(status)) {
        ExFreePoolWithTag(copy, kFormatTag);
        return status;
    }
    KIRQL irql;
    KeAcquireSpinLock(&m_lock, &irql);
    std::swap(copy, m_format);
    m_offset = 0;  // the stream's buffer starts over with the new format
    m_lastPosition = 0;
    m_played = m_written = 0;
    KeReleaseSpinLock(&m_lock, irql);
    ExFreePoolWithTag(copy, kFormatTag);
    return STATUS_SUCCESS;
}

// One state step at a time, as the miniport expects; stops at the first failing step.
NTSTATUS CWaveCyclicPin::SetState(KSSTATE state)
{
    while (m_state != state) {
        KSSTATE next = static_cast<KSSTATE>(m_state < state ? m_state + 1 : m_state - 1);
        if (next == KSSTATE_RUN)
            Service();  // pre-roll what the client queued
        NTSTATUS status = m_stream->SetState(next);
        if (!NT_SUCCESS(status))
            return status;
        KIRQL irql;
        KeAcquireSpinLock(&m_lock, &irql);
        m_state = next;
        if (next == KSSTATE_STOP) {
            m_lastPosition = 0;
            m_played = m_written = m_accepted = 0;
            m_offset = 0;
        }
        KeReleaseSpinLock(&m_lock, irql);
        if (next == KSSTATE_STOP)
            CancelQueued();
    }
    return STATUS_SUCCESS;
}

NTSTATUS CWaveCyclicPin::StreamRequest(PIRP irp, bool write)
{
    if (write == m_capture)
        return Complete(irp, STATUS_INVALID_DEVICE_REQUEST, 0);
    Request request = RequestOf(irp);
    if (!request.output || request.outputSize < sizeof(KSSTREAM_HEADER))
        return Complete(irp, STATUS_INVALID_PARAMETER, 0);
    // Every header lies inside the request and describes a buffer it may use.
    for (ULONG at = 0; at < request.outputSize;) {
        auto* header = reinterpret_cast<PKSSTREAM_HEADER>(static_cast<PUCHAR>(request.output) + at);
        if (request.outputSize - at < sizeof(KSSTREAM_HEADER) || header->Size < sizeof(KSSTREAM_HEADER)
            || header->Size > request.outputSize - at)
            return Complete(irp, STATUS_INVALID_PARAMETER, 0);
        ULONG used = write ? header->DataUsed : header->FrameExtent;
        if ((write && header->DataUsed > header->FrameExtent) || (used && !header->Data))
            return Complete(irp, STATUS_INVALID_PARAMETER, 0);
        if (!write)
            header->DataUsed = 0;
        at += header->Size;
    }
    irp->Tail.Overlay.DriverContext[0] = request.output;
    irp->Tail.Overlay.DriverContext[1] = nullptr;
    irp->Tail.Overlay.DriverContext[2] = this;
    IoMarkIrpPending(irp);
    Reference();
    KIRQL irql;
    KeAcquireSpinLock(&m_lock, &irql);
    IoSetCancelRoutine(irp, CancelStreamRequest);
    if (irp->Cancel && IoSetCancelRoutine(irp, nullptr)) {
        // Cancelled before it was queued, and no cancel routine will run for it.
        KeReleaseSpinLock(&m_lock, irql);
        CompleteTaken({irp}, STATUS_CANCELLED);
        return STATUS_PENDING;
    }
    QueuePush(&m_queue, irp);
    KeReleaseSpinLock(&m_lock, irql);
    Service();
    return STATUS_PENDING;
}

void CWaveCyclicPin::CompleteTaken(const std::vector<PIRP>& taken, NTSTATUS status)
{
    for (PIRP irp : taken) {
        Complete(irp, status, status == STATUS_SUCCESS ? irp->IoStatus.Information : 0);
        Dereference();
    }
}

// Runs with the cancel spin lock held; the pin's lock decides between it and the pin taking the request.
VOID CWaveCyclicPin::CancelStreamRequest(PDEVICE_OBJECT, PIRP irp)
{
    IoReleaseCancelSpinLock(irp->CancelIrql);
    auto* pin = static_cast<CWaveCyclicPin*>(irp->Tail.Overlay.DriverContext[2]);
    KIRQL irql;
    KeAcquireSpinLock(&pin->m_lock, &irql);
    QueueRemove(irp);
    KeReleaseSpinLock(&pin->m_lock, irql);
    pin->CompleteTaken({irp}, STATUS_CANCELLED);
}

void CWaveCyclicPin::CancelQueued()
{
    std::vector<PIRP> cancelled;
    KIRQL irql;
    KeAcquireSpinLock(&m_lock, &irql);
    while (!QueueEmpty(&m_queue)) {
        PIRP irp = QueuePop(&m_queue);
        if (IoSetCancelRoutine(irp, nullptr))  // else its cancel routine completes it
            cancelled.push_back(irp);
    }
    KeReleaseSpinLock(&m_lock, irql);
    CompleteTaken(cancelled, STATUS_CANCELLED);
}

void CWaveCyclicPin::UpdatePosition()
{
    ULONG size = m_dma->BufferSize();
    ULONG position = 0;
    m_stream->GetPosition(&position);
    if (size == 0 || position >= size)
        return;
    // A step back (an interpolated position falls back to the completed one at PAUSE) is no wrap: the
    // count waits until the position passes the last one again.
    ULONG advance = (position + size - m_lastPosition) % size;
    if (advance > size / 2)
        return;
    m_played += advance;
    m_lastPosition = position;
}

ULONG CWaveCyclicPin::RenderLead() const
{
    const WAVEFORMATEX* wave = WaveFormatOf(m_format);
    if (!wave || wave->nBlockAlign == 0)
        return 0;
    ULONG bytesPerMs = wave->nAvgBytesPerSec / 1000;
    ULONG transfer = bytesPerMs * g_msPerTransfer;
    ULONG prefill = transfer * g_transfersQueued;
    ULONG size = m_dma->BufferSize();
    ULONG lead = bytesPerMs * 20;
    if (size < prefill + transfer)
        return 0;
    if (size - prefill - transfer < lead)
        lead = size - prefill - transfer;
    return lead - lead % wave->nBlockAlign;
}

ULONG CWaveCyclicPin::MoveFront(ULONG offset, ULONG count, std::vector<PIRP>* done)
{
    PIRP irp = QueueFront(&m_queue);
    Request request = RequestOf(irp);
    auto* header = static_cast<PKSSTREAM_HEADER>(irp->Tail.Overlay.DriverContext[0]);
    ULONG inHeader = static_cast<ULONG>(reinterpret_cast<ULONG_PTR>(irp->Tail.Overlay.DriverContext[1]));
    ULONG limit = m_capture ? header->FrameExtent : header->DataUsed;
    ULONG moved = limit - inHeader < count ? limit - inHeader : count;
    auto* buffer = static_cast<PUCHAR>(m_dma->SystemAddress()) + offset;
    if (moved) {
        if (m_capture) {
            m_dma->CopyFrom(static_cast<PUCHAR>(header->Data) + inHeader, buffer, moved);
            header->DataUsed += moved;
        } else {
            m_dma->CopyTo(buffer, static_cast<PUCHAR>(header->Data) + inHeader, moved);
        }
    }
    inHeader += moved;
    if (inHeader == limit) {
        auto* next = reinterpret_cast<PKSSTREAM_HEADER>(reinterpret_cast<PUCHAR>(header) + header->Size);
        inHeader = 0;
        if (reinterpret_cast<PUCHAR>(next) >= static_cast<PUCHAR>(request.output) + request.outputSize) {
            QueuePop(&m_queue);
            irp->IoStatus.Information = request.outputSize;
            if (IoSetCancelRoutine(irp, nullptr))  // else its cancel routine completes it
                done->push_back(irp);
            return moved;
        }
        irp->Tail.Overlay.DriverContext[0] = next;
    }
    irp->Tail.Overlay.DriverContext[1] = reinterpret_cast<PVOID>(static_cast<ULONG_PTR>(inHeader));
    return moved;
}

// Keeps the buffer filled up to the lead past the position: the client's data while there is some, silence
// while running dry (the next data overwrites it when it comes in time).
void CWaveCyclicPin::Render(std::vector<PIRP>* done)
{
    ULONG size = m_dma->BufferSize();
    ULONG lead = RenderLead();
    if (m_written < m_played) {  // the device overtook the data: go on from its position
        m_written = m_played;
        m_offset = m_lastPosition;
    }
    while (m_written - m_played < lead) {
        ULONG room = lead - static_cast<ULONG>(m_written - m_played);
        ULONG chunk = size - m_offset < room ? size - m_offset : room;
        if (QueueEmpty(&m_queue)) {
            if (m_state == KSSTATE_RUN)
                m_stream->Silence(static_cast<PUCHAR>(m_dma->SystemAddress()) + m_offset, chunk);
            return;
        }
        ULONG moved = MoveFront(m_offset, chunk, done);
        m_offset = (m_offset + moved) % size;
        m_written += moved;
        m_accepted += moved;
    }
}

void CWaveCyclicPin::Capture(std::vector<PIRP>* done)
{
    ULONG size = m_dma->BufferSize();
    if (m_played - m_written > size) {  // the client fell a whole buffer behind: what is left is its last turn
        m_written = m_played - size;
        m_offset = static_cast<ULONG>(m_written % size);
    }
    while (m_played > m_written && !QueueEmpty(&m_queue)) {
        ULONG available = static_cast<ULONG>(m_played - m_written);
        ULONG chunk = size - m_offset < available ? size - m_offset : available;
        ULONG moved = MoveFront(m_offset, chunk, done);
        m_offset = (m_offset + moved) % size;
        m_written += moved;
    }
}

void CWaveCyclicPin::Service()
{
    std::vector<PIRP> done;
    KIRQL irql;
    KeAcquireSpinLock(&m_lock, &irql);
    if (m_stream && m_dma && m_dma->SystemAddress() && m_dma->BufferSize()) {
        UpdatePosition();
        if (m_capture)
            Capture(&done);
        else
            Render(&done);
    }
    KeReleaseSpinLock(&m_lock, irql);
    CompleteTaken(done, STATUS_SUCCESS);
}

CObject* ObjectOf(PFILE_OBJECT file)
{
    auto* object = file ? static_cast<CObject*>(file->FsContext) : nullptr;
    return object && object->m_magic == kObjectMagic ? object : nullptr;
}

}  // namespace

NTSTATUS CreateFilter(PDEVICE_OBJECT deviceObject, PPORT port, PFILE_OBJECT file)
{
    if (!port || !file)
        return STATUS_INVALID_PARAMETER;
    auto* filter = new (NonPagedPoolNx, kFilterTag) CFilter(deviceObject, port);
    if (!filter)
        return STATUS_INSUFFICIENT_RESOURCES;
    file->FsContext = static_cast<CObject*>(filter);
    return STATUS_SUCCESS;
}

bool IsKsFile(PFILE_OBJECT file)
{
    return ObjectOf(file) != nullptr;
}

NTSTATUS CreatePin(PFILE_OBJECT file)
{
    auto* filter = dynamic_cast<CFilter*>(ObjectOf(file ? file->RelatedFileObject : nullptr));
    if (!filter)
        return STATUS_INVALID_PARAMETER;
    // "{KSNAME_Pin}\" in wide characters, then the connect record and the format as bytes.
    std::u16string prefix = KSSTRING_Pin;
    prefix += u'\\';
    const auto* name = reinterpret_cast<const UCHAR*>(file->FileName.Buffer);
    ULONG length = file->FileName.Length;
    if (length >= 2 && file->FileName.Buffer[0] == L'\\') {
        name += 2;
        length -= 2;
    }
    ULONG prefixBytes = static_cast<ULONG>(prefix.size() * 2);
    if (length < prefixBytes || std::memcmp(name, prefix.data(), prefixBytes) != 0)
        return STATUS_OBJECT_NAME_NOT_FOUND;
    name += prefixBytes;
    length -= prefixBytes;
    if (length < sizeof(KSPIN_CONNECT) + sizeof(KSDATAFORMAT))
        return STATUS_INVALID_PARAMETER;
    KSPIN_CONNECT connect;
    std::memcpy(&connect, name, sizeof(connect));
    KSDATAFORMAT head;
    std::memcpy(&head, name + sizeof(connect), sizeof(head));
    if (head.FormatSize < sizeof(KSDATAFORMAT) || head.FormatSize > length - sizeof(KSPIN_CONNECT))
        return STATUS_INVALID_PARAMETER;
    const PCPIN_DESCRIPTOR* descriptor = filter->Pin(connect.PinId);
    if (!descriptor)
        return STATUS_INVALID_PARAMETER;
    IMiniportWaveCyclic* miniport = nullptr;
    PMINIPORT base = host::PortMiniport(filter->m_port);
    if (!base || !NT_SUCCESS(base->QueryInterface(IID_IMiniportWaveCyclic, reinterpret_cast<PVOID*>(&miniport))))
        return STATUS_INVALID_DEVICE_REQUEST;
    if (!filter->TakeInstance(connect.PinId)) {
        miniport->Release();
        return STATUS_INSUFFICIENT_RESOURCES;
    }
    // The format aligned for the miniport (the name's bytes need not be).
    auto* format = static_cast<PKSDATAFORMAT>(ExAllocatePoolWithTag(NonPagedPoolNx, head.FormatSize, kFormatTag));
    auto* pin = new (NonPagedPoolNx, kPinTag) CWaveCyclicPin(
        filter->m_port, filter, connect.PinId, descriptor->KsPinDescriptor.DataFlow == KSPIN_DATAFLOW_OUT);
    NTSTATUS status = STATUS_INSUFFICIENT_RESOURCES;
    if (pin && format) {
        std::memcpy(format, name + sizeof(connect), head.FormatSize);
        status = pin->Connect(miniport, format);
    } else if (!pin) {
        filter->ReturnInstance(connect.PinId);
    }
    if (format)
        ExFreePoolWithTag(format, kFormatTag);
    miniport->Release();
    if (!NT_SUCCESS(status)) {
        if (pin)
            pin->Close();
        return status;
    }
    file->FsContext = static_cast<CObject*>(pin);
    return STATUS_SUCCESS;
}

NTSTATUS DispatchDeviceControl(PIRP irp)
{
    CObject* object = ObjectOf(IoGetCurrentIrpStackLocation(irp)->FileObject);
    if (!object)
        return Complete(irp, STATUS_INVALID_DEVICE_REQUEST, 0);
    return object->DeviceControl(irp);
}

void Close(PFILE_OBJECT file)
{
    if (CObject* object = ObjectOf(file)) {
        file->FsContext = nullptr;
        object->Close();
    }
}

void SetRenderTransferTiming(ULONG msPerTransfer, ULONG transfersQueued)
{
    g_msPerTransfer = msPerTransfer;
    g_transfersQueued = transfersQueued;
}

void GetRenderTransferTiming(ULONG* msPerTransfer, ULONG* transfersQueued)
{
    *msPerTransfer = g_msPerTransfer;
    *transfersQueued = g_transfersQueued;
}

const PCFILTER_DESCRIPTOR* FilterDescription(PFILE_OBJECT file)
{
    CObject* object = ObjectOf(file);
    return object ? host::PortFilterDescription(object->m_port) : nullptr;
}

}  // namespace host::ks
