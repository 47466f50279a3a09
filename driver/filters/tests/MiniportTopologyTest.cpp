// The topology miniport: pins, nodes and connections from the HAL's control graph, the name GUIDs of pins and
// vendor nodes, refused graphs, and the control-change callback.
#include "driver/audioclass/Controls.h"
#include "driver/filters/MiniportTopology.h"
#include "driver/filters/TopologyTables.h"
#include "driver/uac1/tests/UacTestHost.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace uactest;
using namespace topology;

const ULONG F = PCFILTER_NODE;

// A terminal of one pin kind.
class CTestTerminal : public CTerminalControl
{
public:
    CTestTerminal(PUNKNOWN outer, ULONG id, ULONG kind, ULONG pinKind) : CTerminalControl(outer, id, kind)
    {
        EXPECT_EQ(InitKindsAndJacks(1, &pinKind, 0, nullptr), STATUS_SUCCESS);
    }
};

class CTestVendor : public CVendorControl
{
public:
    CTestVendor(PUNKNOWN outer, ULONG id, const GUID& identifier) : CVendorControl(outer, id)
    {
        m_identifier = identifier;
    }
};

std::string Text(const PCCONNECTION_DESCRIPTOR& c)
{
    auto end = [](ULONG v) { return v == F ? std::string("F") : std::to_string(v); };
    return "{" + end(c.FromNode) + "," + std::to_string(c.FromNodePin) + "," + end(c.ToNode) + ","
        + std::to_string(c.ToNodePin) + "}";
}

class MiniportTopologyTest : public UacTest
{
public:
    void SetUp() override
    {
        UacTest::SetUp();
        MakeHal();
    }
    void TearDown() override
    {
        if (port) {
            host::ReleasePortMiniport(port);
            port->Release();
        }
        port = nullptr;
        UacTest::TearDown();
    }

    template <class T, class... Args>
    T* Add(std::vector<ULONG> sources, Args... args)
    {
        T* object = new (NonPagedPoolNx, kTestTag) T(nullptr, args...);
        object->AddRef();
        if (!sources.empty())
            object->SetSourceIds(static_cast<ULONG>(sources.size()), sources.data());
        EXPECT_EQ(hal->AddAudioObject(object), STATUS_SUCCESS);
        object->Release();
        return object;
    }
    // id and pin kind of a terminal; kind 0 input, 1 output.
    void Terminal(ULONG id, ULONG kind, ULONG pinKind, std::vector<ULONG> sources = {})
    {
        Add<CTestTerminal>(sources, id, kind, pinKind);
    }

    // The port and miniport as device start makes them; the status of the port's Init.
    NTSTATUS Start()
    {
        EXPECT_EQ(PcNewPort(reinterpret_cast<PPORT*>(&port), CLSID_PortTopology), STATUS_SUCCESS);
        PUNKNOWN unknown = nullptr;
        EXPECT_EQ(CreateMiniportTopology(&unknown, GUID(), nullptr, NonPagedPoolNx), STATUS_SUCCESS);
        NTSTATUS status = port->Init(m_fdo, nullptr, unknown, static_cast<IAudioHal*>(hal), nullptr);
        if (NT_SUCCESS(status)) {
            PVOID face = nullptr;
            EXPECT_EQ(unknown->QueryInterface(IID_ISubdeviceInfo, &face), STATUS_SUCCESS);
            info = static_cast<ISubdeviceInfo*>(face);
            info->Release();  // the port keeps the miniport
        }
        unknown->Release();
        filter = host::PortFilterDescription(port);
        return status;
    }
    std::vector<std::string> Connections() const
    {
        std::vector<std::string> out;
        for (ULONG i = 0; i < filter->ConnectionCount; ++i)
            out.push_back(Text(filter->Connections[i]));
        return out;
    }
    const KSPIN_DESCRIPTOR& Pin(ULONG i) const { return filter->Pins[i].KsPinDescriptor; }
    const PCNODE_DESCRIPTOR& Node(ULONG i) const { return filter->Nodes[i]; }
    ULONG PinOf(ULONG id) const
    {
        ULONG index = id;
        EXPECT_EQ(info->LookupNodeIndex(&index), STATUS_SUCCESS) << "control " << id;
        return index;
    }

