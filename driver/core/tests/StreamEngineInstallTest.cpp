// CStreamEngine::Install: the wave subdevice follows the endpoint's jack, through the host's port class.
#include "driver/core/AudioHal.h"
#include "driver/core/StreamEngine.h"
#include "driver/core/tests/EngineFakes.h"
#include "driver/host/testing/HostTest.h"

#include <string>
#include <vector>

using namespace enginetest;

namespace {

// A wave miniport whose streaming terminal is id 1; also the topology (terminal id -> pin id + 10).
class CFakeMiniport : public IMiniportWaveCyclic, public ISubdeviceInfo, public CUnknown
{
public:
    explicit CFakeMiniport(bool topology) : CUnknown(nullptr), m_topology(topology) {}
    DECLARE_STD_UNKNOWN()
    NTSTATUS GetDescription(PPCFILTER_DESCRIPTOR* description) override
    {
        *description = nullptr;
        return STATUS_SUCCESS;
    }
    NTSTATUS DataRangeIntersection(ULONG, PKSDATARANGE, PKSDATARANGE, ULONG, PVOID, PULONG) override
    {
        return STATUS_NOT_IMPLEMENTED;
    }
    NTSTATUS Init(PUNKNOWN, PRESOURCELIST, PPORTWAVECYCLIC) override { return STATUS_SUCCESS; }
    NTSTATUS NewStream(IMiniportWaveCyclicStream**, PUNKNOWN, POOL_TYPE, ULONG, BOOLEAN, PKSDATAFORMAT, IDmaChannel**,
                       IServiceGroup**) override
    {
        return STATUS_NOT_IMPLEMENTED;
    }
    NTSTATUS LookupNodeIndex(PULONG index) override
    {
        *index = m_topology ? *index + 10 : 1;
        return STATUS_SUCCESS;
    }
    NTSTATUS GetSubdeviceName(PCWSTR* name) override
    {
        *name = m_topology ? L"Topology" : L"Wave";
        return STATUS_SUCCESS;
    }

private:
    bool m_topology;
};

NTSTATUS CFakeMiniport::NonDelegatingQueryInterface(REFIID iid, PVOID* object)
{
    if (IsEqualGUID(iid, IID_IMiniport) || IsEqualGUID(iid, IID_IMiniportWaveCyclic))
        return AnswerQuery(static_cast<IMiniportWaveCyclic*>(this), object);
    if (IsEqualGUID(iid, IID_ISubdeviceInfo))
        return AnswerQuery(static_cast<ISubdeviceInfo*>(this), object);
    return CUnknown::NonDelegatingQueryInterface(iid, object);
}

std::vector<ULONG> g_factoryIndexes;
const ULONG kHostPortTag = 'troP';  // the host's ports

NTSTATUS MakeWaveMiniport(PUNKNOWN* miniport, REFCLSID, PUNKNOWN, POOL_TYPE, ULONG endpointIndex)
{
    g_factoryIndexes.push_back(endpointIndex);
    *miniport = Make<CFakeMiniport>(false)->NonDelegatingUnknown();
    return STATUS_SUCCESS;
}

class CEngineHal : public CAudioHal
{
public:
    CEngineHal(IStreamEngine* other, IStreamEngine* engine) : CAudioHal(nullptr), m_other(other), m_engine(engine) {}
    NTSTATUS BuildDevice() override
    {
        NTSTATUS status = AddStreamEngine(m_other);
        return NT_SUCCESS(status) ? AddStreamEngine(m_engine) : status;
    }

private:
    IStreamEngine* m_other;
    IStreamEngine* m_engine;
};

NTSTATUS StartAdapter(PDEVICE_OBJECT, PIRP, PRESOURCELIST)
{
    return STATUS_SUCCESS;
}

NTSTATUS AddAdapter(PDRIVER_OBJECT driver, PDEVICE_OBJECT pdo)
{
    return PcAddAdapterDevice(driver, pdo, StartAdapter, 4, PORT_CLASS_DEVICE_EXTENSION_SIZE);
}

class StreamEngineInstallTest : public host::HostTest
{
protected:
    void SetUp() override
    {
        host::HostTest::SetUp();
        host::PhysicalDeviceInfo info;
        m_pdo = host::CreatePhysicalDevice(info);
        m_driver = host::CreateDriverObject(L"KALVOR4210");
        ASSERT_EQ(STATUS_SUCCESS, PcInitializeAdapterDriver(m_driver, host::DriverRegistryPath(m_driver), AddAdapter));
        ASSERT_EQ(STATUS_SUCCESS, m_driver->DriverExtension->AddDevice(m_driver, m_pdo));
        m_fdo = IoGetAttachedDevice(m_pdo);

        m_other = Make<CStreamEngine>(nullptr, 2);
        m_engine = Make<CStreamEngine>(nullptr, 1);
        ASSERT_EQ(STATUS_SUCCESS, m_other->Init(1));
        ASSERT_EQ(STATUS_SUCCESS, m_engine->Init(0));
        m_headphones =
            Make<CFakeTerminal>(3, AudioObjectKindOutputTerminal, EndpointTypeHeadphones, std::vector<ULONG>{0});
        ASSERT_EQ(STATUS_SUCCESS, m_engine->AddControl(m_headphones));
        m_hal = Make<CEngineHal>(m_other, m_engine);
        ASSERT_EQ(STATUS_SUCCESS, m_hal->Init(nullptr, m_fdo, nullptr, m_pdo));
        m_topology = Make<CFakeMiniport>(true);
        ASSERT_EQ(STATUS_SUCCESS, PcRegisterSubdevice(m_fdo, L"Topology", m_topology->NonDelegatingUnknown()));
        m_adapter = m_hal->NonDelegatingUnknown();
    }
    void TearDown() override
    {
        EXPECT_EQ(STATUS_SUCCESS, host::SendIrpAndWait(m_pdo, [](PIO_STACK_LOCATION s) {
                      s->MajorFunction = IRP_MJ_PNP;
                      s->MinorFunction = IRP_MN_REMOVE_DEVICE;
                  }));
        m_hal->Release();
        m_headphones->Release();
        m_topology->Release();
        m_other->Release();
        m_engine->Release();
        host::DeletePhysicalDevice(m_pdo);
        host::DeleteDriverObject(m_driver);
        host::HostTest::TearDown();
    }
    void SetFactoryAndTopology()
    {
        ASSERT_EQ(STATUS_SUCCESS, m_engine->SetMiniportFactory(MakeWaveMiniport, CLSID_PortWaveCyclic));
        ASSERT_EQ(STATUS_SUCCESS,
                  m_engine->SetTopology(m_topology->NonDelegatingUnknown(), m_topology->NonDelegatingUnknown()));
    }

