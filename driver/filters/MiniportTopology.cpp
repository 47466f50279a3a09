// CMiniportTopology: the topology filter built from the HAL's control graph.
//
//   pins:   every terminal control (streaming terminals first), data flow IN for input terminals
//   nodes:  every other control but clocks, the HAL's last object being node 0
//   edges:  {source, 0, node, k} per source k of a node, {filter, pin, node, 1} into a node without sources,
//           {source, 0 or pin, filter, pin} into each output terminal's pin; newest first, no duplicates
#include "driver/filters/MiniportTopology.h"

#include "driver/core/Settings.h"
#include "driver/filters/TopologyTables.h"

#include <new>

namespace {

bool FromSystemVersion6()
{
    ULONG major = 0;
    PsGetVersion(&major, nullptr, nullptr, nullptr);
    return major >= 6;
}

const TopologyPinKind* PinKindRow(ULONG pinKind)
{
    for (ULONG i = 0; i < g_topologyPinKindCount; ++i)
        if (g_topologyPinKinds[i].pinKind == pinKind)
            return &g_topologyPinKinds[i];
    return nullptr;
}

const TopologyNodeKind* NodeKindRow(ULONG kind, ULONG sourceCount)
{
    for (ULONG i = 0; i < g_topologyNodeKindCount; ++i)
        if (g_topologyNodeKinds[i].kind == kind && sourceCount >= g_topologyNodeKinds[i].minimumSources)
            return &g_topologyNodeKinds[i];
    return nullptr;
}

}  // namespace

NTSTATUS CreateMiniportTopology(PUNKNOWN* unknown, REFCLSID classId, PUNKNOWN outer, POOL_TYPE poolType)
{
    (void)classId;
    if (!unknown)
        return STATUS_INVALID_PARAMETER;
    *unknown = nullptr;
    auto* miniport = new (poolType, kTopologyTag) CMiniportTopology(outer);
    if (!miniport)
        return STATUS_INSUFFICIENT_RESOURCES;
    *unknown = miniport->NonDelegatingUnknown();
    (*unknown)->AddRef();
    return STATUS_SUCCESS;
}

CMiniportTopology::~CMiniportTopology()
{
    PAGED_CODE();
    FreeAll();
}

NTSTATUS CMiniportTopology::NonDelegatingQueryInterface(REFIID iid, PVOID* object)
{
    if (!object)
        return STATUS_INVALID_PARAMETER;
    if (IsEqualGUID(iid, IID_IUnknown) || IsEqualGUID(iid, IID_IMiniport) || IsEqualGUID(iid, IID_IMiniportTopology))
        return AnswerQuery(static_cast<IMiniportTopology*>(this), object);
    if (IsEqualGUID(iid, IID_ISubdeviceInfo))
        return AnswerQuery(static_cast<ISubdeviceInfo*>(this), object);
    if (IsEqualGUID(iid, IID_IPowerNotify))
        return AnswerQuery(static_cast<IPowerNotify*>(this), object);
    *object = nullptr;
    return STATUS_INVALID_PARAMETER;
}

NTSTATUS CMiniportTopology::GetDescription(PPCFILTER_DESCRIPTOR* description)
{
    if (!description)
        return STATUS_INVALID_PARAMETER;
    *description = m_filterDescriptor.Get();
    return *description ? STATUS_SUCCESS : STATUS_DEVICE_CONFIGURATION_ERROR;
}

NTSTATUS CMiniportTopology::DataRangeIntersection(ULONG, PKSDATARANGE, PKSDATARANGE, ULONG, PVOID, PULONG)
{
    return STATUS_NOT_IMPLEMENTED;
}