    IPortTopology* port = nullptr;
    ISubdeviceInfo* info = nullptr;  // borrowed
    const PCFILTER_DESCRIPTOR* filter = nullptr;
};

TEST_F(MiniportTopologyTest, RenderOnlyDeviceGivesPinsNodesAndConnectionsInOrder)
{
    Terminal(0, ControlKindInputTerminal, PinKindStream);
    Add<CMuteControl>({0}, 1);
    Add<CVolumeControl>({1}, 2);
    Terminal(3, ControlKindOutputTerminal, PinKindSpeakers, {2});
    ASSERT_EQ(Start(), STATUS_SUCCESS);
    ASSERT_TRUE(filter);

    ASSERT_EQ(filter->PinCount, 2u);
    EXPECT_EQ(Pin(0).DataFlow, KSPIN_DATAFLOW_IN);
    EXPECT_TRUE(IsEqualGUID(*Pin(0).Category, KSCATEGORY_AUDIO));
    EXPECT_EQ(Pin(1).DataFlow, KSPIN_DATAFLOW_OUT);
    EXPECT_TRUE(IsEqualGUID(*Pin(1).Category, KSNODETYPE_SPEAKER));
    EXPECT_EQ(Pin(1).Name, nullptr);
    ASSERT_EQ(Pin(1).DataRangesCount, 1u);
    EXPECT_TRUE(IsEqualGUID(Pin(1).DataRanges[0]->SubFormat, KSDATAFORMAT_SUBTYPE_ANALOG));
    ASSERT_EQ(filter->NodeCount, 2u);
    EXPECT_TRUE(IsEqualGUID(*Node(0).Type, KSNODETYPE_VOLUME));
    EXPECT_EQ(Node(0).AutomationTable, &g_topologyTableVolume);
    EXPECT_TRUE(IsEqualGUID(*Node(1).Type, KSNODETYPE_MUTE));
    EXPECT_EQ(Node(1).AutomationTable, &g_topologyTableMute);
    EXPECT_EQ(Connections(), (std::vector<std::string>{"{0,0,F,1}", "{1,0,0,1}", "{F,0,1,1}"}));
    ASSERT_EQ(filter->CategoryCount, 3u);
    EXPECT_TRUE(IsEqualGUID(filter->Categories[2], GUID_ENUM_PRIVATE_INTERFACE));
    EXPECT_EQ(filter->AutomationTable, &g_topologyFilterTable);

    PCWSTR name = nullptr;
    ASSERT_EQ(info->GetSubdeviceName(&name), STATUS_SUCCESS);
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(name)), u"GlobalTopo");
    EXPECT_EQ(PinOf(3), 1u);
    ULONG index = 2;  // the volume: a node, not a pin
    EXPECT_EQ(info->LookupNodeIndex(&index), STATUS_UNSUCCESSFUL);
    EXPECT_EQ(index, 0u);

    // A value change of the mute reaches clients as a control change on its node; other records do nothing.
    ControlChangeRecord record = {1, 1, 1, 0, 0};
    ExNotifyCallback(hal->GetCallbackObject(), &record, nullptr);
    ControlChangeRecord terminal = {1, 1, 3, 0, 0};
    ExNotifyCallback(hal->GetCallbackObject(), &terminal, nullptr);
    ControlChangeRecord other = {2, 1, 1, 0, 0};
    ExNotifyCallback(hal->GetCallbackObject(), &other, nullptr);
    const std::vector<host::GeneratedEvent> events = host::TakeGeneratedEvents(port);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_TRUE(IsEqualGUID(events[0].set, KSEVENTSETID_AudioControlChange));
    EXPECT_EQ(events[0].id, 0u);
    EXPECT_TRUE(events[0].nodeEvent);
    EXPECT_EQ(events[0].nodeId, 1u);
}

