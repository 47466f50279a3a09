// The adapter side of port class: start, power, subdevices, removal, and service groups.
#include "driver/host/Interlocked.h"
#include "driver/host/PortClass.h"
#include "driver/host/Rtl.h"
#include "driver/host/testing/HostTest.h"

namespace {

const ULONG kTag = 'tsTP';

class CAdapter : public IAdapterPowerManagement, public CUnknown
{
public:
    CAdapter() : CUnknown(nullptr) {}
    DECLARE_STD_UNKNOWN()
    void PowerChangeState(POWER_STATE state) override { lastState = state.DeviceState; }
    NTSTATUS QueryPowerChangeState(POWER_STATE) override { return STATUS_SUCCESS; }
    NTSTATUS QueryDeviceCapabilities(PDEVICE_CAPABILITIES) override { return STATUS_SUCCESS; }
    DEVICE_POWER_STATE lastState = PowerDeviceUnspecified;
};

NTSTATUS CAdapter::NonDelegatingQueryInterface(REFIID iid, PVOID* object)
{
    if (IsEqualGUID(iid, IID_IAdapterPowerManagement))
        return AnswerQuery(static_cast<IAdapterPowerManagement*>(this), object);
    return CUnknown::NonDelegatingQueryInterface(iid, object);
}

class CSink : public IServiceSink, public CUnknown
{
public:
    CSink() : CUnknown(nullptr) {}
    DECLARE_STD_UNKNOWN()
    void RequestService() override
    {
        irql = KeGetCurrentIrql();
        InterlockedIncrement(&calls);
    }
    LONG calls = 0;
    KIRQL irql = PASSIVE_LEVEL;
};

NTSTATUS CSink::NonDelegatingQueryInterface(REFIID iid, PVOID* object)
{
    if (IsEqualGUID(iid, IID_IServiceSink))
        return AnswerQuery(static_cast<IServiceSink*>(this), object);
    return CUnknown::NonDelegatingQueryInterface(iid, object);
}

CAdapter* g_adapter = nullptr;
int g_starts = 0;

NTSTATUS StartAdapter(PDEVICE_OBJECT device, PIRP, PRESOURCELIST)
{
    ++g_starts;
    NTSTATUS status = PcRegisterAdapterPowerManagement(static_cast<IAdapterPowerManagement*>(g_adapter), device);
    if (NT_SUCCESS(status))
        status = PcRegisterSubdevice(device, L"Topology", g_adapter->NonDelegatingUnknown());
    return status;
}

NTSTATUS AddAdapter(PDRIVER_OBJECT driver, PDEVICE_OBJECT pdo)
{
    return PcAddAdapterDevice(driver, pdo, StartAdapter, 1, PORT_CLASS_DEVICE_EXTENSION_SIZE + 16);
}

class PortClassTest : public host::HostTest
{};

TEST_F(PortClassTest, AdapterStartsTakesPowerRequestsAndGoesAtRemoval)
{
    host::PhysicalDeviceInfo info;
    PDEVICE_OBJECT pdo = host::CreatePhysicalDevice(info);
    PDRIVER_OBJECT driver = host::CreateDriverObject(L"KALVOR4210");
    ASSERT_EQ(PcInitializeAdapterDriver(driver, host::DriverRegistryPath(driver), AddAdapter), STATUS_SUCCESS);
    g_adapter = new (NonPagedPoolNx, kTag) CAdapter();
    g_adapter->AddRef();
    g_starts = 0;

    ASSERT_EQ(driver->DriverExtension->AddDevice(driver, pdo), STATUS_SUCCESS);
    PDEVICE_OBJECT fdo = IoGetAttachedDevice(pdo);
    ASSERT_NE(fdo, pdo);
    EXPECT_EQ(host::SendIrpAndWait(pdo,
                                   [](PIO_STACK_LOCATION s) {
                                       s->MajorFunction = IRP_MJ_PNP;
                                       s->MinorFunction = IRP_MN_START_DEVICE;
                                   }),
              STATUS_SUCCESS);
    EXPECT_EQ(g_starts, 1);
    EXPECT_EQ(host::PortClassSubdevices(fdo), std::vector<std::u16string>{u"Topology"});
    EXPECT_EQ(PcRegisterSubdevice(fdo, L"Wave", g_adapter->NonDelegatingUnknown()), STATUS_INSUFFICIENT_RESOURCES);

    POWER_STATE d3;
    d3.DeviceState = PowerDeviceD3;
    EXPECT_EQ(host::SendIrpAndWait(pdo,
                                   [d3](PIO_STACK_LOCATION s) {
                                       s->MajorFunction = IRP_MJ_POWER;
                                       s->MinorFunction = IRP_MN_SET_POWER;
                                       s->Parameters.Power.Type = DevicePowerState;
                                       s->Parameters.Power.State = d3;
                                   }),
              STATUS_SUCCESS);
    EXPECT_EQ(g_adapter->lastState, PowerDeviceD3);
    EXPECT_EQ(host::PortClassPowerState(fdo), PowerDeviceD3);

    // Opens reach registered subdevices only.
    struct Open
    {
        PCWSTR name;
        NTSTATUS status;
    } opens[] = {{L"\\Topology", STATUS_SUCCESS}, {L"\\RSEnumPrivateInterface", STATUS_OBJECT_NAME_NOT_FOUND}};
    for (const Open& open : opens) {
        PFILE_OBJECT file = host::CreateFileObject(fdo, open.name);
        EXPECT_EQ(
            host::SendIrpAndWait(
                pdo, [](PIO_STACK_LOCATION s) { s->MajorFunction = IRP_MJ_CREATE; }, STATUS_SUCCESS, nullptr, file),
            open.status);
        host::DeleteFileObject(file);
    }

    EXPECT_EQ(host::SendIrpAndWait(pdo,
                                   [](PIO_STACK_LOCATION s) {
                                       s->MajorFunction = IRP_MJ_PNP;
                                       s->MinorFunction = IRP_MN_REMOVE_DEVICE;
                                   }),
              STATUS_SUCCESS);
    EXPECT_EQ(IoGetAttachedDevice(pdo), pdo);
    EXPECT_EQ(g_adapter->Release(), 0u);  // port class let go of its references
    host::DeletePhysicalDevice(pdo);
    host::DeleteDriverObject(driver);
}

NTSTATUS AddTwoSubdeviceAdapter(PDRIVER_OBJECT driver, PDEVICE_OBJECT pdo)
{
    return PcAddAdapterDevice(driver, pdo, StartAdapter, 2, PORT_CLASS_DEVICE_EXTENSION_SIZE);
}

TEST_F(PortClassTest, PortsTakeBackTheirSubdeviceAndConnection)
{
    host::PhysicalDeviceInfo info;
    PDEVICE_OBJECT pdo = host::CreatePhysicalDevice(info);
    PDRIVER_OBJECT driver = host::CreateDriverObject(L"KALVOR4210");
    ASSERT_EQ(PcInitializeAdapterDriver(driver, host::DriverRegistryPath(driver), AddTwoSubdeviceAdapter),
              STATUS_SUCCESS);
    ASSERT_EQ(driver->DriverExtension->AddDevice(driver, pdo), STATUS_SUCCESS);
    PDEVICE_OBJECT fdo = IoGetAttachedDevice(pdo);
    PPORT wave = nullptr;
    PPORT topology = nullptr;
    ASSERT_EQ(PcNewPort(&wave, CLSID_PortWaveCyclic), STATUS_SUCCESS);
    ASSERT_EQ(PcNewPort(&topology, CLSID_PortTopology), STATUS_SUCCESS);
    ASSERT_EQ(PcRegisterSubdevice(fdo, L"Wave", wave), STATUS_SUCCESS);
    ASSERT_EQ(PcRegisterSubdevice(fdo, L"Topology", topology), STATUS_SUCCESS);

    host::FailPhysicalConnections(fdo, STATUS_INSUFFICIENT_RESOURCES);
    EXPECT_EQ(PcRegisterPhysicalConnection(fdo, wave, 1, topology, 11), STATUS_INSUFFICIENT_RESOURCES);
    EXPECT_TRUE(host::PortClassConnections(fdo).empty());
    host::FailPhysicalConnections(fdo, STATUS_SUCCESS);
    ASSERT_EQ(PcRegisterPhysicalConnection(fdo, wave, 1, topology, 11), STATUS_SUCCESS);

    // Either kind of port answers both faces.
    IUnregisterPhysicalConnection* connection = nullptr;
    IUnregisterSubdevice* subdevice = nullptr;
    ASSERT_EQ(topology->QueryInterface(IID_IUnregisterPhysicalConnection, reinterpret_cast<PVOID*>(&connection)),
              STATUS_SUCCESS);
    ASSERT_EQ(wave->QueryInterface(IID_IUnregisterSubdevice, reinterpret_cast<PVOID*>(&subdevice)), STATUS_SUCCESS);
    EXPECT_EQ(connection->UnregisterPhysicalConnection(fdo, wave, 1, topology, 12), STATUS_NOT_FOUND);
    EXPECT_EQ(host::PortClassConnections(fdo).size(), 1u);
    EXPECT_EQ(connection->UnregisterPhysicalConnection(fdo, wave, 1, topology, 11), STATUS_SUCCESS);
    EXPECT_TRUE(host::PortClassConnections(fdo).empty());
    EXPECT_EQ(subdevice->UnregisterSubdevice(fdo, wave), STATUS_SUCCESS);
    EXPECT_EQ(host::PortClassSubdevices(fdo), std::vector<std::u16string>{u"Topology"});
    EXPECT_EQ(subdevice->UnregisterSubdevice(fdo, wave), STATUS_NOT_FOUND);
    // The name is free again; the first registration's reference went with it.
    EXPECT_EQ(PcRegisterSubdevice(fdo, L"Wave", wave), STATUS_SUCCESS);
    connection->Release();
    subdevice->Release();

    EXPECT_EQ(host::SendIrpAndWait(pdo,
                                   [](PIO_STACK_LOCATION s) {
                                       s->MajorFunction = IRP_MJ_PNP;
                                       s->MinorFunction = IRP_MN_REMOVE_DEVICE;
                                   }),
              STATUS_SUCCESS);
    EXPECT_EQ(wave->Release(), 0u);
    EXPECT_EQ(topology->Release(), 0u);
    host::DeletePhysicalDevice(pdo);
    host::DeleteDriverObject(driver);
}

TEST_F(PortClassTest, ServiceGroupServesItsMembersFromADpc)
{
    PSERVICEGROUP group = nullptr;
    ASSERT_EQ(PcNewServiceGroup(&group, nullptr), STATUS_SUCCESS);
    auto* sink = new (NonPagedPoolNx, kTag) CSink();
    sink->AddRef();
    ASSERT_EQ(group->AddMember(sink), STATUS_SUCCESS);
    group->RequestService();
    KeFlushQueuedDpcs();
    EXPECT_EQ(sink->calls, 1);
    EXPECT_EQ(sink->irql, DISPATCH_LEVEL);

    group->RequestDelayedService(static_cast<ULONGLONG>(-10 * 10000LL));
    host::AdvanceTimeMs(9);
    EXPECT_EQ(sink->calls, 1);
    host::AdvanceTimeMs(1);
    EXPECT_EQ(sink->calls, 2);

    group->RemoveMember(sink);
    group->RequestService();
    KeFlushQueuedDpcs();
    EXPECT_EQ(sink->calls, 2);
    EXPECT_EQ(group->Release(), 0u);
    EXPECT_EQ(sink->Release(), 0u);
}

}  // namespace
