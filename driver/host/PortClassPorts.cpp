// The wave-cyclic and topology ports: miniport initialisation, events, service notification and the property
// dispatch the audio stack performs on a port's filter.
#include "driver/host/PortClass.h"
#include "driver/host/Rtl.h"

#include <atomic>
#include <mutex>
#include <vector>

namespace {

const ULONG kPortTag = 'troP';
std::atomic<DWORD> g_portClassVersion{kVersionWinServer2003};
std::mutex g_forwardLock;
std::vector<host::ForwardedContent> g_forwarded;

// What both kinds of port keep; reached from a port's interfaces by the host's own routines.
class CPortCore
{
public:
    virtual ~CPortCore() { ReleaseMiniport(); }
    // Breaks the port-miniport reference cycle when the subdevice goes.
    void ReleaseMiniport()
    {
        if (m_miniport)
            m_miniport->Release();
        m_miniport = nullptr;
        m_description = nullptr;
    }

    PMINIPORT m_miniport = nullptr;
    PPCFILTER_DESCRIPTOR m_description = nullptr;
    PDEVICE_OBJECT m_device = nullptr;
    std::mutex m_lock;
    std::vector<PKSEVENT_ENTRY> m_events;
    std::vector<host::GeneratedEvent> m_generated;
};

// A port of face Face (its id faceId) that drives a miniport of face MiniportFace (its id miniportId).
template <class Face, class MiniportFace>
class CPort : public Face,
              public IPortEvents,
              public IPortClsVersion,
              public IUnregisterSubdevice,
              public IUnregisterPhysicalConnection,
              public CUnknown,
              public CPortCore
{
public:
    CPort(const GUID& faceId, const GUID& miniportId) : CUnknown(nullptr), m_faceId(faceId), m_miniportId(miniportId) {}

    NTSTATUS NonDelegatingQueryInterface(REFIID iid, PVOID* object) override
    {
        if (IsEqualGUID(iid, IID_IUnknown) || IsEqualGUID(iid, IID_IPort) || IsEqualGUID(iid, m_faceId))
            return AnswerQuery(static_cast<Face*>(this), object);
        if (IsEqualGUID(iid, IID_IPortEvents))
            return AnswerQuery(static_cast<IPortEvents*>(this), object);
        if (IsEqualGUID(iid, IID_IPortClsVersion))
            return AnswerQuery(static_cast<IPortClsVersion*>(this), object);
        if (IsEqualGUID(iid, IID_IUnregisterSubdevice))
            return AnswerQuery(static_cast<IUnregisterSubdevice*>(this), object);
        if (IsEqualGUID(iid, IID_IUnregisterPhysicalConnection))
            return AnswerQuery(static_cast<IUnregisterPhysicalConnection*>(this), object);
        return CUnknown::NonDelegatingQueryInterface(iid, object);
    }
    NTSTATUS QueryInterface(REFIID iid, PVOID* object) override
    {
        return GetOuterUnknown()->QueryInterface(iid, object);
    }
    ULONG AddRef() override { return GetOuterUnknown()->AddRef(); }
    ULONG Release() override { return GetOuterUnknown()->Release(); }

    NTSTATUS GetDeviceProperty(DEVICE_REGISTRY_PROPERTY property, ULONG bufferLength, PVOID buffer,
                               PULONG resultLength) override
    {
        return PcGetDeviceProperty(m_device, property, bufferLength, buffer, resultLength);
    }
    NTSTATUS NewRegistryKey(PREGISTRYKEY* key, PUNKNOWN outer, ULONG keyType, ACCESS_MASK access,
                            POBJECT_ATTRIBUTES attributes, ULONG createOptions, PULONG disposition) override
    {
        return PcNewRegistryKey(key, outer, keyType, access, m_device, this, attributes, createOptions, disposition);
    }

    void AddEventToEventList(PKSEVENT_ENTRY eventEntry) override
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_events.push_back(eventEntry);
    }
    void GenerateEventList(GUID* set, ULONG eventId, BOOLEAN pinEvent, ULONG pinId, BOOLEAN nodeEvent,
                           ULONG nodeId) override
    {
        std::vector<PKEVENT> signal;
        {
            std::lock_guard<std::mutex> hold(m_lock);
            m_generated.push_back(host::GeneratedEvent{set ? *set : GUID(), eventId, pinEvent != FALSE, pinId,
                                                       nodeEvent != FALSE, nodeId});
            for (PKSEVENT_ENTRY entry : m_events)
                if ((!set || IsEqualGUID(entry->Set, *set)) && entry->Id == eventId
                    && (!nodeEvent || entry->NodeId == nodeId) && entry->Event)
                    signal.push_back(entry->Event);
        }
        for (PKEVENT event : signal)
            KeSetEvent(event, IO_NO_INCREMENT, FALSE);
    }

