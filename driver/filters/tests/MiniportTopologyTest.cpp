// The topology miniport: pins, nodes and connections from the HAL's control graph, the name GUIDs of pins and
// vendor nodes, refused graphs, and the control-change callback.
#include "driver/audioclass/Controls.h"
#include "driver/filters/MiniportTopology.h"
#include "driver/filters/TopologyTables.h"
#include "driver/uac1/tests/UacTestHost.h"

#include <gtest/gtest.h>

#include <cstring>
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

// ---- properties and events ----

// A terminal with jacks; it may count more jacks than it fills records for.
class CJackTerminal : public CTerminalControl
{
public:
    CJackTerminal(PUNKNOWN outer, ULONG id, ULONG kind, ULONG pinKind, ULONG jacks, ULONG counted)
        : CTerminalControl(outer, id, kind), m_counted(counted)
    {
        std::vector<JackRecord> records(jacks);
        for (ULONG j = 0; j < jacks; ++j)
            records[j] = JackRecord{3, 0x00FF0000 + j, 1, 2, 0, 0, j % 2, 1, 1};
        EXPECT_EQ(InitKindsAndJacks(1, &pinKind, jacks, records.data()), STATUS_SUCCESS);
    }
    NTSTATUS GetJackCount(PULONG count, ULONG) override
    {
        *count = m_counted;
        return STATUS_SUCCESS;
    }

private:
    ULONG m_counted;
};

// A vendor control with a value block of a given count; records what SetValues received.
class CBlockVendor : public CVendorControl
{
public:
    CBlockVendor(PUNKNOWN outer, ULONG id, ULONG count) : CVendorControl(outer, id) { m_valueCount = count; }
    NTSTATUS SetValues(ULONG first, ULONG count, PULONG values) override
    {
        calls.push_back({first, count});
        written.assign(values, values + count);
        return STATUS_SUCCESS;
    }
    NTSTATUS GetValues(ULONG first, ULONG count, PULONG values) override
    {
        for (ULONG k = 0; k < count; ++k)
            values[k] = 100 + first + k;
        return STATUS_SUCCESS;
    }
    std::vector<std::pair<ULONG, ULONG>> calls;
    std::vector<ULONG> written;
};

class TopologyPropertyTest : public MiniportTopologyTest
{
protected:
    // GET, SET or BASICSUPPORT of (set, id) on a node or, with node F, on the filter; value prefilled with 0xAB.
    NTSTATUS Send(ULONG node, const GUID& set, ULONG id, ULONG verb, std::vector<ULONG> instance, ULONG room,
                  ULONG pin = F)
    {
        value.assign(room + 4, 0xAB);
        valueSize = room;
        return host::SendPortProperty(port, node, pin, set, id, verb, instance.empty() ? nullptr : instance.data(),
                                      static_cast<ULONG>(instance.size() * 4), room ? value.data() : nullptr,
                                      &valueSize);
    }
    ULONG Word(size_t index) const
    {
        ULONG w = 0;
        std::memcpy(&w, value.data() + 4 * index, 4);
        return w;
    }
    std::vector<UCHAR> value;
    ULONG valueSize = 0;
};

const ULONG G = KSPROPERTY_TYPE_GET;
const ULONG S = KSPROPERTY_TYPE_SET;
const ULONG B = KSPROPERTY_TYPE_BASICSUPPORT;

