// CMiniportTopology: the adapter's topology miniport ("GlobalTopo"). Its filter is the kernel-streaming picture
// of the HAL's control graph: terminals become pins, the other controls nodes, their source lists connections.
#pragma once

#include "driver/audioclass/UacInterfaces.h"
#include "driver/host/PoolBuffer.h"

inline constexpr ULONG kTopologyTag = 'OPOT';  // "TOPO"
inline constexpr size_t kTopologyNameChars = 51;

// The miniport from poolType (tag "TOPO"), as its non-delegating IUnknown with one reference;
// STATUS_INSUFFICIENT_RESOURCES when the pool is exhausted.
NTSTATUS CreateMiniportTopology(PUNKNOWN* unknown, REFCLSID classId, PUNKNOWN outer, POOL_TYPE poolType);

class CMiniportTopology : public IMiniportTopology, public IPowerNotify, public ISubdeviceInfo, public CUnknown
{
public:
    explicit CMiniportTopology(PUNKNOWN outer) : CUnknown(outer) {}
    // On the last reference: the callback goes first, then the port, the tables and lists, the HAL.
    ~CMiniportTopology() override;

    DECLARE_STD_UNKNOWN()

    // IMiniport; read-only after Init, so callable without a lock.
    NTSTATUS GetDescription(PPCFILTER_DESCRIPTOR* description) override;
    NTSTATUS DataRangeIntersection(ULONG pinId, PKSDATARANGE dataRange, PKSDATARANGE matchingDataRange,
                                   ULONG outputBufferLength, PVOID resultantFormat,
                                   PULONG resultantFormatLength) override;
    // IMiniportTopology; the port calls it once at PASSIVE_LEVEL during device start. A failure leaves no
    // tables behind.
    NTSTATUS Init(PUNKNOWN unknownAdapter, PRESOURCELIST resourceList, PPORTTOPOLOGY port) override;

    // IPowerNotify; port class calls it on each device power change.
    void PowerChangeNotify(POWER_STATE powerState) override;

    // ISubdeviceInfo. LookupNodeIndex: in, a terminal's control id; out, its pin index.
    NTSTATUS LookupNodeIndex(PULONG index) override;
    NTSTATUS GetSubdeviceName(PCWSTR* name) override;

    DEVICE_POWER_STATE DevicePowerState() const { return m_devicePowerState; }

    // For the property handlers (the lists are read-only after Init): the control of a node or pin index
    // (borrowed), null when the list has none.
    IAudioObject* NodeControl(ULONG nodeIndex) const;
    IAudioObject* PinControl(ULONG pinIndex) const;
    ULONG NodeCount() const { return m_nodeCount; }
    ULONG PinCount() const { return m_pinCount; }
    IPortEvents* PortEvents() const { return m_portEvents; }

private:
    struct PinEntry
    {
        IAudioObject* control;  // referenced
        ULONG pinIndex;
        ULONG pinKind;
        GUID name;  // this pin's own name buffer, when its name comes from a setting
    };
    struct NodeEntry
    {
        IAudioObject* control;  // referenced
        ULONG nodeIndex;
        GUID name;    // this node's own name buffer, for a vendor control
        bool onPath;  // on the walk's current path: meeting it again is a cycle
        bool walked;  // its own connections are in the list
    };

    NTSTATUS BuildLists();
    NTSTATUS BuildDescriptor();
    NTSTATUS BuildPins();
    NTSTATUS BuildNodes();
    NTSTATUS BuildConnections();
    NTSTATUS ConnectNode(NodeEntry* node);
    NTSTATUS AddConnection(ULONG fromNode, ULONG fromNodePin, ULONG toNode, ULONG toNodePin);
    NodeEntry* NodeOfControl(ULONG id) const;
    PinEntry* PinOfControl(ULONG id) const;
    void FreeAll();

    // The adapter HAL's control-change callback: raises KSEVENT_CONTROL_CHANGE on the node of the control.
    // Any thread and level; reads the node list only.
    static void ControlChange(PVOID context, PVOID argument1, PVOID argument2);

    CPoolBuffer<PCFILTER_DESCRIPTOR> m_filterDescriptor;
    CPoolBuffer<PCPIN_DESCRIPTOR> m_pinDescriptors;
    CPoolBuffer<PCNODE_DESCRIPTOR> m_nodeDescriptors;
    CPoolBuffer<PCCONNECTION_DESCRIPTOR> m_connectionDescriptors;
    IPortTopology* m_port = nullptr;      // referenced
    IPortEvents* m_portEvents = nullptr;  // referenced
    CPoolBuffer<WCHAR> m_subdeviceName;
    PVOID m_callbackRegistration = nullptr;
    IAudioHal* m_hal = nullptr;  // referenced
    DEVICE_POWER_STATE m_devicePowerState = PowerDeviceD0;
    CPoolBuffer<PinEntry> m_pins;                        // pin-list order = pin index
    CPoolBuffer<NodeEntry> m_nodes;                      // node-list order = node index
    CPoolBuffer<PCCONNECTION_DESCRIPTOR> m_connections;  // oldest first; the table lists them newest first
    ULONG m_pinCount = 0;
    ULONG m_nodeCount = 0;
    ULONG m_connectionCount = 0;
};