NTSTATUS CMiniportTopology::Init(PUNKNOWN unknownAdapter, PRESOURCELIST resourceList, PPORTTOPOLOGY port)
{
    PAGED_CODE();
    (void)resourceList;
    if (!port)
        return STATUS_INVALID_PARAMETER;
    m_port = port;
    m_port->AddRef();

    NTSTATUS status = unknownAdapter ? unknownAdapter->QueryInterface(IID_IAudioHal, reinterpret_cast<PVOID*>(&m_hal))
                                     : STATUS_INVALID_PARAMETER;
    if (NT_SUCCESS(status))
        status = BuildLists();
    if (NT_SUCCESS(status))
        status = BuildDescriptor();
    if (NT_SUCCESS(status)) {
        if (m_subdeviceName.AllocateZeroed(PagedPool, kTopologyNameChars, kTopologyTag))
            RtlStringCchPrintfW(m_subdeviceName.Get(), kTopologyNameChars, L"%s%s", L"Global", L"Topo");
        else
            status = STATUS_INSUFFICIENT_RESOURCES;
    }
    if (NT_SUCCESS(status))
        status = m_port->QueryInterface(IID_IPortEvents, reinterpret_cast<PVOID*>(&m_portEvents));
    if (NT_SUCCESS(status))
        status = m_hal->RegisterCallback(ControlChange, this, &m_callbackRegistration);
    if (!NT_SUCCESS(status))
        FreeAll();
    return status;
}

void CMiniportTopology::PowerChangeNotify(POWER_STATE powerState)
{
    const DEVICE_POWER_STATE state = powerState.DeviceState;
    if (state != m_devicePowerState && state >= PowerDeviceD0 && state <= PowerDeviceD3)
        m_devicePowerState = state;
}

NTSTATUS CMiniportTopology::LookupNodeIndex(PULONG index)
{
    if (!index)
        return STATUS_INVALID_PARAMETER;
    const ULONG id = *index;
    *index = 0;
    const PinEntry* pin = PinOfControl(id);
    if (!pin)
        return STATUS_UNSUCCESSFUL;
    *index = pin->pinIndex;
    return STATUS_SUCCESS;
}

NTSTATUS CMiniportTopology::GetSubdeviceName(PCWSTR* name)
{
    if (!name)
        return STATUS_INVALID_PARAMETER;
    *name = m_subdeviceName.Get();
    return STATUS_SUCCESS;
}

// ---- building the lists

// One walk over the HAL's objects: terminals that answer ITerminalInfo become pins (streaming ones at the front,
// so the later of two comes first; all others at the back), every other object but clocks becomes a node at
// the front of the node list (the HAL's last object is node 0).
NTSTATUS CMiniportTopology::BuildLists()
{
    const ULONG objects = m_hal->GetAudioObjectCount();
    if (!m_pins.AllocateZeroed(NonPagedPoolNx, objects, kTopologyTag)
        || !m_nodes.AllocateZeroed(NonPagedPoolNx, objects, kTopologyTag))
        return STATUS_INSUFFICIENT_RESOURCES;
    for (ULONG i = 0; i < objects; ++i) {
        IAudioObject* object = nullptr;
        if (!NT_SUCCESS(m_hal->GetAudioObject(i, &object)))
            continue;
        const ULONG kind = object->GetKind();
        if (kind == ControlKindClock)
            continue;
        if (kind != ControlKindInputTerminal && kind != ControlKindOutputTerminal) {
            for (ULONG k = m_nodeCount; k > 0; --k)
                m_nodes[k] = m_nodes[k - 1];
            object->AddRef();
            m_nodes[0] = NodeEntry{object, 0, {}, false, false};
            ++m_nodeCount;
            continue;
        }
        CRef<ITerminalInfo> terminal;
        if (!NT_SUCCESS(QueryFace(object, IID_ITerminalInfo, terminal)))
            continue;
        ULONG pinKind = 0;
        terminal->GetPinKind(&pinKind);
        ULONG at = m_pinCount;
        if (pinKind == PinKindStream) {
            for (ULONG k = m_pinCount; k > 0; --k)
                m_pins[k] = m_pins[k - 1];
            at = 0;
        }
        object->AddRef();
        m_pins[at] = PinEntry{object, 0, pinKind, {}};
        ++m_pinCount;
    }
    for (ULONG i = 0; i < m_pinCount; ++i)
        m_pins[i].pinIndex = i;
    for (ULONG i = 0; i < m_nodeCount; ++i)
        m_nodes[i].nodeIndex = i;
    return STATUS_SUCCESS;
}