TEST_F(TopologyPropertyTest, LevelBasicSupportShrinksToTheRoomAndOnlyThePrivateSetRaisesTheEvent)
{
    Terminal(0, ControlKindInputTerminal, PinKindStream);
    auto* volume = Add<CVolumeControl>({0}, 1);
    ASSERT_EQ(volume->InitChannels(0, 2, 0, -96 * 65536, 65536 / 2), STATUS_SUCCESS);
    Terminal(2, ControlKindOutputTerminal, PinKindSpeakers, {1});
    ASSERT_EQ(Start(), STATUS_SUCCESS);

    const struct
    {
        ULONG room;
        NTSTATUS status;
        ULONG size;
    } rooms[] = {{96, STATUS_SUCCESS, 88},
                 {48, STATUS_SUCCESS, 40},
                 {40, STATUS_SUCCESS, 40},
                 {8, STATUS_SUCCESS, 4},
                 {2, STATUS_BUFFER_TOO_SMALL, 88}};
    for (const auto& r : rooms) {
        SCOPED_TRACE(r.room);
        EXPECT_EQ(Send(0, KSPROPSETID_Audio, 4, B, {0}, r.room), r.status);
        EXPECT_EQ(valueSize, r.size);
        if (r.room >= 4) {
            EXPECT_EQ(Word(0), 0x203u);
        }
        // What the answer does not cover is zeroed, not left as it was.
        for (ULONG i = r.size; r.room >= 4 && i < r.room; ++i)
            ASSERT_EQ(value[i], 0) << i;
    }
    Send(0, KSPROPSETID_Audio, 4, B, {0}, 96);
    EXPECT_EQ(Word(1), 88u);
    EXPECT_EQ(Word(6), 3u);   // VT_I4
    EXPECT_EQ(Word(8), 1u);   // one members list
    EXPECT_EQ(Word(10), 2u);  // stepped ranges
    EXPECT_EQ(Word(12), 2u);  // two channels
    for (int c = 0; c < 2; ++c) {
        EXPECT_EQ(Word(14 + 4 * c), 65536u / 2);
        EXPECT_EQ(static_cast<LONG>(Word(16 + 4 * c)), -96 * 65536);
        EXPECT_EQ(Word(17 + 4 * c), 0u);
    }

    // The tone properties are in the table of tone nodes only.
    EXPECT_EQ(Send(0, KSPROPSETID_Audio, 14, G, {0}, 4), STATUS_NOT_FOUND);
    EXPECT_EQ(TopologyLevelHandler(nullptr), STATUS_INVALID_PARAMETER);
    const PCPROPERTY_ITEM bass = {&KSPROPSETID_Audio, 14, G, TopologyLevelHandler};
    ULONG channel = 0, level = 0;
    PCPROPERTY_REQUEST direct = {};
    direct.MajorTarget = host::PortMiniport(port);
    direct.Node = 0;
    direct.PropertyItem = &bass;
    direct.Verb = G;
    direct.Instance = &channel;
    direct.InstanceSize = 4;
    direct.Value = &level;
    direct.ValueSize = 4;
    EXPECT_EQ(TopologyLevelHandler(&direct), STATUS_INVALID_PARAMETER);

    // A private level SET raises the control change; the standard one does not.
    host::TakeGeneratedEvents(port);
    const LONG gain = -6 * 65536;
    value.assign(8, 0);
    std::memcpy(value.data(), &gain, 4);
    ULONG size = 4;
    std::vector<ULONG> first = {0};
    ASSERT_EQ(host::SendPortProperty(port, 0, 0, KSPROPSETID_Audio, 4, S, first.data(), 4, value.data(), &size),
              STATUS_SUCCESS);
    EXPECT_TRUE(host::TakeGeneratedEvents(port).empty());
    const LONG other = -12 * 65536;
    std::memcpy(value.data(), &other, 4);
    ASSERT_EQ(host::SendPortProperty(port, 0, 0, KSPROPSETID_PrivateAudio, 3, S, first.data(), 4, value.data(), &size),
              STATUS_SUCCESS);
    const std::vector<host::GeneratedEvent> events = host::TakeGeneratedEvents(port);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].nodeId, 0u);
    EXPECT_EQ(Send(0, KSPROPSETID_Audio, 4, G, {0}, 4), STATUS_SUCCESS);
    EXPECT_EQ(static_cast<LONG>(Word(0)), other);
    EXPECT_EQ(Send(0, KSPROPSETID_Audio, 4, G, {0}, 2), STATUS_INVALID_PARAMETER);
}