// From descriptors: two streaming input terminals, each into its own output terminal.
TEST_F(MiniportTopologyTest, LaterStreamingTerminalTakesPinZero)
{
    ASSERT_EQ(Parse({InputTerminal(1, 0x0101), OutputTerminal(2, 0x0301, 1), InputTerminal(3, 0x0101),
                     OutputTerminal(4, 0x0302, 3)}),
              STATUS_SUCCESS);
    ASSERT_EQ(hal->GetAudioObjectCount(), 4u);
    ASSERT_EQ(Start(), STATUS_SUCCESS);
    const ULONG firstStream = hal->Control(0)->GetId(), speaker = hal->Control(1)->GetId();
    const ULONG secondStream = hal->Control(2)->GetId(), headphones = hal->Control(3)->GetId();
    EXPECT_EQ(PinOf(secondStream), 0u);
    EXPECT_EQ(PinOf(firstStream), 1u);
    EXPECT_EQ(PinOf(speaker), 2u);
    EXPECT_EQ(PinOf(headphones), 3u);
    EXPECT_TRUE(IsEqualGUID(*Pin(3).Category, KSNODETYPE_HEADPHONES));
    EXPECT_EQ(filter->NodeCount, 0u);
    EXPECT_EQ(Connections(), (std::vector<std::string>{"{F,0,F,3}", "{F,1,F,2}"}));
}

// Each pin and vendor node keeps its own name GUID (the fault: one buffer per class, so every pin or node of
// the class showed the GUID read last); a name value that is not 16 bytes counts as absent.
TEST_F(MiniportTopologyTest, PinsAndVendorNodesCarryTheirOwnNames)
{
    const GUID first = {0x11111111, 0x1111, 0x1111, {1, 1, 1, 1, 1, 1, 1, 1}};
    const GUID second = {0x22222222, 0x2222, 0x2222, {2, 2, 2, 2, 2, 2, 2, 2}};
    const GUID line = {0x33333333, 0x3333, 0x3333, {3, 3, 3, 3, 3, 3, 3, 3}};
    const ULONG shortName = 0x44444444;
    host::WriteRegistryValue(kSettings, u"SpdifInName_01", REG_BINARY, &first, sizeof(first));
    host::WriteRegistryValue(kSettings, u"SpdifInName_02", REG_BINARY, &shortName, sizeof(shortName));
    host::WriteRegistryValue(kSettings, u"LineInName_03", REG_BINARY, &line, sizeof(line));
    Terminal(0, ControlKindInputTerminal, PinKindStream);
    Terminal(1, ControlKindInputTerminal, PinKindSpdif);
    Terminal(2, ControlKindInputTerminal, PinKindSpdif);
    Terminal(3, ControlKindInputTerminal, PinKindLine);
    Add<CTestVendor>({0}, 4, first);
    Add<CTestVendor>({4}, 5, second);
    Terminal(6, ControlKindOutputTerminal, PinKindHeadphones, {5});
    ASSERT_EQ(Start(), STATUS_SUCCESS);

    ASSERT_EQ(filter->PinCount, 5u);
    ASSERT_TRUE(Pin(1).Name);
    EXPECT_TRUE(IsEqualGUID(*Pin(1).Name, first));
    ASSERT_TRUE(Pin(2).Name);
    EXPECT_TRUE(IsEqualGUID(*Pin(2).Name, PINNAME_SPDIF_IN));
    ASSERT_TRUE(Pin(3).Name);
    EXPECT_TRUE(IsEqualGUID(*Pin(3).Name, line));
    EXPECT_TRUE(IsEqualGUID(*Pin(3).Category, KSNODETYPE_LINE_CONNECTOR));
    ASSERT_EQ(filter->NodeCount, 2u);
    ASSERT_TRUE(Node(0).Name && Node(1).Name);
    EXPECT_TRUE(IsEqualGUID(*Node(0).Name, second));
    EXPECT_TRUE(IsEqualGUID(*Node(1).Name, first));
    EXPECT_EQ(Node(0).AutomationTable, &g_topologyTableVendorControl);
}