CMiniportTopology::NodeEntry* CMiniportTopology::NodeOfControl(ULONG id) const
{
    for (ULONG i = 0; i < m_nodeCount; ++i)
        if (m_nodes[i].control->GetId() == id)
            return &m_nodes[i];
    return nullptr;
}

CMiniportTopology::PinEntry* CMiniportTopology::PinOfControl(ULONG id) const
{
    for (ULONG i = 0; i < m_pinCount; ++i)
        if (m_pins[i].control->GetId() == id)
            return &m_pins[i];
    return nullptr;
}

// ---- the filter descriptor

NTSTATUS CMiniportTopology::BuildDescriptor()
{
    NTSTATUS status = BuildPins();
    if (NT_SUCCESS(status))
        status = BuildNodes();
    if (NT_SUCCESS(status))
        status = BuildConnections();
    if (!NT_SUCCESS(status))
        return status;
    if (!m_filterDescriptor.AllocateZeroed(PagedPool, 1, kTopologyTag))
        return STATUS_INSUFFICIENT_RESOURCES;
    PCFILTER_DESCRIPTOR& filter = m_filterDescriptor[0];
    filter.Version = 0;
    filter.AutomationTable = &g_topologyFilterTable;
    filter.PinSize = sizeof(PCPIN_DESCRIPTOR);
    filter.PinCount = m_pinCount;
    filter.Pins = m_pinDescriptors.Get();
    filter.NodeSize = sizeof(PCNODE_DESCRIPTOR);
    filter.NodeCount = m_nodeCount;
    filter.Nodes = m_nodeDescriptors.Get();
    filter.ConnectionCount = m_connectionCount;
    filter.Connections = m_connectionDescriptors.Get();
    filter.CategoryCount = kTopologyCategoryCount;
    filter.Categories = g_topologyCategories;
    return STATUS_SUCCESS;
}

NTSTATUS CMiniportTopology::BuildPins()
{
    if (!m_pinDescriptors.AllocateZeroed(PagedPool, m_pinCount, kTopologyTag))
        return STATUS_INSUFFICIENT_RESOURCES;
    const bool version6 = FromSystemVersion6();
    for (ULONG i = 0; i < m_pinCount; ++i) {
        PinEntry& pin = m_pins[i];
        const TopologyPinKind* row = PinKindRow(pin.pinKind);
        if (!row)
            return STATUS_INVALID_PARAMETER;
        const bool output = pin.control->GetKind() == ControlKindOutputTerminal;
        KSPIN_DESCRIPTOR& ks = m_pinDescriptors[i].KsPinDescriptor;
        ks.DataRangesCount = 1;
        ks.DataRanges = g_topologyPinDataRanges;
        ks.DataFlow = output ? KSPIN_DATAFLOW_OUT : KSPIN_DATAFLOW_IN;
        ks.Communication = KSPIN_COMMUNICATION_NONE;
        ks.Category = version6 || !row->categoryBeforeVista ? row->category : row->categoryBeforeVista;
        const TopologyPinName& rule = output ? row->output : row->input;
        if (row->nameFromVista && !version6)
            ks.Name = nullptr;
        else if (!rule.setting)
            ks.Name = rule.fallback;
        else {
            WCHAR name[kTopologyNameChars];
            if (rule.indexed)
                RtlStringCchPrintfW(name, ARRAYSIZE(name), L"%s_%02d", rule.setting, pin.pinIndex);
            else
                RtlStringCchPrintfW(name, ARRAYSIZE(name), L"%s", rule.setting);
            // Each pin reads into its own buffer; a value of another size than a GUID's counts as absent.
            const bool read = NT_SUCCESS(ReadExactBinarySetting(m_hal->GetDevice(), name, &pin.name, sizeof(pin.name)));
            ks.Name = read ? &pin.name : rule.fallback;
        }
    }
    return STATUS_SUCCESS;
}