TEST_F(TopologyPropertyTest, VendorBlockSizesAreCheckedWithoutWrapping)
{
    Terminal(0, ControlKindInputTerminal, PinKindStream);
    auto* four = Add<CBlockVendor>({0}, 1, 4);
    auto* five = Add<CBlockVendor>({1}, 2, 5);
    Terminal(3, ControlKindOutputTerminal, PinKindHeadphones, {2});
    ASSERT_EQ(Start(), STATUS_SUCCESS);
    // Node 0 is the control nearest the output (the five-value one).
    const struct
    {
        const char* name;
        ULONG node;
        std::vector<ULONG> instance;
        NTSTATUS status;
    } sets[] = {
        {"2 + 3 above 4 values", 1, {2, 3, 7, 8, 9}, STATUS_INVALID_PARAMETER},
        {"2 + 3 within 5 values", 0, {2, 3, 7, 8, 9}, STATUS_SUCCESS},
        {"the count and the instance disagree", 0, {2, 3, 7, 8}, STATUS_INVALID_PARAMETER},
        {"first and count wrap in 32 bits", 0, {0xC0000000, 0x40000001, 7}, STATUS_INVALID_PARAMETER},
    };
    for (const auto& c : sets) {
        SCOPED_TRACE(c.name);
        four->calls.clear();
        five->calls.clear();
        EXPECT_EQ(Send(c.node, KSPROPSETID_VendorControl, 4, S, c.instance, 4), c.status);
        CBlockVendor* target = c.node == 0 ? five : four;
        EXPECT_EQ(target->calls.size(), c.status == STATUS_SUCCESS ? 1u : 0u);
    }
    EXPECT_EQ(five->written, (std::vector<ULONG>{7, 8, 9}));

    // A GET block: the head and the values; the range is bounded by the value count too.
    EXPECT_EQ(Send(1, KSPROPSETID_VendorControl, 4, G, {1, 2}, 16), STATUS_SUCCESS);
    EXPECT_EQ(valueSize, 16u);
    EXPECT_EQ(Word(0), 16u);
    EXPECT_EQ(Word(1), 2u);
    EXPECT_EQ(Word(2), 101u);
    EXPECT_EQ(Word(3), 102u);
    EXPECT_EQ(Send(1, KSPROPSETID_VendorControl, 4, G, {3, 2}, 64), STATUS_INVALID_PARAMETER);
    EXPECT_EQ(Send(1, KSPROPSETID_VendorControl, 4, G, {1, 0x40000000}, 64), STATUS_INVALID_PARAMETER);
    EXPECT_EQ(Send(1, KSPROPSETID_VendorControl, 2, G, {}, 4), STATUS_SUCCESS);
    EXPECT_EQ(Word(0), 4u);
    // The on/off value travels as the device-specific property.
    EXPECT_EQ(Send(1, KSPROPSETID_Audio, 28, S, {0}, 4), STATUS_UNSUCCESSFUL);  // the generic control refuses
    EXPECT_EQ(Send(1, KSPROPSETID_Audio, 28, B, {0}, 96), STATUS_SUCCESS);
    EXPECT_EQ(valueSize, 80u);
    GUID member = {};
    std::memcpy(&member, value.data() + 60, sizeof(GUID));
    EXPECT_TRUE(IsEqualGUID(member, KSPROPSETID_VendorControl));
}

