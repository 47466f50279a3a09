// Wave-cyclic and topology ports: miniport initialisation, property dispatch by automation table, events.
#include "driver/host/PortClass.h"
#include "driver/host/testing/HostTest.h"

namespace {

const ULONG kTag = 'troT';
const GUID kSet = {0xA1B2C3D4, 1, 2, {3, 4, 5, 6, 7, 8, 9, 10}};
const GUID kOtherSet = {0xA1B2C3D5, 1, 2, {3, 4, 5, 6, 7, 8, 9, 10}};

ULONG g_level = 0;

// Reads or writes one ULONG with the usual size negotiation.
NTSTATUS LevelHandler(PPCPROPERTY_REQUEST request)
{
    if (request->ValueSize < sizeof(ULONG)) {
        bool sizeQuery = request->ValueSize == 0;
        request->ValueSize = sizeof(ULONG);
        return sizeQuery ? STATUS_BUFFER_OVERFLOW : STATUS_BUFFER_TOO_SMALL;
    }
    if (request->Verb & KSPROPERTY_TYPE_GET)
        *static_cast<PULONG>(request->Value) = g_level + request->Node * 1000;
    else
        g_level = *static_cast<PULONG>(request->Value);
    request->ValueSize = sizeof(ULONG);
    return STATUS_SUCCESS;
}

const PCPROPERTY_ITEM kNodeProperties[] = {
    {&kSet, 1, PCPROPERTY_ITEM_FLAG_GET | PCPROPERTY_ITEM_FLAG_SET, LevelHandler},
};
const PCAUTOMATION_TABLE kNodeTable = {
    sizeof(PCPROPERTY_ITEM), ARRAYSIZE(kNodeProperties), kNodeProperties, 0, 0, nullptr, 0, 0, nullptr, 0};
const PCNODE_DESCRIPTOR kNodes[] = {{0, nullptr, &kSet, nullptr}, {0, &kNodeTable, &kSet, nullptr}};
const PCFILTER_DESCRIPTOR kFilter = {
    0, nullptr, sizeof(PCPIN_DESCRIPTOR), 0, nullptr, sizeof(PCNODE_DESCRIPTOR), ARRAYSIZE(kNodes), kNodes, 0, nullptr,
    0, nullptr};

class CMiniport : public IMiniportTopology, public CUnknown
{
public:
    CMiniport() : CUnknown(nullptr) {}
    ~CMiniport() override
    {
        if (m_port)
            m_port->Release();
    }
    DECLARE_STD_UNKNOWN()
    NTSTATUS GetDescription(PPCFILTER_DESCRIPTOR* description) override
    {
        *description = const_cast<PPCFILTER_DESCRIPTOR>(&kFilter);
        return STATUS_SUCCESS;
    }
    NTSTATUS DataRangeIntersection(ULONG, PKSDATARANGE, PKSDATARANGE, ULONG, PVOID, PULONG) override
    {
        return STATUS_NOT_IMPLEMENTED;
    }
    NTSTATUS Init(PUNKNOWN, PRESOURCELIST, PPORTTOPOLOGY port) override
    {
        m_port = port;
        m_port->AddRef();  // as miniports keep their port
        return STATUS_SUCCESS;
    }
    PPORTTOPOLOGY m_port = nullptr;
};

NTSTATUS CMiniport::NonDelegatingQueryInterface(REFIID iid, PVOID* object)
{
    if (IsEqualGUID(iid, IID_IMiniportTopology) || IsEqualGUID(iid, IID_IMiniport))
        return AnswerQuery(static_cast<IMiniportTopology*>(this), object);
    return CUnknown::NonDelegatingQueryInterface(iid, object);
}

class PortTest : public host::HostTest
{};

TEST_F(PortTest, TopologyPortInitialisesItsMiniportAndDispatchesNodeProperties)
{
    PPORT port = nullptr;
    const GUID unknownClass = {1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}};
    EXPECT_EQ(PcNewPort(&port, unknownClass), STATUS_INVALID_PARAMETER);
    ASSERT_EQ(PcNewPort(&port, CLSID_PortTopology), STATUS_SUCCESS);
    IPortClsVersion* version = nullptr;
    ASSERT_EQ(port->QueryInterface(IID_IPortClsVersion, reinterpret_cast<PVOID*>(&version)), STATUS_SUCCESS);
    EXPECT_EQ(version->GetVersion(), static_cast<DWORD>(kVersionWinServer2003));
    version->Release();

