// Kernel streaming through port class: a small driver of the tests' own (a topology and a wave-cyclic
// miniport) loaded and started by the PnP manager, its filters and pins driven by the audio-engine client.
#include "driver/host/Registry.h"
#include "driver/host/Rtl.h"
#include "driver/host/ks/AudioEngineClient.h"
#include "driver/host/ks/KsPort.h"
#include "driver/host/ks/PnpManager.h"
#include "driver/host/testing/HostTest.h"
#include "driver/host/usb/AudioFixtures.h"

#include <cstring>
#include <vector>

namespace {

const ULONG kTag = 'tsKT';
const GUID kNodeSet = {0x5A5A0001, 1, 2, {3, 4, 5, 6, 7, 8, 9, 10}};
const GUID kPinSet = {0x5A5A0002, 1, 2, {3, 4, 5, 6, 7, 8, 9, 10}};
const GUID kNodeType = {0x5A5A0003, 1, 2, {3, 4, 5, 6, 7, 8, 9, 10}};
const GUID kCategory = {0x5A5A0004, 1, 2, {3, 4, 5, 6, 7, 8, 9, 10}};

ULONG g_dispatched[IRP_MJ_MAXIMUM_FUNCTION + 1];
bool g_declineIntersection;
ULONG g_nodeLevel;
PUNKNOWN g_lastMinorTarget;

// ---- the topology miniport: two bridge pins, one node with a level and a change event

NTSTATUS LevelHandler(PPCPROPERTY_REQUEST request)
{
    if (request->ValueSize < sizeof(ULONG)) {
        request->ValueSize = sizeof(ULONG);
        return STATUS_BUFFER_TOO_SMALL;
    }
    g_lastMinorTarget = request->MinorTarget;
    if (request->Verb & KSPROPERTY_TYPE_GET)
        *static_cast<PULONG>(request->Value) = g_nodeLevel;
    else
        g_nodeLevel = *static_cast<PULONG>(request->Value);
    request->ValueSize = sizeof(ULONG);
    return STATUS_SUCCESS;
}

NTSTATUS ChangeEventHandler(PPCEVENT_REQUEST request)
{
    if (request->Verb == PCEVENT_VERB_ADD) {
        IPortEvents* events = nullptr;
        NTSTATUS status = static_cast<IMiniport*>(request->MajorTarget)
                              ->QueryInterface(IID_IPortEvents, reinterpret_cast<PVOID*>(&events));
        if (!NT_SUCCESS(status))
            return status;
        events->AddEventToEventList(request->EventEntry);
        events->Release();
    }
    return STATUS_SUCCESS;
}

const PCPROPERTY_ITEM kLevelItems[] = {
    {&kNodeSet, 1, PCPROPERTY_ITEM_FLAG_GET | PCPROPERTY_ITEM_FLAG_SET, LevelHandler}};
const PCEVENT_ITEM kChangeItems[] = {{&kNodeSet, 0, PCEVENT_ITEM_FLAG_ENABLE, ChangeEventHandler}};
const PCAUTOMATION_TABLE kNodeTable = {sizeof(PCPROPERTY_ITEM), ARRAYSIZE(kLevelItems),  kLevelItems,  0, 0, nullptr,
                                       sizeof(PCEVENT_ITEM),    ARRAYSIZE(kChangeItems), kChangeItems, 0};
const PCNODE_DESCRIPTOR kTopologyNodes[] = {{0, &kNodeTable, &kNodeType, nullptr}};
const PCCONNECTION_DESCRIPTOR kTopologyConnections[] = {{PCFILTER_NODE, 0, 0, 1}, {0, 0, PCFILTER_NODE, 1}};
const GUID kTopologyCategories[] = {kCategory, kNodeType};

// A name GUID the system knows a name for (the headphones' node type).
const GUID kHeadphones = {0xDFF21CE2, 0xF70F, 0x11D0, {0xB9, 0x17, 0x00, 0xA0, 0xC9, 0x22, 0x31, 0x96}};

PCPIN_DESCRIPTOR BridgePin(KSPIN_DATAFLOW flow, const GUID* name = nullptr)
{
    PCPIN_DESCRIPTOR pin = {};
    pin.KsPinDescriptor.DataFlow = flow;
    pin.KsPinDescriptor.Communication = KSPIN_COMMUNICATION_NONE;
    pin.KsPinDescriptor.Category = &kCategory;
    pin.KsPinDescriptor.Name = name;
    return pin;
}
const PCPIN_DESCRIPTOR kTopologyPins[] = {BridgePin(KSPIN_DATAFLOW_IN), BridgePin(KSPIN_DATAFLOW_OUT, &kHeadphones)};
const PCFILTER_DESCRIPTOR kTopologyFilter = {0,
                                             nullptr,
                                             sizeof(PCPIN_DESCRIPTOR),
                                             ARRAYSIZE(kTopologyPins),
                                             kTopologyPins,
                                             sizeof(PCNODE_DESCRIPTOR),
                                             ARRAYSIZE(kTopologyNodes),
                                             kTopologyNodes,
                                             ARRAYSIZE(kTopologyConnections),
                                             kTopologyConnections,
                                             ARRAYSIZE(kTopologyCategories),
                                             kTopologyCategories};

class CTestTopology : public IMiniportTopology, public CUnknown
{
public:
    CTestTopology() : CUnknown(nullptr) {}
    ~CTestTopology() override
    {
        if (m_port)
            m_port->Release();
    }
    DECLARE_STD_UNKNOWN()
    NTSTATUS GetDescription(PPCFILTER_DESCRIPTOR* description) override
    {
        *description = const_cast<PPCFILTER_DESCRIPTOR>(&kTopologyFilter);
        return STATUS_SUCCESS;
    }
    NTSTATUS DataRangeIntersection(ULONG, PKSDATARANGE, PKSDATARANGE, ULONG, PVOID, PULONG) override
    {
        return STATUS_NOT_IMPLEMENTED;
    }
    NTSTATUS Init(PUNKNOWN, PRESOURCELIST, PPORTTOPOLOGY port) override
    {
        m_port = port;
        m_port->AddRef();
        return STATUS_SUCCESS;
    }
    PPORTTOPOLOGY m_port = nullptr;
};

CTestTopology* g_topology;

NTSTATUS CTestTopology::NonDelegatingQueryInterface(REFIID iid, PVOID* object)
{
    if (IsEqualGUID(iid, IID_IMiniportTopology) || IsEqualGUID(iid, IID_IMiniport))
        return AnswerQuery(static_cast<IMiniportTopology*>(this), object);
    if (IsEqualGUID(iid, IID_IPortEvents) && m_port)
        return m_port->QueryInterface(iid, object);
    return CUnknown::NonDelegatingQueryInterface(iid, object);
}

// ---- the wave-cyclic miniport: render pin 0, capture pin 1, bridge pin 2; 48 kHz 16-bit stereo PCM only

const ULONG kBuffer = 9600;  // 50 ms
const ULONG kBytesPerMs = 192;

KSDATARANGE_AUDIO PcmRange()
{
    KSDATARANGE_AUDIO range = {};
    range.DataRange.FormatSize = sizeof(KSDATARANGE_AUDIO);
    range.DataRange.MajorFormat = KSDATAFORMAT_TYPE_AUDIO;
    range.DataRange.SubFormat = KSDATAFORMAT_SUBTYPE_PCM;
    range.DataRange.Specifier = KSDATAFORMAT_SPECIFIER_WAVEFORMATEX;
    range.MaximumChannels = 2;
    range.MinimumBitsPerSample = range.MaximumBitsPerSample = 16;
    range.MinimumSampleFrequency = range.MaximumSampleFrequency = 48000;
    return range;
}
KSDATARANGE_AUDIO g_pcmRange = PcmRange();
PKSDATARANGE g_ranges[] = {&g_pcmRange.DataRange};

struct PcmFormat
{
    KSDATAFORMAT header;
    WAVEFORMATEX wave;
};
PcmFormat MakeFormat()
{
    PcmFormat format = {};
    format.header = g_pcmRange.DataRange;
    format.header.FormatSize = sizeof(PcmFormat);
    format.header.SampleSize = 4;
    format.wave = {WAVE_FORMAT_PCM, 2, 48000, 192000, 4, 16, 0};
    return format;
}

const PCPROPERTY_ITEM kPinItems[] = {{&kPinSet, 7, PCPROPERTY_ITEM_FLAG_GET, LevelHandler}};
const PCAUTOMATION_TABLE kPinTable = {
    sizeof(PCPROPERTY_ITEM), ARRAYSIZE(kPinItems), kPinItems, 0, 0, nullptr, 0, 0, nullptr, 0};

PCPIN_DESCRIPTOR StreamingPin(KSPIN_DATAFLOW flow)
{
    PCPIN_DESCRIPTOR pin = {};
    pin.MaxGlobalInstanceCount = pin.MaxFilterInstanceCount = 1;
    pin.AutomationTable = &kPinTable;
    pin.KsPinDescriptor.DataRangesCount = 1;
    pin.KsPinDescriptor.DataRanges = g_ranges;
    pin.KsPinDescriptor.DataFlow = flow;
    pin.KsPinDescriptor.Communication = KSPIN_COMMUNICATION_SINK;
    pin.KsPinDescriptor.Category = &kCategory;
    return pin;
}
const PCPIN_DESCRIPTOR kWavePins[] = {StreamingPin(KSPIN_DATAFLOW_IN), StreamingPin(KSPIN_DATAFLOW_OUT),
                                      BridgePin(KSPIN_DATAFLOW_OUT)};
const PCFILTER_DESCRIPTOR kWaveFilter = {0,
                                         nullptr,
                                         sizeof(PCPIN_DESCRIPTOR),
                                         ARRAYSIZE(kWavePins),
                                         kWavePins,
                                         sizeof(PCNODE_DESCRIPTOR),
                                         0,
                                         nullptr,
                                         0,
                                         nullptr,
                                         0,
                                         nullptr};

class CTestStream;
CTestStream* g_stream;

// A stream with its own software buffer; the tests play the device: the position moves by what it plays, and
// render reads from prefill bytes behind the position, as the driver's engine does after its first transfers.
class CTestStream : public IMiniportWaveCyclicStream, public IDmaChannel, public CUnknown
{
public:
    CTestStream(IPortWaveCyclic* port, bool capture) : CUnknown(nullptr), m_port(port), m_capture(capture)
    {
        g_stream = this;
    }
    ~CTestStream() override
    {
        if (m_group)
            m_group->Release();
        g_stream = nullptr;
    }
    DECLARE_STD_UNKNOWN()