    PDEVICE_OBJECT m_pdo = nullptr;
    PDRIVER_OBJECT m_driver = nullptr;
    PDEVICE_OBJECT m_fdo = nullptr;
    CStreamEngine* m_other = nullptr;
    CStreamEngine* m_engine = nullptr;
    CFakeTerminal* m_headphones = nullptr;
    CEngineHal* m_hal = nullptr;
    CFakeMiniport* m_topology = nullptr;
    PUNKNOWN m_adapter = nullptr;
};

TEST_F(StreamEngineInstallTest, WaveSubdeviceFollowsTheJack)
{
    EXPECT_EQ(STATUS_UNSUCCESSFUL, m_engine->Install(m_fdo, nullptr, m_adapter));
    SetFactoryAndTopology();

    // Unplugged: nothing is installed.
    g_factoryIndexes.clear();
    EXPECT_EQ(STATUS_SUCCESS, m_engine->Install(m_fdo, nullptr, m_adapter));
    EXPECT_EQ(nullptr, m_engine->WavePort());
    EXPECT_TRUE(g_factoryIndexes.empty());

    for (int plug = 0; plug < 2; ++plug) {
        SCOPED_TRACE(testing::Message() << "plug " << plug);
        m_headphones->m_connected = {1};
        ASSERT_EQ(STATUS_SUCCESS, m_engine->Install(m_fdo, nullptr, m_adapter));
        ASSERT_NE(nullptr, m_engine->WavePort());
        EXPECT_EQ(std::vector<ULONG>(plug + 1, 1), g_factoryIndexes);
        EXPECT_EQ((std::vector<std::u16string>{u"Topology", u"Wave"}), host::PortClassSubdevices(m_fdo));
        std::vector<host::PhysicalConnection> connections = host::PortClassConnections(m_fdo);
        ASSERT_EQ(1u, connections.size());
        EXPECT_EQ(m_engine->WavePort(), connections[0].from);
        EXPECT_EQ(1u, connections[0].fromPin);
        EXPECT_EQ(m_topology->NonDelegatingUnknown(), connections[0].to);
        EXPECT_EQ(11u, connections[0].toPin);
        // Installed once only.
        EXPECT_EQ(STATUS_SUCCESS, m_engine->Install(m_fdo, nullptr, m_adapter));
        EXPECT_EQ(size_t(plug + 1), g_factoryIndexes.size());

        // Unplugged again: the connection and the subdevice go, and with them the port.
        m_headphones->m_connected = {0};
        EXPECT_EQ(STATUS_SUCCESS, m_engine->Install(m_fdo, nullptr, m_adapter));
        EXPECT_EQ(nullptr, m_engine->WavePort());
        EXPECT_EQ((std::vector<std::u16string>{u"Topology"}), host::PortClassSubdevices(m_fdo));
        EXPECT_TRUE(host::PortClassConnections(m_fdo).empty());
        EXPECT_EQ(0u, host::PoolOutstanding(kHostPortTag).blocks);
    }
}

// A refused physical connection leaves the endpoint as it was: no subdevice, no port; a later install works.
TEST_F(StreamEngineInstallTest, RefusedConnectionUnregistersTheWaveSubdeviceAgain)
{
    SetFactoryAndTopology();
    m_headphones->m_connected = {1};
    host::FailPhysicalConnections(m_fdo, STATUS_INSUFFICIENT_RESOURCES);
    EXPECT_EQ(STATUS_INSUFFICIENT_RESOURCES, m_engine->Install(m_fdo, nullptr, m_adapter));
    EXPECT_EQ(nullptr, m_engine->WavePort());
    EXPECT_EQ((std::vector<std::u16string>{u"Topology"}), host::PortClassSubdevices(m_fdo));
    EXPECT_TRUE(host::PortClassConnections(m_fdo).empty());
    EXPECT_EQ(0u, host::PoolOutstanding(kHostPortTag).blocks);

    host::FailPhysicalConnections(m_fdo, STATUS_SUCCESS);
    ASSERT_EQ(STATUS_SUCCESS, m_engine->Install(m_fdo, nullptr, m_adapter));
    EXPECT_NE(nullptr, m_engine->WavePort());
    EXPECT_EQ(1u, host::PortClassConnections(m_fdo).size());
}

}  // namespace