    host::PhysicalDeviceInfo info;
    PDEVICE_OBJECT pdo = host::CreatePhysicalDevice(info);
    auto* miniport = new (NonPagedPoolNx, kTag) CMiniport();
    miniport->AddRef();
    ASSERT_EQ(port->Init(pdo, nullptr, miniport->NonDelegatingUnknown(), nullptr, nullptr), STATUS_SUCCESS);
    EXPECT_NE(miniport->m_port, nullptr);
    EXPECT_EQ(host::PortFilterDescription(port), &kFilter);

    struct Case
    {
        const char* name;
        ULONG node;
        const GUID* set;
        ULONG id;
        ULONG verb;
        ULONG size;
        NTSTATUS status;
        ULONG sizeAfter;
    } cases[] = {
        {"set", 1, &kSet, 1, KSPROPERTY_TYPE_SET | KSPROPERTY_TYPE_TOPOLOGY, 4, STATUS_SUCCESS, 4},
        {"get", 1, &kSet, 1, KSPROPERTY_TYPE_GET | KSPROPERTY_TYPE_TOPOLOGY, 4, STATUS_SUCCESS, 4},
        {"size query", 1, &kSet, 1, KSPROPERTY_TYPE_GET, 0, STATUS_BUFFER_OVERFLOW, 4},
        {"verb not offered", 1, &kSet, 1, KSPROPERTY_TYPE_BASICSUPPORT, 4, STATUS_NOT_FOUND, 4},
        {"other set", 1, &kOtherSet, 1, KSPROPERTY_TYPE_GET, 4, STATUS_NOT_FOUND, 4},
        {"node without a table", 0, &kSet, 1, KSPROPERTY_TYPE_GET, 4, STATUS_NOT_FOUND, 4},
        {"node out of range", 2, &kSet, 1, KSPROPERTY_TYPE_GET, 4, STATUS_INVALID_PARAMETER, 4},
    };
    ULONG value = 7;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ULONG size = c.size;
        EXPECT_EQ(host::SendPortProperty(port, c.node, ULONG(-1), *c.set, c.id, c.verb, nullptr, 0, &value, &size),
                  c.status);
        EXPECT_EQ(size, c.sizeAfter);
    }
    EXPECT_EQ(value, 1007u);  // the get saw the set's value on node 1

    IPortEvents* events = nullptr;
    ASSERT_EQ(port->QueryInterface(IID_IPortEvents, reinterpret_cast<PVOID*>(&events)), STATUS_SUCCESS);
    KEVENT signalled;
    KeInitializeEvent(&signalled, NotificationEvent, FALSE);
    KSEVENT_ENTRY entry = {};
    entry.Set = kSet;
    entry.Id = 0;
    entry.NodeId = 1;
    entry.Event = &signalled;
    events->AddEventToEventList(&entry);
    GUID set = kSet;
    events->GenerateEventList(&set, 0, FALSE, 0, TRUE, 0);
    EXPECT_EQ(KeReadStateEvent(&signalled), 0);
    events->GenerateEventList(&set, 0, FALSE, 0, TRUE, 1);
    EXPECT_EQ(KeReadStateEvent(&signalled), 1);
    EXPECT_EQ(host::TakeGeneratedEvents(port).size(), 2u);
    events->Release();

    // The port and its miniport hold each other until port class lets the miniport go.
    miniport->Release();
    host::ReleasePortMiniport(port);
    EXPECT_EQ(port->Release(), 0u);
    EXPECT_EQ(host::PoolOutstanding(kTag).blocks, 0u);
    host::DeletePhysicalDevice(pdo);
}

}  // namespace