    NTSTATUS SetFormat(PKSDATAFORMAT) override
    {
        ++m_formats;
        return m_refuseFormat ? STATUS_INVALID_PARAMETER : STATUS_SUCCESS;
    }
    ULONG SetNotificationFreq(ULONG interval, PULONG framingSize) override
    {
        m_interval = interval;
        *framingSize = 1920;
        return 10;
    }
    NTSTATUS SetState(KSSTATE state) override
    {
        m_states.push_back(state);
        if (state == KSSTATE_RUN)
            m_read = (kBuffer - m_prefill) % kBuffer;
        if (state == KSSTATE_STOP)
            m_position = 0;
        return STATUS_SUCCESS;
    }
    NTSTATUS GetPosition(PULONG position) override
    {
        *position = m_position;
        return STATUS_SUCCESS;
    }
    NTSTATUS NormalizePhysicalPosition(PLONGLONG) override { return STATUS_SUCCESS; }
    void Silence(PVOID buffer, ULONG byteCount) override { std::memset(buffer, 0, byteCount); }

    NTSTATUS AllocateBuffer(ULONG, PPHYSICAL_ADDRESS) override { return STATUS_SUCCESS; }
    void FreeBuffer() override {}
    ULONG TransferCount() override { return kBuffer; }
    ULONG MaximumBufferSize() override { return kBuffer; }
    ULONG AllocatedBufferSize() override { return kBuffer; }
    ULONG BufferSize() override { return kBuffer; }
    void SetBufferSize(ULONG) override {}
    PVOID SystemAddress() override { return m_buffer; }
    PHYSICAL_ADDRESS PhysicalAddress() override { return PHYSICAL_ADDRESS(); }
    PADAPTER_OBJECT GetAdapterObject() override { return nullptr; }
    void CopyTo(PVOID destination, PVOID source, ULONG byteCount) override
    {
        EXPECT_EQ(KeGetCurrentIrql(), DISPATCH_LEVEL);
        std::memcpy(destination, source, byteCount);
    }
    void CopyFrom(PVOID destination, PVOID source, ULONG byteCount) override
    {
        EXPECT_EQ(KeGetCurrentIrql(), DISPATCH_LEVEL);
        std::memcpy(destination, source, byteCount);
    }

    // One transfer of the device: render takes bytes out of the buffer, capture puts the next of a counting
    // pattern in; the position moves on and the port hears of it.
    void Transfer(ULONG bytes)
    {
        for (ULONG i = 0; i < bytes; ++i) {
            if (m_capture) {
                m_buffer[m_position] = static_cast<UCHAR>(m_captured++);
            } else {
                m_played.push_back(m_buffer[m_read]);
                m_read = (m_read + 1) % kBuffer;
            }
            m_position = (m_position + 1) % kBuffer;
        }
        m_port->Notify(m_group);
        host::WaitForIdle();
    }