TEST_F(TopologyPropertyTest, JackDescriptionsAskForTheirSizeAndCopyNothingOfThePool)
{
    Add<CJackTerminal>({}, 0, ControlKindInputTerminal, PinKindStream, 0, 0);
    Add<CMuteControl>({0}, 1);
    Add<CJackTerminal>({1}, 2, ControlKindOutputTerminal, PinKindHeadphones, 1, 1);
    ASSERT_EQ(Start(), STATUS_SUCCESS);
    const ULONG pin = PinOf(2);
    EXPECT_EQ(Send(F, KSPROPSETID_Jack, 1, G, {pin}, 0), STATUS_BUFFER_OVERFLOW);
    EXPECT_EQ(valueSize, 36u);
    EXPECT_EQ(Send(F, KSPROPSETID_Jack, 1, G, {pin}, 20), STATUS_BUFFER_TOO_SMALL);
    ASSERT_EQ(Send(F, KSPROPSETID_Jack, 1, G, {pin}, 36), STATUS_SUCCESS);
    EXPECT_EQ(Word(0), 36u);
    EXPECT_EQ(Word(1), 1u);
    EXPECT_EQ(Word(2), 3u);           // channel mapping
    EXPECT_EQ(Word(3), 0x00FF0000u);  // colour
    EXPECT_EQ(Word(8), 1u);           // connected
    ASSERT_EQ(Send(F, KSPROPSETID_Jack, 2, G, {pin}, 16), STATUS_SUCCESS);
    EXPECT_EQ(Word(2), 0u);
    EXPECT_EQ(Word(3), 1u);  // presence detection
    EXPECT_EQ(Send(F, KSPROPSETID_Jack, 1, G, {PinOf(0)}, 64), STATUS_INVALID_DEVICE_REQUEST);
    EXPECT_EQ(Send(F, KSPROPSETID_Jack, 1, G, {7}, 64), STATUS_INVALID_DEVICE_REQUEST);
    EXPECT_EQ(Send(F, KSPROPSETID_Jack, 1, B, {pin}, 2), STATUS_BUFFER_TOO_SMALL);
    EXPECT_EQ(valueSize, 0u);
    EXPECT_EQ(Send(F, KSPROPSETID_Jack, 1, B, {pin}, 40), STATUS_SUCCESS);
    EXPECT_EQ(Word(0), 0x201u);
    EXPECT_EQ(Send(F, KSPROPSETID_PinInfo, 1, G, {pin}, 0), STATUS_BUFFER_OVERFLOW);
    EXPECT_EQ(valueSize, 32u);
    EXPECT_EQ(Send(F, KSPROPSETID_PrivateAudio, 2, G, {}, 4), STATUS_SUCCESS);
    EXPECT_EQ(Word(0), 0x00030000u);
}

TEST_F(TopologyPropertyTest, JackRecordsTheTerminalDoesNotFillAreZero)
{
    Terminal(0, ControlKindInputTerminal, PinKindStream);
    Add<CMuteControl>({0}, 1);
    Add<CJackTerminal>({1}, 2, ControlKindOutputTerminal, PinKindHeadphones, 1, 2);
    ASSERT_EQ(Start(), STATUS_SUCCESS);
    ASSERT_EQ(Send(F, KSPROPSETID_Jack, 1, G, {PinOf(2)}, 64), STATUS_SUCCESS);
    EXPECT_EQ(valueSize, 64u);
    EXPECT_EQ(Word(1), 2u);
    for (size_t w = 9; w < 16; ++w)
        EXPECT_EQ(Word(w), 0u) << w;
}

TEST_F(TopologyPropertyTest, ControlChangeEventsAreAddedOnExistingNodesOnly)
{
    Terminal(0, ControlKindInputTerminal, PinKindStream);
    Add<CMuteControl>({0}, 1);
    Terminal(2, ControlKindOutputTerminal, PinKindSpeakers, {1});
    ASSERT_EQ(Start(), STATUS_SUCCESS);
    KSEVENT_ENTRY entry = {};
    PCEVENT_REQUEST request = {};
    request.MajorTarget = host::PortMiniport(port);
    request.EventEntry = &entry;
    request.Verb = PCEVENT_VERB_ADD;
    request.Node = filter->NodeCount;
    EXPECT_EQ(TopologyControlChangeEventHandler(&request), STATUS_INVALID_PARAMETER);
    request.Node = 0;
    EXPECT_EQ(TopologyControlChangeEventHandler(&request), STATUS_SUCCESS);
    request.Verb = PCEVENT_VERB_REMOVE;
    EXPECT_EQ(TopologyControlChangeEventHandler(&request), STATUS_SUCCESS);
    request.Verb = 8;
    EXPECT_EQ(TopologyControlChangeEventHandler(&request), STATUS_INVALID_PARAMETER);
    request.Verb = PCEVENT_VERB_ADD;
    request.EventEntry = nullptr;
    EXPECT_EQ(TopologyControlChangeEventHandler(&request), STATUS_UNSUCCESSFUL);
    host::RemovePortEvent(port, &entry);
}

}  // namespace