// A source list that leads back to a node on the walk's path is refused (the fault: unbounded recursion).
TEST_F(MiniportTopologyTest, CycleInTheSourceListsFailsInit)
{
    Terminal(0, ControlKindInputTerminal, PinKindStream);
    Add<CMuteControl>({2}, 1);
    Add<CVolumeControl>({1}, 2);
    Terminal(3, ControlKindOutputTerminal, PinKindSpeakers, {2});
    EXPECT_EQ(Start(), STATUS_UNSUCCESSFUL);
    EXPECT_EQ(filter, nullptr);
    EXPECT_EQ(host::PoolOutstanding(kTopologyTag).blocks, 0u);
}

// A volume feeding two mutes that meet in a sum: the volume's own connections are listed once, and its edge to
// each mute is listed (the fault: a source walked before lost its edge to the second consumer).
TEST_F(MiniportTopologyTest, SharedSourceFeedsTwoNodes)
{
    Terminal(0, ControlKindInputTerminal, PinKindStream);
    Add<CVolumeControl>({0}, 1);
    Add<CMuteControl>({1}, 2);
    Add<CMuteControl>({1}, 3);
    Add<CSumControl>({2, 3}, 4);
    Terminal(5, ControlKindOutputTerminal, PinKindSpeakers, {4});
    ASSERT_EQ(Start(), STATUS_SUCCESS);
    // Nodes: 0 sum, 1 second mute, 2 first mute, 3 volume.
    ASSERT_EQ(filter->NodeCount, 4u);
    EXPECT_TRUE(IsEqualGUID(*Node(0).Type, KSNODETYPE_SUM));
    EXPECT_EQ(Node(0).AutomationTable, nullptr);
    EXPECT_EQ(Connections(),
              (std::vector<std::string>{"{0,0,F,1}", "{1,0,0,2}", "{3,0,1,1}", "{2,0,0,1}", "{3,0,2,1}", "{F,0,3,1}"}));
}

TEST_F(MiniportTopologyTest, UnbuildableGraphsAreRefused)
{
    struct Row
    {
        const char* name;
        NTSTATUS status;
        void (*build)(MiniportTopologyTest*);
    };
    const Row rows[] = {
        {"no output terminal", STATUS_UNSUCCESSFUL,
         [](MiniportTopologyTest* t) { t->Terminal(0, ControlKindInputTerminal, PinKindStream); }},
        {"source neither pin nor node", STATUS_UNSUCCESSFUL,
         [](MiniportTopologyTest* t) { t->Terminal(0, ControlKindOutputTerminal, PinKindSpeakers, {9}); }},
        {"unknown pin kind", STATUS_INVALID_PARAMETER,
         [](MiniportTopologyTest* t) { t->Terminal(0, ControlKindOutputTerminal, 40); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        hal->Release();
        hal = nullptr;
        MakeHal();
        row.build(this);
        EXPECT_EQ(Start(), row.status);
        EXPECT_EQ(filter, nullptr);
        port->Release();
        port = nullptr;
        EXPECT_EQ(host::PoolOutstanding(kTopologyTag).blocks, 0u);
    }
}

TEST_F(MiniportTopologyTest, PoolFailureAtAnyPointOfInitLeavesNothing)
{
    Terminal(0, ControlKindInputTerminal, PinKindStream);
    Add<CMuteControl>({0}, 1);
    Add<CVolumeControl>({1}, 2);
    Terminal(3, ControlKindOutputTerminal, PinKindSpdif, {2});
    PUNKNOWN unknown = nullptr;
    for (size_t n = 0;; ++n) {
        SCOPED_TRACE("allocations allowed: " + std::to_string(n));
        ASSERT_EQ(PcNewPort(reinterpret_cast<PPORT*>(&port), CLSID_PortTopology), STATUS_SUCCESS);
        ASSERT_EQ(CreateMiniportTopology(&unknown, GUID(), nullptr, NonPagedPoolNx), STATUS_SUCCESS);
        host::PoolFailAfter(n);
        const NTSTATUS status = port->Init(m_fdo, nullptr, unknown, static_cast<IAudioHal*>(hal), nullptr);
        host::PoolFailAfter(SIZE_MAX);
        unknown->Release();
        if (NT_SUCCESS(status))
            break;
        port->Release();
        port = nullptr;
        ASSERT_EQ(host::PoolOutstanding(kTopologyTag).blocks, 0u);
        ASSERT_LT(n, 200u);
    }
}

}  // namespace