    IPortWaveCyclic* m_port;
    bool m_capture;
    PSERVICEGROUP m_group = nullptr;
    UCHAR m_buffer[kBuffer] = {};
    ULONG m_position = 0;
    ULONG m_read = 0;
    ULONG m_prefill = 2880;
    ULONG m_captured = 0;
    ULONG m_interval = 0;
    ULONG m_formats = 0;
    bool m_refuseFormat = false;
    std::vector<KSSTATE> m_states;
    std::vector<UCHAR> m_played;
};

NTSTATUS CTestStream::NonDelegatingQueryInterface(REFIID iid, PVOID* object)
{
    if (IsEqualGUID(iid, IID_IMiniportWaveCyclicStream))
        return AnswerQuery(static_cast<IMiniportWaveCyclicStream*>(this), object);
    if (IsEqualGUID(iid, IID_IDmaChannel))
        return AnswerQuery(static_cast<IDmaChannel*>(this), object);
    return CUnknown::NonDelegatingQueryInterface(iid, object);
}

class CTestWave : public IMiniportWaveCyclic, public CUnknown
{
public:
    CTestWave() : CUnknown(nullptr) {}
    ~CTestWave() override
    {
        if (m_port)
            m_port->Release();
    }
    DECLARE_STD_UNKNOWN()
    NTSTATUS GetDescription(PPCFILTER_DESCRIPTOR* description) override
    {
        *description = const_cast<PPCFILTER_DESCRIPTOR>(&kWaveFilter);
        return STATUS_SUCCESS;
    }
    // Only the range's own format: 48 kHz, 16 bits, the client's channels up to 2; or, declining, none.
    NTSTATUS DataRangeIntersection(ULONG, PKSDATARANGE dataRange, PKSDATARANGE, ULONG outputBufferLength,
                                   PVOID resultantFormat, PULONG resultantFormatLength) override
    {
        if (g_declineIntersection)
            return STATUS_NOT_IMPLEMENTED;
        if (dataRange->FormatSize < sizeof(KSDATARANGE_AUDIO))
            return STATUS_NO_MATCH;
        auto* client = reinterpret_cast<PKSDATARANGE_AUDIO>(dataRange);
        if (client->MinimumSampleFrequency > 48000 || client->MaximumSampleFrequency < 48000)
            return STATUS_NO_MATCH;
        *resultantFormatLength = sizeof(PcmFormat);
        if (outputBufferLength == 0)
            return STATUS_BUFFER_OVERFLOW;
        if (outputBufferLength < sizeof(PcmFormat))
            return STATUS_BUFFER_TOO_SMALL;
        PcmFormat format = MakeFormat();
        std::memcpy(resultantFormat, &format, sizeof(format));
        return STATUS_SUCCESS;
    }
    NTSTATUS Init(PUNKNOWN, PRESOURCELIST, PPORTWAVECYCLIC port) override
    {
        m_port = port;
        m_port->AddRef();
        return STATUS_SUCCESS;
    }
    NTSTATUS NewStream(IMiniportWaveCyclicStream** stream, PUNKNOWN, POOL_TYPE, ULONG pin, BOOLEAN capture,
                       PKSDATAFORMAT, IDmaChannel** dmaChannel, IServiceGroup** serviceGroup) override
    {
        auto* created = new (NonPagedPoolNx, kTag) CTestStream(m_port, capture != FALSE);
        created->m_prefill = m_prefill;
        EXPECT_EQ(capture != FALSE, pin == 1);
        NTSTATUS status = PcNewServiceGroup(&created->m_group, nullptr);
        if (!NT_SUCCESS(status)) {
            delete created;
            return status;
        }
        created->m_group->AddRef();
        *serviceGroup = created->m_group;
        created->NonDelegatingAddRef();
        *stream = created;
        created->NonDelegatingAddRef();
        *dmaChannel = created;
        return STATUS_SUCCESS;
    }
    PPORTWAVECYCLIC m_port = nullptr;
    ULONG m_prefill = 2880;
};
CTestWave* g_wave;

NTSTATUS CTestWave::NonDelegatingQueryInterface(REFIID iid, PVOID* object)
{
    if (IsEqualGUID(iid, IID_IMiniportWaveCyclic) || IsEqualGUID(iid, IID_IMiniport))
        return AnswerQuery(static_cast<IMiniportWaveCyclic*>(this), object);
    return CUnknown::NonDelegatingQueryInterface(iid, object);
}

// ---- the test driver

NTSTATUS CountingDispatch(PDEVICE_OBJECT device, PIRP irp)
{
    ++g_dispatched[IoGetCurrentIrpStackLocation(irp)->MajorFunction];
    return PcDispatchIrp(device, irp);
}

NTSTATUS Install(PDEVICE_OBJECT device, PIRP irp, REFCLSID portClass, PUNKNOWN miniport, PCWSTR name)
{
    PPORT port = nullptr;
    NTSTATUS status = PcNewPort(&port, portClass);
    if (!NT_SUCCESS(status))
        return status;
    status = port->Init(device, irp, miniport, nullptr, nullptr);
    if (NT_SUCCESS(status))
        status = PcRegisterSubdevice(device, name, port);
    port->Release();
    return status;
}

NTSTATUS StartDevice(PDEVICE_OBJECT device, PIRP irp, PRESOURCELIST)
{
    g_topology = new (NonPagedPoolNx, kTag) CTestTopology();
    g_topology->AddRef();
    NTSTATUS status = Install(device, irp, CLSID_PortTopology, g_topology->NonDelegatingUnknown(), L"Topo");
    g_topology->Release();
    if (!NT_SUCCESS(status))
        return status;
    g_wave = new (NonPagedPoolNx, kTag) CTestWave();
    g_wave->AddRef();
    status = Install(device, irp, CLSID_PortWaveCyclic, g_wave->NonDelegatingUnknown(), L"Wave");
    g_wave->Release();
    if (NT_SUCCESS(status))  // wave bridge pin 2 feeds topology pin 0
        status = PcRegisterPhysicalConnection(device, g_wave->m_port, 2, g_topology->m_port, 0);
    return status;
}

NTSTATUS AddDevice(PDRIVER_OBJECT driver, PDEVICE_OBJECT pdo)
{
    return PcAddAdapterDevice(driver, pdo, StartDevice, 4, 0);
}

NTSTATUS DriverEntry(PDRIVER_OBJECT driver, PUNICODE_STRING registryPath)
{
    NTSTATUS status = PcInitializeAdapterDriver(driver, registryPath, AddDevice);
    for (auto& entry : driver->MajorFunction)
        entry = CountingDispatch;
    return status;
}

class KsTest : public host::HostTest
{
protected:
    void SetUp() override
    {
        HostTest::SetUp();
        std::memset(g_dispatched, 0, sizeof(g_dispatched));
        g_nodeLevel = 0;
        g_declineIntersection = false;
        m_pdo = host::CreatePhysicalDevice(host::PhysicalDeviceInfo());
        m_pnp.reset(new host::CPnpManager(DriverEntry));
        ASSERT_EQ(m_pnp->Load(), STATUS_SUCCESS);
        ASSERT_EQ(m_pnp->AddDevice(m_pdo), STATUS_SUCCESS);
        ASSERT_EQ(m_pnp->Start(), STATUS_SUCCESS);
        m_client.reset(new host::CAudioEngineClient(m_pdo));
    }
    void TearDown() override
    {
        m_client.reset();
        host::ks::SetRenderTransferTiming(5, 3);
        EXPECT_EQ(m_pnp->Remove(), STATUS_SUCCESS);
        m_pnp.reset();
        host::DeletePhysicalDevice(m_pdo);
        HostTest::TearDown();
    }

    PFILE_OBJECT Open(const char16_t* name)
    {
        PFILE_OBJECT filter = nullptr;
        EXPECT_EQ(m_client->OpenFilter(name, &filter), STATUS_SUCCESS);
        return filter;
    }
    template <class T>
    std::vector<T> List(PFILE_OBJECT file, const void* request, ULONG size)
    {
        std::vector<UCHAR> answer;
        EXPECT_EQ(m_client->GetVariable(file, request, size, &answer), STATUS_SUCCESS);
        if (answer.size() < sizeof(KSMULTIPLE_ITEM))
            return {};
        KSMULTIPLE_ITEM header;
        std::memcpy(&header, answer.data(), sizeof(header));
        EXPECT_EQ(header.Size, answer.size());
        std::vector<T> items(header.Count);
        std::memcpy(items.data(), answer.data() + sizeof(header), header.Count * sizeof(T));
        return items;
    }