    DWORD GetVersion() override { return g_portClassVersion; }

    NTSTATUS UnregisterSubdevice(PDEVICE_OBJECT deviceObject, PUNKNOWN unknown) override
    {
        return host::UnregisterSubdevice(deviceObject, unknown);
    }
    NTSTATUS UnregisterPhysicalConnection(PDEVICE_OBJECT deviceObject, PUNKNOWN fromUnknown, ULONG fromPin,
                                          PUNKNOWN toUnknown, ULONG toPin) override
    {
        return host::UnregisterPhysicalConnection(deviceObject, fromUnknown, fromPin, toUnknown, toPin);
    }

    // Takes the miniport's face and runs its Init with this port.
    NTSTATUS Init(PDEVICE_OBJECT deviceObject, PIRP irp, PUNKNOWN unknownMiniport, PUNKNOWN unknownAdapter,
                  PRESOURCELIST resourceList) override
    {
        (void)irp;
        PAGED_CODE();
        if (!deviceObject || !unknownMiniport)
            return STATUS_INVALID_PARAMETER;
        if (m_miniport)
            return STATUS_INVALID_DEVICE_STATE;
        MiniportFace* miniport = nullptr;
        NTSTATUS status = unknownMiniport->QueryInterface(m_miniportId, reinterpret_cast<PVOID*>(&miniport));
        if (!NT_SUCCESS(status))
            return status;
        m_device = deviceObject;
        status = miniport->Init(unknownAdapter, resourceList, static_cast<Face*>(this));
        PPCFILTER_DESCRIPTOR description = nullptr;
        if (NT_SUCCESS(status))
            status = miniport->GetDescription(&description);
        if (!NT_SUCCESS(status)) {
            miniport->Release();
            return status;
        }
        m_miniport = miniport;
        m_description = description;
        return STATUS_SUCCESS;
    }

private:
    GUID m_faceId;
    GUID m_miniportId;
};

class CPortTopology : public CPort<IPortTopology, IMiniportTopology>
{
public:
    CPortTopology() : CPort(IID_IPortTopology, IID_IMiniportTopology) {}
};

class CPortWaveCyclic : public CPort<IPortWaveCyclic, IMiniportWaveCyclic>
{
public:
    CPortWaveCyclic() : CPort(IID_IPortWaveCyclic, IID_IMiniportWaveCyclic) {}
    void Notify(IServiceGroup* serviceGroup) override
    {
        if (serviceGroup)
            serviceGroup->RequestService();
    }
};

CPortCore* CoreOf(PUNKNOWN port)
{
    return dynamic_cast<CPortCore*>(port);
}

// The automation table of the filter, a pin or a node, by the descriptor's own record sizes.
const PCAUTOMATION_TABLE* TableFor(const PCFILTER_DESCRIPTOR* description, ULONG node, ULONG pin, NTSTATUS* status)
{
    *status = STATUS_SUCCESS;
    if (node != PCFILTER_NODE) {
        const PCNODE_DESCRIPTOR* record = PcNodeDescriptor(description, node);
        *status = record ? STATUS_SUCCESS : STATUS_INVALID_PARAMETER;
        return record ? record->AutomationTable : nullptr;
    }
    if (pin != ULONG(-1)) {
        const PCPIN_DESCRIPTOR* record = PcPinDescriptor(description, pin);
        *status = record ? STATUS_SUCCESS : STATUS_INVALID_PARAMETER;
        return record ? record->AutomationTable : nullptr;
    }
    return description->AutomationTable;
}

}  // namespace

NTSTATUS PcNewPort(PPORT* port, REFCLSID classId)
{
    PAGED_CODE();
    if (!port)
        return STATUS_INVALID_PARAMETER;
    *port = nullptr;
    IPort* created = nullptr;
    if (IsEqualGUID(classId, CLSID_PortTopology))
        created = new (NonPagedPoolNx, kPortTag) CPortTopology();
    else if (IsEqualGUID(classId, CLSID_PortWaveCyclic))
        created = new (NonPagedPoolNx, kPortTag) CPortWaveCyclic();
    else
        return STATUS_INVALID_PARAMETER;
    if (!created)
        return STATUS_INSUFFICIENT_RESOURCES;
    created->AddRef();
    *port = created;
    return STATUS_SUCCESS;
}