NTSTATUS CMiniportTopology::BuildNodes()
{
    if (!m_nodeDescriptors.AllocateZeroed(PagedPool, m_nodeCount, kTopologyTag))
        return STATUS_INSUFFICIENT_RESOURCES;
    for (ULONG i = 0; i < m_nodeCount; ++i) {
        NodeEntry& node = m_nodes[i];
        const TopologyNodeKind* row = NodeKindRow(node.control->GetKind(), node.control->GetSourceCount());
        if (!row)
            return STATUS_INVALID_PARAMETER;
        PCNODE_DESCRIPTOR& descriptor = m_nodeDescriptors[i];
        descriptor.Flags = 0;
        descriptor.AutomationTable = row->table;
        descriptor.Type = row->type;
        descriptor.Name = row->name;
        if (row->nameFromControl) {
            CRef<IVendorControl> vendor;
            NTSTATUS status = QueryFace(node.control, IID_IVendorControl, vendor);
            if (!NT_SUCCESS(status))
                return status;
            vendor->GetNodeGuid(&node.name);
            descriptor.Name = &node.name;  // each node its own buffer
        }
    }
    return STATUS_SUCCESS;
}

NTSTATUS CMiniportTopology::AddConnection(ULONG fromNode, ULONG fromNodePin, ULONG toNode, ULONG toNodePin)
{
    const PCCONNECTION_DESCRIPTOR entry = {fromNode, fromNodePin, toNode, toNodePin};
    for (ULONG i = 0; i < m_connectionCount; ++i) {
        const PCCONNECTION_DESCRIPTOR& listed = m_connections[i];
        if (listed.FromNode == fromNode && listed.FromNodePin == fromNodePin && listed.ToNode == toNode
            && listed.ToNodePin == toNodePin)
            return STATUS_SUCCESS;
    }
    if (m_connectionCount >= m_connections.Count())
        return STATUS_UNSUCCESSFUL;
    m_connections[m_connectionCount++] = entry;
    return STATUS_SUCCESS;
}

// Depth first: every node source's own connections before the edge from it. A node met again on the current
// path is a cycle; a node walked before (a shared source) keeps its connections and only gains the new edge.
NTSTATUS CMiniportTopology::ConnectNode(NodeEntry* node)
{
    if (node->onPath)
        return STATUS_UNSUCCESSFUL;
    if (node->walked)
        return STATUS_SUCCESS;
    node->onPath = true;
    IAudioObject* control = node->control;
    NTSTATUS status = STATUS_SUCCESS;
    ULONG count = control->GetSourceCount();
    if (count == 0) {
        const PinEntry* pin = PinOfControl(control->GetId());
        status = pin ? AddConnection(PCFILTER_NODE, pin->pinIndex, node->nodeIndex, 1) : STATUS_UNSUCCESSFUL;
    } else {
        CPoolBuffer<ULONG> ids;
        if (!ids.Allocate(PagedPool, count, kTopologyTag))
            status = STATUS_INSUFFICIENT_RESOURCES;
        else
            control->GetSourceIds(&count, ids.Get());
        for (ULONG k = 0; NT_SUCCESS(status) && k < count; ++k) {
            if (NodeEntry* source = NodeOfControl(ids[k])) {
                status = ConnectNode(source);
                if (NT_SUCCESS(status))
                    status = AddConnection(source->nodeIndex, 0, node->nodeIndex, k + 1);
            } else if (const PinEntry* pin = PinOfControl(ids[k])) {
                status = AddConnection(PCFILTER_NODE, pin->pinIndex, node->nodeIndex, k + 1);
            } else {
                status = STATUS_UNSUCCESSFUL;
            }
        }
    }
    node->onPath = false;
    node->walked = NT_SUCCESS(status);
    return status;
}