    PDEVICE_OBJECT m_pdo = nullptr;
    std::unique_ptr<host::CPnpManager> m_pnp;
    std::unique_ptr<host::CAudioEngineClient> m_client;
};

TEST_F(KsTest, FiltersAnswerTheTopologyAndPinSetsAndTheMiniportsItems)
{
    EXPECT_EQ(m_client->Filters(), (std::vector<std::u16string>{u"Topo", u"Wave"}));
    PFILE_OBJECT missing = nullptr;
    EXPECT_EQ(m_client->OpenFilter(u"Nothing", &missing), STATUS_OBJECT_NAME_NOT_FOUND);
    PFILE_OBJECT topo = Open(u"Topo");
    PFILE_OBJECT wave = Open(u"Wave");
    ASSERT_TRUE(topo && wave);

    KSPROPERTY property = {};
    property.Set = KSPROPSETID_Topology;
    property.Flags = KSPROPERTY_TYPE_GET;
    property.Id = KSPROPERTY_TOPOLOGY_CATEGORIES;
    std::vector<GUID> categories = List<GUID>(topo, &property, sizeof(property));
    ASSERT_EQ(categories.size(), 2u);
    EXPECT_TRUE(IsEqualGUID(categories[1], kNodeType));
    property.Id = KSPROPERTY_TOPOLOGY_NODES;
    std::vector<GUID> nodes = List<GUID>(topo, &property, sizeof(property));
    ASSERT_EQ(nodes.size(), 1u);
    EXPECT_TRUE(IsEqualGUID(nodes[0], kNodeType));
    property.Id = KSPROPERTY_TOPOLOGY_CONNECTIONS;
    std::vector<KSTOPOLOGY_CONNECTION> connections = List<KSTOPOLOGY_CONNECTION>(topo, &property, sizeof(property));
    ASSERT_EQ(connections.size(), 2u);
    EXPECT_EQ(connections[1].FromNode, 0u);
    EXPECT_EQ(connections[1].ToNode, KSFILTER_NODE);
    EXPECT_EQ(connections[1].ToNodePin, 1u);

    ULONG count = 0;
    EXPECT_EQ(m_client->Get(wave, KSPROPSETID_Pin, KSPROPERTY_PIN_CTYPES, &count, sizeof(count)), STATUS_SUCCESS);
    EXPECT_EQ(count, 3u);
    ULONG flow = 0, communication = 0;
    EXPECT_EQ(m_client->GetPin(wave, 1, KSPROPSETID_Pin, KSPROPERTY_PIN_DATAFLOW, &flow, sizeof(flow)), STATUS_SUCCESS);
    EXPECT_EQ(flow, static_cast<ULONG>(KSPIN_DATAFLOW_OUT));
    EXPECT_EQ(
        m_client->GetPin(wave, 2, KSPROPSETID_Pin, KSPROPERTY_PIN_COMMUNICATION, &communication, sizeof(communication)),
        STATUS_SUCCESS);
    EXPECT_EQ(communication, static_cast<ULONG>(KSPIN_COMMUNICATION_NONE));
    EXPECT_EQ(m_client->GetPin(wave, 3, KSPROPSETID_Pin, KSPROPERTY_PIN_DATAFLOW, &flow, sizeof(flow)),
              STATUS_INVALID_PARAMETER);
    KSP_PIN pinProperty = {};
    pinProperty.Property.Set = KSPROPSETID_Pin;
    pinProperty.Property.Id = KSPROPERTY_PIN_DATARANGES;
    pinProperty.Property.Flags = KSPROPERTY_TYPE_GET;
    std::vector<KSDATARANGE_AUDIO> ranges = List<KSDATARANGE_AUDIO>(wave, &pinProperty, sizeof(pinProperty));
    ASSERT_EQ(ranges.size(), 1u);
    EXPECT_EQ(std::memcmp(&ranges[0], &g_pcmRange, sizeof(g_pcmRange)), 0);

    // Physical connections from either end, as the other subdevice's name and pin.
    struct Connection
    {
        PFILE_OBJECT filter;
        ULONG pin;
        NTSTATUS status;
        const char16_t* other;
        ULONG otherPin;
    } physical[] = {{wave, 2, STATUS_SUCCESS, u"Topo", 0},
                    {topo, 0, STATUS_SUCCESS, u"Wave", 2},
                    {wave, 0, STATUS_NOT_FOUND, nullptr, 0}};
    for (const Connection& c : physical) {
        SCOPED_TRACE(c.pin);
        pinProperty.Property.Id = KSPROPERTY_PIN_PHYSICALCONNECTION;
        pinProperty.PinId = c.pin;
        std::vector<UCHAR> answer;
        ASSERT_EQ(m_client->GetVariable(c.filter, &pinProperty, sizeof(pinProperty), &answer), c.status);
        if (c.other) {
            ASSERT_GE(answer.size(), 2 * sizeof(ULONG) + 2);
            ULONG fields[2];
            std::memcpy(fields, answer.data(), sizeof(fields));
            EXPECT_EQ(fields[0], answer.size());
            EXPECT_EQ(fields[1], c.otherPin);
            std::u16string name(answer.size() / 2 - 5, u' ');
            std::memcpy(&name[0], answer.data() + sizeof(fields), name.size() * 2);
            EXPECT_EQ(name, c.other);
        }
    }

    // The node's level goes through the miniport's handler, as set and get; other items are not found.
    ULONG level = 33;
    EXPECT_EQ(m_client->SetNode(topo, 0, kNodeSet, 1, &level, sizeof(level)), STATUS_SUCCESS);
    level = 0;
    ULONG returned = 0;
    EXPECT_EQ(m_client->GetNode(topo, 0, kNodeSet, 1, &level, sizeof(level), &returned), STATUS_SUCCESS);
    EXPECT_EQ(level, 33u);
    EXPECT_EQ(returned, sizeof(ULONG));
    EXPECT_EQ(m_client->GetNode(topo, 1, kNodeSet, 1, &level, sizeof(level)), STATUS_INVALID_PARAMETER);
    EXPECT_EQ(m_client->Get(topo, kNodeSet, 1, &level, sizeof(level)), STATUS_NOT_FOUND);
    EXPECT_EQ(m_client->Get(topo, KSPROPSETID_Topology, KSPROPERTY_TOPOLOGY_NAME, &level, sizeof(level)),
              STATUS_INVALID_PARAMETER);  // no node named

    // Every request went through the driver's own dispatch routines.
    EXPECT_EQ(g_dispatched[IRP_MJ_CREATE], 3u);
    EXPECT_GE(g_dispatched[IRP_MJ_DEVICE_CONTROL], 10u);
    EXPECT_EQ(m_client->Close(topo), STATUS_SUCCESS);
    EXPECT_EQ(g_dispatched[IRP_MJ_CLOSE], 1u);
}

TEST_F(KsTest, PinsAreCreatedFromAConnectRecordAndAFormatOfCheckedSizes)
{
    PFILE_OBJECT wave = Open(u"Wave");
    PFILE_OBJECT topo = Open(u"Topo");
    PcmFormat format = MakeFormat();
    struct Case
    {
        const char* name;
        ULONG pin;
        ULONG formatSize;  // written into the format
        ULONG bytes;       // of connect record and format sent
        NTSTATUS status;
    } cases[] = {
        {"format cut short", 0, sizeof(PcmFormat), sizeof(KSPIN_CONNECT) + sizeof(KSDATAFORMAT) - 1,
         STATUS_INVALID_PARAMETER},
        {"format size below the header", 0, sizeof(KSDATAFORMAT) - 1, sizeof(KSPIN_CONNECT) + sizeof(PcmFormat),
         STATUS_INVALID_PARAMETER},
        {"format size past the name", 0, sizeof(PcmFormat) + 2, sizeof(KSPIN_CONNECT) + sizeof(PcmFormat),
         STATUS_INVALID_PARAMETER},
        {"no such pin", 3, sizeof(PcmFormat), sizeof(KSPIN_CONNECT) + sizeof(PcmFormat), STATUS_INVALID_PARAMETER},
        {"bridge pin", 2, sizeof(PcmFormat), sizeof(KSPIN_CONNECT) + sizeof(PcmFormat), STATUS_INSUFFICIENT_RESOURCES},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<UCHAR> bytes(sizeof(KSPIN_CONNECT) + sizeof(PcmFormat) + 2);
        KSPIN_CONNECT connect = {};
        connect.PinId = c.pin;
        PcmFormat sent = format;
        sent.header.FormatSize = c.formatSize;
        std::memcpy(bytes.data(), &connect, sizeof(connect));
        std::memcpy(bytes.data() + sizeof(connect), &sent, sizeof(sent));
        PFILE_OBJECT pin = nullptr;
        EXPECT_EQ(m_client->OpenPinRaw(wave, bytes.data(), c.bytes, &pin), c.status);
        EXPECT_EQ(pin, nullptr);
    }
    PFILE_OBJECT pin = nullptr;
    EXPECT_EQ(m_client->OpenPin(topo, 0, &format.header, &pin), STATUS_INVALID_DEVICE_REQUEST);
    ASSERT_EQ(m_client->OpenPin(wave, 0, &format.header, &pin), STATUS_SUCCESS);
    PFILE_OBJECT second = nullptr;
    EXPECT_EQ(m_client->OpenPin(wave, 0, &format.header, &second), STATUS_INSUFFICIENT_RESOURCES);
    KSPIN_CINSTANCES instances = {};
    EXPECT_EQ(m_client->GetPin(wave, 0, KSPROPSETID_Pin, KSPROPERTY_PIN_CINSTANCES, &instances, sizeof(instances)),
              STATUS_SUCCESS);
    EXPECT_EQ(instances.PossibleCount, 1u);
    EXPECT_EQ(instances.CurrentCount, 1u);
    EXPECT_EQ(g_stream->m_interval, 10u);
    EXPECT_EQ(g_stream->m_formats, 1u);

    // The pin's own items reach the miniport with the stream as the minor target.
    ULONG value = 0;
    EXPECT_EQ(m_client->Get(pin, kPinSet, 7, &value, sizeof(value)), STATUS_SUCCESS);
    EXPECT_EQ(g_lastMinorTarget, static_cast<PUNKNOWN>(static_cast<IMiniportWaveCyclicStream*>(g_stream)));

    // DATAFORMAT: the pin's format back, and a new one through the stream's SetFormat.
    PcmFormat current = {};
    EXPECT_EQ(m_client->Get(pin, KSPROPSETID_Connection, KSPROPERTY_CONNECTION_DATAFORMAT, &current, sizeof(current)),
              STATUS_SUCCESS);
    EXPECT_EQ(std::memcmp(&current, &format, sizeof(format)), 0);
    EXPECT_EQ(m_client->Set(pin, KSPROPSETID_Connection, KSPROPERTY_CONNECTION_DATAFORMAT, &format, sizeof(format)),
              STATUS_SUCCESS);
    EXPECT_EQ(g_stream->m_formats, 2u);
    g_stream->m_refuseFormat = true;
    EXPECT_EQ(m_client->Set(pin, KSPROPSETID_Connection, KSPROPERTY_CONNECTION_DATAFORMAT, &format, sizeof(format)),
              STATUS_INVALID_PARAMETER);
    EXPECT_EQ(m_client->Close(pin), STATUS_SUCCESS);
    EXPECT_EQ(g_stream, nullptr);  // the pin let its stream go
    ASSERT_EQ(m_client->OpenPin(wave, 0, &format.header, &second), STATUS_SUCCESS);
}

TEST_F(KsTest, IntersectionGoesThroughTheMiniportForEachRange)
{
    PFILE_OBJECT wave = Open(u"Wave");
    KSDATARANGE_AUDIO other = PcmRange();
    other.MinimumSampleFrequency = other.MaximumSampleFrequency = 44100;
    KSDATARANGE_AUDIO matching = PcmRange();
    KSDATARANGE video = {};
    video.FormatSize = sizeof(KSDATARANGE);
    video.MajorFormat = kNodeType;
    std::vector<UCHAR> result;
    EXPECT_EQ(m_client->Intersect(wave, 0, {&video, &other.DataRange}, &result), STATUS_NO_MATCH);
    ASSERT_EQ(m_client->Intersect(wave, 0, {&other.DataRange, &matching.DataRange}, &result), STATUS_SUCCESS);
    PcmFormat expected = MakeFormat();
    ASSERT_EQ(result.size(), sizeof(expected));
    EXPECT_EQ(std::memcmp(result.data(), &expected, sizeof(expected)), 0);
}

// A miniport that declines leaves the intersection to the port: the largest wave format both ranges hold.
TEST_F(KsTest, ThePortIntersectsItselfWhenTheMiniportDeclines)
{
    g_declineIntersection = true;
    PFILE_OBJECT wave = Open(u"Wave");
    auto range = [](GUID subFormat, GUID specifier, ULONG channels, ULONG minBits, ULONG maxBits, ULONG minRate,
                    ULONG maxRate) {
        KSDATARANGE_AUDIO r = PcmRange();
        r.DataRange.SubFormat = subFormat;
        r.DataRange.Specifier = specifier;
        r.MaximumChannels = channels;
        r.MinimumBitsPerSample = minBits;
        r.MaximumBitsPerSample = maxBits;
        r.MinimumSampleFrequency = minRate;
        r.MaximumSampleFrequency = maxRate;
        return r;
    };
    const GUID pcm = KSDATAFORMAT_SUBTYPE_PCM, wfx = KSDATAFORMAT_SPECIFIER_WAVEFORMATEX, any = {};
    struct Case
    {
        const char* name;
        KSDATARANGE_AUDIO client;
        NTSTATUS status;
    } cases[] = {
        {"wider client", range(pcm, wfx, 8, 8, 32, 8000, 192000), STATUS_SUCCESS},
        {"wildcards", range(any, any, 2, 16, 16, 48000, 48000), STATUS_SUCCESS},
        {"rates below", range(pcm, wfx, 2, 16, 16, 8000, 44100), STATUS_NO_MATCH},
        {"bits above", range(pcm, wfx, 2, 24, 32, 48000, 48000), STATUS_NO_MATCH},
        {"other sub-format", range(KSDATAFORMAT_SUBTYPE_IEEE_FLOAT, wfx, 2, 16, 32, 48000, 48000), STATUS_NO_MATCH},
        {"other specifier", range(pcm, KSDATAFORMAT_SPECIFIER_DSOUND, 2, 16, 16, 48000, 48000), STATUS_NO_MATCH},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<UCHAR> result;
        ASSERT_EQ(m_client->Intersect(wave, 0, {&c.client.DataRange}, &result), c.status);
        if (c.status != STATUS_SUCCESS)
            continue;
        ASSERT_EQ(result.size(), sizeof(KSDATAFORMAT) + sizeof(WAVEFORMATEX));
        KSDATAFORMAT header;
        WAVEFORMATEX wave = {};
        std::memcpy(&header, result.data(), sizeof(header));
        std::memcpy(&wave, result.data() + sizeof(header), sizeof(wave));
        EXPECT_EQ(header.FormatSize, result.size());
        EXPECT_EQ(header.SampleSize, 4u);
        EXPECT_TRUE(IsEqualGUID(header.SubFormat, pcm));
        EXPECT_TRUE(IsEqualGUID(header.Specifier, wfx));
        const WAVEFORMATEX expected = {WAVE_FORMAT_PCM, 2, 48000, 192000, 4, 16, 0};
        EXPECT_EQ(std::memcmp(&wave, &expected, sizeof(wave)), 0);
    }
}

// Names by GUID: the system's media category entry first, then the names every system knows; a pin without
// a name is named by its category, a node by its type.
TEST_F(KsTest, PinAndNodeNamesComeFromTheirNameGuids)
{
    PFILE_OBJECT topo = Open(u"Topo");
    const std::u16string categories = u"\\Registry\\Machine\\SYSTEM\\CurrentControlSet\\Control\\MediaCategories\\";
    auto name = [&](ULONG pin, ULONG node, std::u16string* text) {
        std::vector<UCHAR> answer;
        NTSTATUS status;
        if (pin != ULONG(-1)) {
            KSP_PIN request = {};
            request.Property = {{KSPROPSETID_Pin, KSPROPERTY_PIN_NAME, KSPROPERTY_TYPE_GET}};
            request.PinId = pin;
            status = m_client->GetVariable(topo, &request, sizeof(request), &answer);
        } else {
            KSP_NODE request = {};
            request.Property = {{KSPROPSETID_Topology, KSPROPERTY_TOPOLOGY_NAME, KSPROPERTY_TYPE_GET}};
            request.NodeId = node;
            status = m_client->GetVariable(topo, &request, sizeof(request), &answer);
        }
        text->assign(answer.size() / 2, u'\0');
        if (!answer.empty())
            std::memcpy(&(*text)[0], answer.data(), answer.size());
        return status;
    };
    std::u16string text;
    EXPECT_EQ(name(0, 0, &text), STATUS_NOT_FOUND) << "a category without a name";
    EXPECT_EQ(name(ULONG(-1), 0, &text), STATUS_NOT_FOUND) << "a node type without a name";
    EXPECT_EQ(name(ULONG(-1), 1, &text), STATUS_INVALID_PARAMETER);
    EXPECT_EQ(name(2, 0, &text), STATUS_INVALID_PARAMETER);
    ASSERT_EQ(name(1, 0, &text), STATUS_SUCCESS);
    EXPECT_EQ(text, std::u16string(u"Headphones\0", 11));

    host::WriteRegistryString(categories + host::Upcase(host::GuidText(kCategory)), u"Name", u"Test Jack");
    host::WriteRegistryString(categories + host::Upcase(host::GuidText(kNodeType)), u"Name", u"Level");
    host::WriteRegistryString(categories + host::Upcase(host::GuidText(kHeadphones)), u"Name", u"Headset Out");
    EXPECT_EQ(name(0, 0, &text), STATUS_SUCCESS);
    EXPECT_EQ(text, std::u16string(u"Test Jack\0", 10));
    EXPECT_EQ(name(ULONG(-1), 0, &text), STATUS_SUCCESS);
    EXPECT_EQ(text, std::u16string(u"Level\0", 6));
    EXPECT_EQ(name(1, 0, &text), STATUS_SUCCESS);
    EXPECT_EQ(text, std::u16string(u"Headset Out\0", 12)) << "the registry's entry before the system's name";
    for (const GUID& guid : {kCategory, kNodeType, kHeadphones}) {
        HANDLE key = nullptr;
        ASSERT_EQ(host::CreateRegistryPath(categories + host::Upcase(host::GuidText(guid)), &key), STATUS_SUCCESS);
        ZwDeleteKey(key);
        ZwClose(key);
    }
}

// Basic support on the sets the port serves itself: the access flags alone, or the description with the
// value's type; an empty buffer asks for the description's size.
TEST_F(KsTest, BasicSupportDescribesThePortsOwnPinAndTopologyItems)
{
    PFILE_OBJECT wave = Open(u"Wave");
    struct Case
    {
        const char* name;
        GUID set;
        ULONG id;
        ULONG bufferSize;
        NTSTATUS status;
        ULONG returned;
        ULONG valueType;  // of a description
    } cases[] = {
        {"access flags", KSPROPSETID_Pin, KSPROPERTY_PIN_CTYPES, sizeof(ULONG), STATUS_SUCCESS, sizeof(ULONG), 0},
        {"pin name", KSPROPSETID_Pin, KSPROPERTY_PIN_NAME, sizeof(KSPROPERTY_DESCRIPTION), STATUS_SUCCESS,
         sizeof(KSPROPERTY_DESCRIPTION), VT_LPWSTR},
        {"connections", KSPROPSETID_Topology, KSPROPERTY_TOPOLOGY_CONNECTIONS, sizeof(KSPROPERTY_DESCRIPTION),
         STATUS_SUCCESS, sizeof(KSPROPERTY_DESCRIPTION), VT_ILLEGAL},
        {"size query", KSPROPSETID_Topology, KSPROPERTY_TOPOLOGY_NAME, 0, STATUS_BUFFER_OVERFLOW,
         sizeof(KSPROPERTY_DESCRIPTION), 0},
        {"short buffer", KSPROPSETID_Pin, KSPROPERTY_PIN_DATAFLOW, 8, STATUS_BUFFER_TOO_SMALL,
         sizeof(KSPROPERTY_DESCRIPTION), 0},
        {"no such item", KSPROPSETID_Pin, 99, sizeof(KSPROPERTY_DESCRIPTION), STATUS_NOT_FOUND, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KSP_PIN request = {};
        request.Property = {{c.set, c.id, KSPROPERTY_TYPE_BASICSUPPORT}};
        KSPROPERTY_DESCRIPTION description = {};
        ULONG returned = 0;
        EXPECT_EQ(m_client->Property(wave, &request, sizeof(request), c.bufferSize ? &description : nullptr,
                                     c.bufferSize, &returned),
                  c.status);
        EXPECT_EQ(returned, c.returned);
        if (c.status != STATUS_SUCCESS)
            continue;
        EXPECT_EQ(description.AccessFlags, ULONG(KSPROPERTY_TYPE_GET | KSPROPERTY_TYPE_BASICSUPPORT));
        if (c.valueType) {
            EXPECT_EQ(description.DescriptionSize, sizeof(description));
            EXPECT_TRUE(IsEqualGUID(description.PropTypeSet.Set, KSPROPTYPESETID_General));
            EXPECT_EQ(description.PropTypeSet.Id, c.valueType);
        }
    }
}

// A cancelled stream request leaves the pin's queue at once; the ones behind it take its place in the stream,
// and a request already done is not touched.
TEST_F(KsTest, CancelledStreamRequestsLeaveTheQueue)
{
    PFILE_OBJECT wave = Open(u"Wave");
    PcmFormat format = MakeFormat();
    PFILE_OBJECT pin = nullptr;
    ASSERT_EQ(m_client->OpenPin(wave, 1, &format.header, &pin), STATUS_SUCCESS);
    CTestStream* stream = g_stream;
    const ULONG chunk = 2000;
    std::vector<UCHAR> data(4 * chunk);
    host::CAudioEngineClient::CStreamRequest reads[4];
    for (ULONG i = 0; i < 4; ++i)
        ASSERT_EQ(m_client->Read(pin, data.data() + i * chunk, chunk, &reads[i]), STATUS_PENDING);
    EXPECT_TRUE(reads[1].Cancel());
    EXPECT_TRUE(reads[1].Done());
    EXPECT_EQ(reads[1].Status(), STATUS_CANCELLED);
    EXPECT_FALSE(reads[2].Done());
    ASSERT_EQ(m_client->SetState(pin, KSSTATE_RUN), STATUS_SUCCESS);
    while (!reads[2].Done())
        stream->Transfer(960);
    EXPECT_EQ(reads[0].Status(), STATUS_SUCCESS);
    EXPECT_EQ(reads[2].Status(), STATUS_SUCCESS);
    EXPECT_FALSE(reads[0].Cancel());
    EXPECT_EQ(reads[0].Status(), STATUS_SUCCESS);
    for (ULONG i = 0; i < 2 * chunk; ++i)
        ASSERT_EQ(data[i < chunk ? i : i + chunk], static_cast<UCHAR>(i)) << "at byte " << i;
    EXPECT_TRUE(reads[3].Cancel());
    EXPECT_EQ(reads[3].Status(), STATUS_CANCELLED);
    EXPECT_EQ(m_client->Close(pin), STATUS_SUCCESS);
}

// Render through the port: the data the client writes before RUN is pre-rolled, the device hears prefill
// bytes of silence then the client's bytes unchanged, and silence again once the client runs dry.
TEST_F(KsTest, RenderPlaysTheClientsBytesAfterThePrefillAndSilenceWhenDry)
{
    struct Timing
    {
        ULONG msPerTransfer;
        ULONG transfersQueued;
    } timings[] = {{5, 3}, {5, 7}};  // a lead of 20 ms; of 10 ms, where 20 ms would overwrite unread data
    for (const Timing& timing : timings) {
        SCOPED_TRACE(timing.transfersQueued);
        ULONG prefill = timing.msPerTransfer * timing.transfersQueued * kBytesPerMs;
        host::ks::SetRenderTransferTiming(timing.msPerTransfer, timing.transfersQueued);
        g_wave->m_prefill = prefill;
        PFILE_OBJECT wave = Open(u"Wave");
        PcmFormat format = MakeFormat();
        PFILE_OBJECT pin = nullptr;
        ASSERT_EQ(m_client->OpenPin(wave, 0, &format.header, &pin), STATUS_SUCCESS);
        CTestStream* stream = g_stream;

        const ULONG total = 4 * kBuffer + 960;
        std::vector<UCHAR> data(total);
        for (ULONG i = 0; i < total; ++i)
            data[i] = static_cast<UCHAR>(i * 7 + 1);
        const ULONG chunk = 1920;
        std::vector<std::unique_ptr<host::CAudioEngineClient::CStreamRequest>> requests;
        for (ULONG at = 0; at < total; at += chunk) {
            requests.emplace_back(new host::CAudioEngineClient::CStreamRequest);
            ULONG size = total - at < chunk ? total - at : chunk;
            EXPECT_EQ(m_client->Write(pin, data.data() + at, size, requests.back().get()), STATUS_PENDING);
        }
        ASSERT_EQ(m_client->SetState(pin, KSSTATE_RUN), STATUS_SUCCESS);
        EXPECT_EQ(stream->m_states, (std::vector<KSSTATE>{KSSTATE_ACQUIRE, KSSTATE_PAUSE, KSSTATE_RUN}));
        KSAUDIO_POSITION position = {};
        ASSERT_EQ(m_client->GetPosition(pin, &position), STATUS_SUCCESS);
        EXPECT_EQ(position.PlayOffset, 0u);
        EXPECT_GT(position.WriteOffset, 0u);  // pre-rolled

        const ULONG silenceAfter = 2 * kBuffer;
        while (stream->m_played.size() < prefill + total + silenceAfter)
            stream->Transfer(960);
        for (auto& request : requests) {
            EXPECT_TRUE(request->Done());
            EXPECT_EQ(request->Status(), STATUS_SUCCESS);
        }
        const std::vector<UCHAR>& played = stream->m_played;
        EXPECT_EQ(std::vector<UCHAR>(played.begin(), played.begin() + prefill), std::vector<UCHAR>(prefill, 0));
        EXPECT_TRUE(std::equal(data.begin(), data.end(), played.begin() + prefill)) << "render not bit-exact";
        // Past the end of the data only silence (the buffer held the client's bytes before).
        EXPECT_EQ(std::vector<UCHAR>(played.begin() + prefill + total, played.begin() + prefill + total + kBuffer),
                  std::vector<UCHAR>(kBuffer, 0));
        ASSERT_EQ(m_client->GetPosition(pin, &position), STATUS_SUCCESS);
        EXPECT_EQ(position.PlayOffset, played.size());
        EXPECT_EQ(position.WriteOffset, total);

        stream->m_states.clear();
        ASSERT_EQ(m_client->SetState(pin, KSSTATE_STOP), STATUS_SUCCESS);
        EXPECT_EQ(stream->m_states, (std::vector<KSSTATE>{KSSTATE_PAUSE, KSSTATE_ACQUIRE, KSSTATE_STOP}));
        KSSTATE state = KSSTATE_RUN;
        EXPECT_EQ(m_client->GetState(pin, &state), STATUS_SUCCESS);
        EXPECT_EQ(state, KSSTATE_STOP);
        EXPECT_EQ(m_client->Close(pin), STATUS_SUCCESS);
        EXPECT_EQ(m_client->Close(wave), STATUS_SUCCESS);
    }
}

TEST_F(KsTest, CaptureReadsWhatTheDeviceFilledAndCloseCancelsTheRest)
{
    PFILE_OBJECT wave = Open(u"Wave");
    PcmFormat format = MakeFormat();
    PFILE_OBJECT pin = nullptr;
    ASSERT_EQ(m_client->OpenPin(wave, 1, &format.header, &pin), STATUS_SUCCESS);
    CTestStream* stream = g_stream;
    std::vector<UCHAR> data(3 * kBuffer);
    std::vector<UCHAR> wrong(16);
    host::CAudioEngineClient::CStreamRequest write;
    EXPECT_EQ(m_client->Write(pin, wrong.data(), 16, &write), STATUS_INVALID_DEVICE_REQUEST);
    const ULONG chunk = 2000;  // not a multiple of the transfers: requests end inside them
    std::vector<std::unique_ptr<host::CAudioEngineClient::CStreamRequest>> reads;
    for (ULONG at = 0; at < data.size(); at += chunk) {
        reads.emplace_back(new host::CAudioEngineClient::CStreamRequest);
        EXPECT_EQ(m_client->Read(pin, data.data() + at, chunk, reads.back().get()), STATUS_PENDING);
    }
    ASSERT_EQ(m_client->SetState(pin, KSSTATE_RUN), STATUS_SUCCESS);
    while (stream->m_captured < 2 * kBuffer)
        stream->Transfer(960);
    for (ULONG i = 0; i < 2 * kBuffer; ++i)
        ASSERT_EQ(data[i], static_cast<UCHAR>(i)) << "at byte " << i;
    ULONG full = 2 * kBuffer / chunk;
    for (ULONG i = 0; i < reads.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(reads[i]->Done(), i < full);
        if (i < full) {
            EXPECT_EQ(reads[i]->DataUsed(), chunk);
        }
    }
    KSAUDIO_POSITION position = {};
    ASSERT_EQ(m_client->GetPosition(pin, &position), STATUS_SUCCESS);
    EXPECT_EQ(position.PlayOffset, 2u * kBuffer);
    EXPECT_EQ(position.WriteOffset, 2u * kBuffer);
    EXPECT_EQ(m_client->Close(pin), STATUS_SUCCESS);
    for (ULONG i = full; i < reads.size(); ++i)
        EXPECT_EQ(reads[i]->Status(), STATUS_CANCELLED);
}

// The played count follows the stream's position across wraps, and a position that steps back a little (an
// interpolated one falling back at PAUSE) is no wrap.
TEST_F(KsTest, PositionCountsWrapsAndIgnoresAStepBack)
{
    PFILE_OBJECT wave = Open(u"Wave");
    PcmFormat format = MakeFormat();
    PFILE_OBJECT pin = nullptr;
    ASSERT_EQ(m_client->OpenPin(wave, 0, &format.header, &pin), STATUS_SUCCESS);
    CTestStream* stream = g_stream;
    ASSERT_EQ(m_client->SetState(pin, KSSTATE_RUN), STATUS_SUCCESS);
    for (int i = 0; i < 12; ++i)
        stream->Transfer(960);
    KSAUDIO_POSITION position = {};
    ASSERT_EQ(m_client->GetPosition(pin, &position), STATUS_SUCCESS);
    EXPECT_EQ(position.PlayOffset, 12u * 960);
    stream->m_position -= 100;
    ASSERT_EQ(m_client->GetPosition(pin, &position), STATUS_SUCCESS);
    EXPECT_EQ(position.PlayOffset, 12u * 960);
    stream->Transfer(960);
    ASSERT_EQ(m_client->GetPosition(pin, &position), STATUS_SUCCESS);
    EXPECT_EQ(position.PlayOffset, 13u * 960 - 100);
}

// A client a whole buffer behind gets the buffer's last turn, from the right place in it.
TEST_F(KsTest, CaptureBehindByMoreThanTheBufferReadsItsLastTurn)
{
    PFILE_OBJECT wave = Open(u"Wave");
    PcmFormat format = MakeFormat();
    PFILE_OBJECT pin = nullptr;
    ASSERT_EQ(m_client->OpenPin(wave, 1, &format.header, &pin), STATUS_SUCCESS);
    CTestStream* stream = g_stream;
    ASSERT_EQ(m_client->SetState(pin, KSSTATE_RUN), STATUS_SUCCESS);
    while (stream->m_captured < kBuffer + kBuffer / 2)
        stream->Transfer(960);
    std::vector<UCHAR> data(kBuffer);
    host::CAudioEngineClient::CStreamRequest read;
    EXPECT_EQ(m_client->Read(pin, data.data(), kBuffer, &read), STATUS_PENDING);
    ASSERT_TRUE(read.Done());
    for (ULONG i = 0; i < kBuffer; ++i)
        ASSERT_EQ(data[i], static_cast<UCHAR>(i + kBuffer / 2)) << "at byte " << i;
}

TEST_F(KsTest, NodeEventsAreEnabledSignalledAndDisabled)
{
    PFILE_OBJECT topo = Open(u"Topo");
    HANDLE handle = host::CreateEventHandle(NotificationEvent, FALSE);
    PKEVENT event = nullptr;
    ASSERT_EQ(
        ObReferenceObjectByHandle(handle, 0, *ExEventObjectType, KernelMode, reinterpret_cast<PVOID*>(&event), nullptr),
        STATUS_SUCCESS);
    KSEVENTDATA data = {};
    data.NotificationType = KSEVENTF_EVENT_HANDLE;
    data.EventHandle.Event = handle;
    KSEVENTDATA leftOpen = data;
    EXPECT_EQ(m_client->EnableEvent(topo, kNodeSet, 5, 0, &data), STATUS_NOT_FOUND);
    EXPECT_EQ(m_client->EnableEvent(topo, kNodeSet, 0, ULONG(-1), &data), STATUS_NOT_FOUND);  // a node's event
    ASSERT_EQ(m_client->EnableEvent(topo, kNodeSet, 0, 0, &data), STATUS_SUCCESS);

    IPortEvents* events = nullptr;
    ASSERT_EQ(g_topology->m_port->QueryInterface(IID_IPortEvents, reinterpret_cast<PVOID*>(&events)), STATUS_SUCCESS);
    GUID set = kNodeSet;
    events->GenerateEventList(&set, 0, FALSE, 0, TRUE, 0);
    EXPECT_EQ(KeReadStateEvent(event), 1);
    KeResetEvent(event);
    EXPECT_EQ(m_client->DisableEvent(topo, &data), STATUS_SUCCESS);
    events->GenerateEventList(&set, 0, FALSE, 0, TRUE, 0);
    EXPECT_EQ(KeReadStateEvent(event), 0) << "a disabled event was signalled";
    EXPECT_EQ(m_client->DisableEvent(topo, &data), STATUS_UNSUCCESSFUL);

    // An event still enabled at the close goes with the file object.
    ASSERT_EQ(m_client->EnableEvent(topo, kNodeSet, 0, 0, &leftOpen), STATUS_SUCCESS);
    EXPECT_EQ(m_client->Close(topo), STATUS_SUCCESS);
    events->GenerateEventList(&set, 0, FALSE, 0, TRUE, 0);
    EXPECT_EQ(KeReadStateEvent(event), 0);
    events->Release();
    ObDereferenceObject(event);
    ZwClose(handle);
}

// The PnP manager on a simulated USB device: add, start, surprise removal and removal reach the driver as
// IRPs; the driver's device leaves the stack with the removal, also without a start.
class PnpManagerTest : public host::HostTest
{};

TEST_F(PnpManagerTest, AddsStartsAndRemovesTheDriversDeviceOnASimulatedUsbStack)
{
    struct Case
    {
        const char* name;
        bool start;
        bool surprise;
    } cases[] = {{"started, surprise removal first", true, true}, {"never started", false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<host::CSimUsbDevice> device = host::CreateVelmaroProHeadset();
        host::CSimUsbStack stack(*device);
        std::memset(g_dispatched, 0, sizeof(g_dispatched));
        {
            host::CPnpManager pnp(DriverEntry);
            EXPECT_EQ(pnp.AddDevice(stack), STATUS_INVALID_DEVICE_STATE);  // not loaded
            ASSERT_EQ(pnp.Load(), STATUS_SUCCESS);
            ASSERT_EQ(pnp.AddDevice(stack), STATUS_SUCCESS);
            ASSERT_NE(pnp.Top(), stack.PhysicalDeviceObject());
            if (c.start) {
                ASSERT_EQ(pnp.Start(), STATUS_SUCCESS);
                EXPECT_EQ(host::CAudioEngineClient(stack.PhysicalDeviceObject()).Filters().size(), 2u);
            }
            if (c.surprise) {
                EXPECT_EQ(pnp.SurpriseRemove(), STATUS_SUCCESS);
            }
            EXPECT_EQ(pnp.Remove(), STATUS_SUCCESS);
            EXPECT_EQ(pnp.Top(), stack.PhysicalDeviceObject());
        }
        EXPECT_EQ(g_dispatched[IRP_MJ_PNP], (c.start ? 1u : 0u) + (c.surprise ? 1u : 0u) + 1u);
    }
}

}  // namespace