NTSTATUS PcForwardContentToDeviceObject(ULONG contentId, PVOID reserved, PCDRMFORWARD drmForward)
{
    (void)reserved;
    if (!drmForward)
        return STATUS_INVALID_PARAMETER;
    std::lock_guard<std::mutex> hold(g_forwardLock);
    g_forwarded.push_back(host::ForwardedContent{contentId, *drmForward});
    return STATUS_SUCCESS;
}

namespace host {

std::vector<ForwardedContent> TakeForwardedContent()
{
    std::lock_guard<std::mutex> hold(g_forwardLock);
    std::vector<ForwardedContent> taken;
    taken.swap(g_forwarded);
    return taken;
}

void ReleasePortMiniport(PUNKNOWN port)
{
    if (CPortCore* core = CoreOf(port))
        core->ReleaseMiniport();
}

NTSTATUS SendPortProperty(PPORT port, ULONG node, ULONG pin, const GUID& set, ULONG id, ULONG verb, PVOID instance,
                          ULONG instanceSize, PVOID value, PULONG valueSize, PUNKNOWN minorTarget, PIRP irp)
{
    CPortCore* core = CoreOf(port);
    if (!core || !core->m_description || !valueSize)
        return STATUS_INVALID_DEVICE_STATE;
    NTSTATUS status;
    const PCAUTOMATION_TABLE* table = TableFor(core->m_description, node, pin, &status);
    if (!NT_SUCCESS(status))
        return status;
    if (!table || !table->Properties)
        return STATUS_NOT_FOUND;
    ULONG allowed = verb & (KSPROPERTY_TYPE_GET | KSPROPERTY_TYPE_SET | KSPROPERTY_TYPE_BASICSUPPORT);
    for (ULONG i = 0; i < table->PropertyCount; ++i) {
        auto* item = reinterpret_cast<const PCPROPERTY_ITEM*>(reinterpret_cast<const UCHAR*>(table->Properties)
                                                              + static_cast<size_t>(i) * table->PropertyItemSize);
        if (!item->Set || !IsEqualGUID(*item->Set, set) || item->Id != id)
            continue;
        if (!item->Handler || (item->Flags & allowed) != allowed)
            return STATUS_NOT_FOUND;
        PCPROPERTY_REQUEST request = {};
        request.MajorTarget = core->m_miniport;
        request.MinorTarget = minorTarget;
        request.Irp = irp;
        request.Node = node;
        request.PropertyItem = item;
        request.Verb = verb;
        request.InstanceSize = instanceSize;
        request.Instance = instance;
        request.ValueSize = *valueSize;
        request.Value = value;
        status = item->Handler(&request);
        *valueSize = request.ValueSize;
        return status;
    }
    return STATUS_NOT_FOUND;
}

const PCEVENT_ITEM* FindPortEventItem(PPORT port, ULONG node, ULONG pin, const GUID& set, ULONG id)
{
    CPortCore* core = CoreOf(port);
    if (!core || !core->m_description)
        return nullptr;
    NTSTATUS status;
    const PCAUTOMATION_TABLE* table = TableFor(core->m_description, node, pin, &status);
    if (!NT_SUCCESS(status) || !table || !table->Events)
        return nullptr;
    for (ULONG i = 0; i < table->EventCount; ++i) {
        auto* item = reinterpret_cast<const PCEVENT_ITEM*>(reinterpret_cast<const UCHAR*>(table->Events)
                                                           + static_cast<size_t>(i) * table->EventItemSize);
        if (item->Set && IsEqualGUID(*item->Set, set) && item->Id == id)
            return item;
    }
    return nullptr;
}

void RemovePortEvent(PPORT port, PKSEVENT_ENTRY entry)
{
    if (CPortCore* core = CoreOf(port)) {
        std::lock_guard<std::mutex> hold(core->m_lock);
        for (auto it = core->m_events.begin(); it != core->m_events.end(); ++it)
            if (*it == entry) {
                core->m_events.erase(it);
                break;
            }
    }
}

PMINIPORT PortMiniport(PPORT port)
{
    CPortCore* core = CoreOf(port);
    return core ? core->m_miniport : nullptr;
}

std::vector<GeneratedEvent> TakeGeneratedEvents(PPORT port)
{
    std::vector<GeneratedEvent> taken;
    if (CPortCore* core = CoreOf(port)) {
        std::lock_guard<std::mutex> hold(core->m_lock);
        taken.swap(core->m_generated);
    }
    return taken;
}

const PCFILTER_DESCRIPTOR* PortFilterDescription(PPORT port)
{
    CPortCore* core = CoreOf(port);
    return core ? core->m_description : nullptr;
}

void SetPortClassVersion(DWORD version)
{
    g_portClassVersion = version;
}

}  // namespace host