NTSTATUS CMiniportTopology::BuildConnections()
{
    // Room for every edge: one per source of each node (one for a node without sources), one per pin.
    ULONGLONG room = m_pinCount;
    for (ULONG i = 0; i < m_nodeCount; ++i) {
        const ULONG sources = m_nodes[i].control->GetSourceCount();
        room += sources ? sources : 1;
    }
    if (!m_connections.AllocateZeroed(NonPagedPoolNx, room, kTopologyTag))
        return STATUS_INSUFFICIENT_RESOURCES;

    ULONG first = 0;
    while (first < m_pinCount && m_pins[first].control->GetKind() != ControlKindOutputTerminal)
        ++first;
    if (first == m_pinCount)
        return STATUS_UNSUCCESSFUL;
    NTSTATUS status = STATUS_SUCCESS;
    for (ULONG i = first; NT_SUCCESS(status) && i < m_pinCount; ++i) {
        const PinEntry& pin = m_pins[i];
        if (pin.control->GetKind() != ControlKindOutputTerminal)
            continue;
        ULONG count = 1, id = 0;
        pin.control->GetSourceIds(&count, &id);
        NodeEntry* sourceNode = count ? NodeOfControl(id) : nullptr;
        const PinEntry* sourcePin = count && !sourceNode ? PinOfControl(id) : nullptr;
        if (sourceNode) {
            status = ConnectNode(sourceNode);
            if (NT_SUCCESS(status))
                status = AddConnection(sourceNode->nodeIndex, 0, PCFILTER_NODE, pin.pinIndex);
        } else if (sourcePin) {
            status = AddConnection(PCFILTER_NODE, sourcePin->pinIndex, PCFILTER_NODE, pin.pinIndex);
        } else {
            status = STATUS_UNSUCCESSFUL;
        }
    }
    if (!NT_SUCCESS(status))
        return status;

    // The table lists the newest first.
    if (!m_connectionDescriptors.AllocateZeroed(PagedPool, m_connectionCount, kTopologyTag))
        return STATUS_INSUFFICIENT_RESOURCES;
    for (ULONG i = 0; i < m_connectionCount; ++i)
        m_connectionDescriptors[i] = m_connections[m_connectionCount - 1 - i];
    return STATUS_SUCCESS;
}

// ---- teardown and events

void CMiniportTopology::FreeAll()
{
    if (m_callbackRegistration && m_hal)
        m_hal->UnregisterCallback(m_callbackRegistration);
    m_callbackRegistration = nullptr;
    if (m_portEvents)
        m_portEvents->Release();
    m_portEvents = nullptr;
    if (m_port)
        m_port->Release();
    m_port = nullptr;
    m_filterDescriptor.Reset();
    m_pinDescriptors.Reset();
    m_nodeDescriptors.Reset();
    m_connectionDescriptors.Reset();
    m_connections.Reset();
    m_connectionCount = 0;
    for (ULONG i = 0; i < m_nodeCount; ++i)
        m_nodes[i].control->Release();
    m_nodes.Reset();
    m_nodeCount = 0;
    for (ULONG i = 0; i < m_pinCount; ++i)
        m_pins[i].control->Release();
    m_pins.Reset();
    m_pinCount = 0;
    m_subdeviceName.Reset();
    if (m_hal)
        m_hal->Release();
    m_hal = nullptr;
}

void CMiniportTopology::ControlChange(PVOID context, PVOID argument1, PVOID argument2)
{
    (void)argument2;
    auto* miniport = static_cast<CMiniportTopology*>(context);
    const auto* record = static_cast<const ControlChangeRecord*>(argument1);
    if (!miniport || !record || record->Type != 1 || record->SubType != 1 || !miniport->m_portEvents)
        return;
    const NodeEntry* node = miniport->NodeOfControl(record->ControlId);
    if (!node)
        return;
    GUID set = topology::KSEVENTSETID_AudioControlChange;
    miniport->m_portEvents->GenerateEventList(&set, 0 /* KSEVENT_CONTROL_CHANGE */, FALSE, PCFILTER_NODE, TRUE,
                                              node->nodeIndex);
}

IAudioObject* CMiniportTopology::NodeControl(ULONG nodeIndex) const
{
    for (ULONG i = 0; i < m_nodeCount; ++i)
        if (m_nodes[i].nodeIndex == nodeIndex)
            return m_nodes[i].control;
    return nullptr;
}

IAudioObject* CMiniportTopology::PinControl(ULONG pinIndex) const
{
    for (ULONG i = 0; i < m_pinCount; ++i)
        if (m_pins[i].pinIndex == pinIndex)
            return m_pins[i].control;
    return nullptr;
}
