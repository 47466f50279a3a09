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

class StreamEngineInstallTest : public host::HostTest {};

TEST_F(StreamEngineInstallTest, WaveSubdeviceFollowsTheJack)
{
    host::PhysicalDeviceInfo info;
    PDEVICE_OBJECT pdo = host::CreatePhysicalDevice(info);
    PDRIVER_OBJECT driver = host::CreateDriverObject(L"KALVOR4210");
    ASSERT_EQ(STATUS_SUCCESS, PcInitializeAdapterDriver(driver, host::DriverRegistryPath(driver), AddAdapter));
    ASSERT_EQ(STATUS_SUCCESS, driver->DriverExtension->AddDevice(driver, pdo));
    PDEVICE_OBJECT fdo = IoGetAttachedDevice(pdo);

    CStreamEngine* other = Make<CStreamEngine>(nullptr, 2);
    CStreamEngine* engine = Make<CStreamEngine>(nullptr, 1);
    ASSERT_EQ(STATUS_SUCCESS, other->Init(1));
    ASSERT_EQ(STATUS_SUCCESS, engine->Init(0));
    CFakeTerminal* headphones = Make<CFakeTerminal>(3, AudioObjectKindOutputTerminal, EndpointTypeHeadphones,
                                                    std::vector<ULONG>{0});
    ASSERT_EQ(STATUS_SUCCESS, engine->AddControl(headphones));
    auto* hal = Make<CEngineHal>(other, engine);
    ASSERT_EQ(STATUS_SUCCESS, hal->Init(nullptr, fdo, nullptr, pdo));
    CFakeMiniport* topology = Make<CFakeMiniport>(true);
    ASSERT_EQ(STATUS_SUCCESS, PcRegisterSubdevice(fdo, L"Topology", topology->NonDelegatingUnknown()));
    PUNKNOWN adapter = hal->NonDelegatingUnknown();

    EXPECT_EQ(STATUS_UNSUCCESSFUL, engine->Install(fdo, nullptr, adapter));
    ASSERT_EQ(STATUS_SUCCESS, engine->SetMiniportFactory(MakeWaveMiniport, CLSID_PortWaveCyclic));
    ASSERT_EQ(STATUS_SUCCESS,
              engine->SetTopology(topology->NonDelegatingUnknown(), topology->NonDelegatingUnknown()));

    // Unplugged: nothing is installed.
    g_factoryIndexes.clear();
    EXPECT_EQ(STATUS_SUCCESS, engine->Install(fdo, nullptr, adapter));
    EXPECT_EQ(nullptr, engine->WavePort());
    EXPECT_TRUE(g_factoryIndexes.empty());

    headphones->m_connected = {1};
    ASSERT_EQ(STATUS_SUCCESS, engine->Install(fdo, nullptr, adapter));
    ASSERT_NE(nullptr, engine->WavePort());
    EXPECT_EQ((std::vector<ULONG>{1}), g_factoryIndexes);
    EXPECT_EQ((std::vector<std::u16string>{u"Topology", u"Wave"}), host::PortClassSubdevices(fdo));
    std::vector<host::PhysicalConnection> connections = host::PortClassConnections(fdo);
    ASSERT_EQ(1u, connections.size());
    EXPECT_EQ(engine->WavePort(), connections[0].from);
    EXPECT_EQ(1u, connections[0].fromPin);
    EXPECT_EQ(topology->NonDelegatingUnknown(), connections[0].to);
    EXPECT_EQ(11u, connections[0].toPin);
    // Installed once only.
    EXPECT_EQ(STATUS_SUCCESS, engine->Install(fdo, nullptr, adapter));
    EXPECT_EQ(1u, g_factoryIndexes.size());

    // Unplugged again: removal needs the port's unregister faces; a port without them keeps the subdevice.
    headphones->m_connected = {0};
    PUNKNOWN port = engine->WavePort();
    EXPECT_EQ(STATUS_UNSUCCESSFUL, engine->Install(fdo, nullptr, adapter));
    EXPECT_EQ(port, engine->WavePort());

    EXPECT_EQ(STATUS_SUCCESS, host::SendIrpAndWait(pdo, [](PIO_STACK_LOCATION s) {
                  s->MajorFunction = IRP_MJ_PNP;
                  s->MinorFunction = IRP_MN_REMOVE_DEVICE;
              }));
    hal->Release();
    headphones->Release();
    topology->Release();
    other->Release();
    engine->Release();
    host::DeletePhysicalDevice(pdo);
    host::DeleteDriverObject(driver);
}

}  // namespace
