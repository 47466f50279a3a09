// The driver's frame on the simulated headset through the PnP manager: load, add, start, removal, the
// private interfaces and the requests the dispatch routines keep from port class.
#include "driver/core/AudioHal.h"
#include "driver/core/CreateHal.h"
#include "driver/core/tests/EngineFakes.h"
#include "driver/entry/DriverEntry.h"
#include "driver/filters/MiniportWaveCyclic.h"
#include "driver/host/ks/AudioEngineClient.h"
#include "driver/host/ks/PnpManager.h"
#include "driver/host/testing/HostTest.h"
#include "driver/host/usb/AudioFixtures.h"
#include "driver/host/usb/SimUsbStack.h"
#include "driver/uac1/Uac1Hal.h"

#include <memory>
#include <vector>

namespace {

const ULONG kTestTag = 'tnET';

// The headset's HAL with more engines of given directions and endpoint types, which only keep their names.
struct EngineKind
{
    ULONG capture;
    ULONG type;
};
std::vector<EngineKind> g_engineKinds;
std::vector<std::u16string> g_engineNames;
int g_halStops;

class CNamedEngine : public IStreamEngine, public CUnknown
{
public:
    CNamedEngine(const EngineKind& kind) : CUnknown(nullptr), m_kind(kind) {}
    DECLARE_STD_UNKNOWN()
    ULONG IsCapture() override { return m_kind.capture; }
    ULONG GetEndpointType() override { return m_kind.type; }
    ULONG GetTerminalCount() override { return 0; }
    NTSTATUS GetTerminal(ULONG, IAudioObject**) override { return STATUS_INVALID_PARAMETER; }
    NTSTATUS SetName(PCWSTR name) override
    {
        g_engineNames.push_back(reinterpret_cast<const char16_t*>(name));
        return STATUS_SUCCESS;
    }
    NTSTATUS SetMiniportFactory(PMINIPORTFACTORY, REFCLSID) override { return STATUS_SUCCESS; }
    NTSTATUS SetTopology(PUNKNOWN, PUNKNOWN) override { return STATUS_SUCCESS; }
    NTSTATUS Install(PDEVICE_OBJECT, PIRP, PUNKNOWN) override { return STATUS_SUCCESS; }
    NTSTATUS RemoveMiniport(PDEVICE_OBJECT, PIRP, PUNKNOWN) override { return STATUS_SUCCESS; }

private:
    EngineKind m_kind;
};

NTSTATUS CNamedEngine::NonDelegatingQueryInterface(REFIID iid, PVOID* object)
{
    if (IsEqualGUID(iid, IID_IUnknown))
        return AnswerQuery(static_cast<IStreamEngine*>(this), object);
    return STATUS_INVALID_PARAMETER;
}

class CKindsHal : public CUac1Hal
{
public:
    CKindsHal(PUNKNOWN outer, USHORT vendorId, USHORT productId) : CUac1Hal(outer, vendorId, productId) {}

    NTSTATUS BuildDevice() override
    {
        NTSTATUS status = CUac1Hal::BuildDevice();
        for (const EngineKind& kind : g_engineKinds) {
            if (!NT_SUCCESS(status))
                break;
            auto* engine = new (NonPagedPoolNx, kTestTag) CNamedEngine(kind);
            engine->AddRef();
            status = AddStreamEngine(engine);
            engine->Release();
        }
        return status;
    }
    NTSTATUS Stop() override
    {
        ++g_halStops;
        return CUac1Hal::Stop();
    }
};

NTSTATUS CreateKindsHal(PUNKNOWN* hal, PUNKNOWN outer, USHORT vendorId, USHORT productId)
{
    auto* object = new (NonPagedPoolNx, kTestTag) CKindsHal(outer, vendorId, productId);
    *hal = object->NonDelegatingUnknown();
    (*hal)->AddRef();
    return STATUS_SUCCESS;
}

class DriverEntryTest : public host::HostTest
{
protected:
    void SetUp() override
    {
        HostTest::SetUp();
        m_device = host::CreateVelmaroProHeadset();
        m_stack.reset(new host::CSimUsbStack(*m_device));
        m_pnp.reset(new host::CPnpManager(DriverEntry));
    }
    void TearDown() override
    {
        m_pnp.reset();
        m_stack.reset();
        m_device.reset();
        host::SetSystemVersion(10, 0, true);
        host::SetPortClassVersion(kVersionWinServer2003);
        HostTest::TearDown();
    }

    void LoadAndAdd()
    {
        ASSERT_EQ(STATUS_SUCCESS, m_pnp->Load());
        ASSERT_EQ(STATUS_SUCCESS, m_pnp->AddDevice(*m_stack));
    }
    // {enables, disables, enabled} of the device's interface of the class (one registered, else its count);
    // the counts since the last Mark.
    std::vector<int> State(const GUID& interfaceClass)
    {
        std::vector<host::InterfaceState> states = host::DeviceInterfaces(interfaceClass);
        if (states.size() != 1)
            return {static_cast<int>(states.size())};
        const std::vector<int>& mark =
            IsEqualGUID(interfaceClass, GUID_ENUM_PRIVATE_INTERFACE) ? m_enumMark : m_asioMark;
        return {states[0].enables - mark[0], states[0].disables - mark[1], states[0].enabled ? 1 : 0};
    }
    void Mark()
    {
        m_enumMark = m_asioMark = {0, 0};
        std::vector<int> enumState = State(GUID_ENUM_PRIVATE_INTERFACE);
        std::vector<int> asioState = State(GUID_ASIO_PRIVATE_INTERFACE);
        m_enumMark = {enumState[0], enumState.size() > 1 ? enumState[1] : 0};
        m_asioMark = {asioState[0], asioState.size() > 1 ? asioState[1] : 0};
    }
    // Sends one request with a file object for name on the driver's device; the status it completed with.
    NTSTATUS Send(UCHAR major, PCWSTR name)
    {
        PFILE_OBJECT file = name ? host::CreateFileObject(m_pnp->Top(), name) : nullptr;
        NTSTATUS status = host::SendIrpAndWait(
            m_pnp->Top(),
            [major](PIO_STACK_LOCATION stack) {
                stack->MajorFunction = major;
                if (major == IRP_MJ_DEVICE_CONTROL)
                    stack->Parameters.DeviceIoControl.IoControlCode = 0x222000;
            },
            STATUS_NOT_SUPPORTED, nullptr, file);
        if (file)
            host::DeleteFileObject(file);
        return status;
    }

    std::unique_ptr<host::CSimUsbDevice> m_device;
    std::unique_ptr<host::CSimUsbStack> m_stack;
    std::unique_ptr<host::CPnpManager> m_pnp;
    std::vector<int> m_enumMark = {0, 0};
    std::vector<int> m_asioMark = {0, 0};
};

TEST_F(DriverEntryTest, LoadsFromTheFirstXpLevelOnAndStartsWithServer2003PortClass)
{
    struct Case
    {
        ULONG major, minor;
        bool ddiQuery;
        NTSTATUS load;
    } cases[] = {{5, 0, true, STATUS_UNSUCCESSFUL}, {5, 0, false, STATUS_UNSUCCESSFUL},  {5, 1, true, STATUS_SUCCESS},
                 {5, 1, false, STATUS_SUCCESS},     {4, 90, false, STATUS_UNSUCCESSFUL}, {10, 0, true, STATUS_SUCCESS}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.major << "." << c.minor << (c.ddiQuery ? " query" : " version"));
        host::SetSystemVersion(c.major, c.minor, c.ddiQuery);
        host::CPnpManager pnp(DriverEntry);
        EXPECT_EQ(c.load, pnp.Load());
    }
    host::SetSystemVersion(10, 0, true);
    for (DWORD version : {10u, 11u, 12u}) {
        SCOPED_TRACE(version);
        host::SetPortClassVersion(version);
        host::CPnpManager pnp(DriverEntry);
        ASSERT_EQ(STATUS_SUCCESS, pnp.Load());
        ASSERT_EQ(STATUS_SUCCESS, pnp.AddDevice(*m_stack));
        EXPECT_EQ(version < 11 ? STATUS_UNSUCCESSFUL : STATUS_SUCCESS, pnp.Start());
        EXPECT_EQ(version < 11 ? 0u : 3u, host::CAudioEngineClient(m_stack->PhysicalDeviceObject()).Filters().size());
        EXPECT_EQ(STATUS_SUCCESS, pnp.Remove());
    }
}

TEST_F(DriverEntryTest, StartNamesTheTopologyAndOneWaveFilterPerEngine)
{
    LoadAndAdd();
    ASSERT_EQ(STATUS_SUCCESS, m_pnp->Start());
    EXPECT_EQ(host::CAudioEngineClient(m_stack->PhysicalDeviceObject()).Filters(),
              (std::vector<std::u16string>{u"GlobalTopo", u"HPOut00Wave", u"MicIn00Wave"}));
}

// Numbers count per direction and type; a type without a prefix of its own (19 and on, also past the 22
// counters) is named and counted as type 0.
TEST_F(DriverEntryTest, EnginesOfOneKindCountUpAndUnknownTypesCountAsStreams)
{
    LoadAndAdd();
    // After the headset's own HPOut00 and MicIn00; 21 indexes past the prefixes but not past the counters, 30
    // past both.
    g_engineKinds = {{0, 2}, {1, 7}, {0, 1}, {1, 2}, {0, 2}, {0, 18}, {0, 19}, {0, 30}, {0, 0}, {1, 21}};
    g_engineNames.clear();
    SetHalFactory(HalClass::Uac1, CreateKindsHal);
    NTSTATUS status = m_pnp->Start();
    SetHalFactory(HalClass::Uac1, CreateUac1Hal);
    ASSERT_EQ(STATUS_SUCCESS, status);
    EXPECT_EQ(g_engineNames,
              (std::vector<std::u16string>{u"HPOut01", u"MicIn01", u"SPKOut00", u"HPIn00", u"HPOut02", u"RecOut00",
                                           u"StreamOut00", u"StreamOut01", u"StreamOut02", u"StreamIn00"}));
    EXPECT_EQ(host::CAudioEngineClient(m_stack->PhysicalDeviceObject()).Filters(),
              (std::vector<std::u16string>{u"GlobalTopo", u"HPOut00Wave", u"MicIn00Wave"}));
}

// Opens, closes, clean-ups and device controls of anything but the ASIO interface reach port class (which
// knows no enumeration subdevice); the ASIO ones go to the adapter's request face: an open makes a client, a
// close of a file that never opened has none, and an unknown code is not supported.
TEST_F(DriverEntryTest, OnlyAsioRequestsStayOutOfPortClass)
{
    LoadAndAdd();
    ASSERT_EQ(STATUS_SUCCESS, m_pnp->Start());
    struct Case
    {
        UCHAR major;
        PCWSTR name;
        NTSTATUS status;
    } cases[] = {
        {IRP_MJ_CREATE, L"\\RSEnumPrivateInterface", STATUS_OBJECT_NAME_NOT_FOUND},
        {IRP_MJ_CREATE, nullptr, STATUS_OBJECT_NAME_NOT_FOUND},
        {IRP_MJ_DEVICE_CONTROL, L"\\RSEnumPrivateInterface", STATUS_INVALID_DEVICE_REQUEST},
        {IRP_MJ_DEVICE_CONTROL, nullptr, STATUS_INVALID_DEVICE_REQUEST},
        {IRP_MJ_CLOSE, nullptr, STATUS_SUCCESS},
        {IRP_MJ_CREATE, L"\\RSASIOPrivateInterface", STATUS_SUCCESS},
        {IRP_MJ_CREATE, L"\\rsasioprivateinterface", STATUS_SUCCESS},
        {IRP_MJ_CLOSE, L"\\RSASIOPrivateInterface", STATUS_UNSUCCESSFUL},
        {IRP_MJ_DEVICE_CONTROL, L"\\RSASIOPrivateInterface", STATUS_NOT_SUPPORTED},
        {IRP_MJ_CLEANUP, L"\\RSASIOPrivateInterface", STATUS_SUCCESS},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.major) << " " << (c.name ? "named" : "no file"));
        EXPECT_EQ(c.status, Send(c.major, c.name));
    }
}

// {enables, disables, enabled} of the enumeration and the ASIO interface across the device's life; the
// headset's endpoints serve no ASIO, and the links are freed once (no pool left at the end).
TEST_F(DriverEntryTest, InterfacesAcrossStartSurpriseRemovalAndRemoval)
{
    struct Case
    {
        const char* name;
        bool start;
        bool surprise;
        std::vector<int> enumStarted, enumRemoved;
    } cases[] = {
        {"started, surprise removal, removal", true, true, {1, 0, 1}, {1, 1, 0}},
        {"started, removal", true, false, {1, 0, 1}, {1, 1, 0}},
        {"never started", false, false, {0, 0, 0}, {0, 0, 0}},
        {"never started, surprise removal", false, true, {0, 0, 0}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_pnp.reset(new host::CPnpManager(DriverEntry));
        LoadAndAdd();
        Mark();
        EXPECT_EQ((std::vector<int>{0, 0, 0}), State(GUID_ENUM_PRIVATE_INTERFACE));
        EXPECT_EQ((std::vector<int>{0, 0, 0}), State(GUID_ASIO_PRIVATE_INTERFACE));
        if (c.start) {
            ASSERT_EQ(STATUS_SUCCESS, m_pnp->Start());
        }
        EXPECT_EQ(c.enumStarted, State(GUID_ENUM_PRIVATE_INTERFACE));
        if (c.surprise) {
            EXPECT_EQ(STATUS_SUCCESS, m_pnp->SurpriseRemove());
            EXPECT_EQ(c.enumRemoved, State(GUID_ENUM_PRIVATE_INTERFACE));
        }
        EXPECT_EQ(STATUS_SUCCESS, m_pnp->Remove());
        EXPECT_EQ(m_stack->PhysicalDeviceObject(), m_pnp->Top());
        EXPECT_EQ(c.enumRemoved, State(GUID_ENUM_PRIVATE_INTERFACE));
        EXPECT_EQ((std::vector<int>{0, 0, 0}), State(GUID_ASIO_PRIVATE_INTERFACE));
        m_pnp.reset();
    }
}

// Every allocation StartDevice makes fails once: the start fails with a failing status, and the removal that
// follows leaves nothing allocated (the fixture checks the pool).
TEST_F(DriverEntryTest, StartFailsCleanlyWhereverThePoolRunsOut)
{
    bool succeeded = false;
    for (size_t n = 0; !succeeded && n < 2000; ++n) {
        SCOPED_TRACE(n);
        const size_t blocks = host::PoolBlockCount();
        m_pnp.reset(new host::CPnpManager(DriverEntry));
        LoadAndAdd();
        Mark();
        host::PoolFailAfter(n);
        NTSTATUS status = m_pnp->Start();
        host::PoolFailAfter(SIZE_MAX);
        succeeded = NT_SUCCESS(status);
        // A failed start leaves the enumeration interface disabled.
        EXPECT_EQ(succeeded, State(GUID_ENUM_PRIVATE_INTERFACE)[2] == 1);
        EXPECT_EQ(STATUS_SUCCESS, m_pnp->Remove());
        m_pnp.reset();
        ASSERT_TRUE(host::WaitForHostThreadsToEnd(5000));
        ASSERT_EQ("", host::PoolLeaksSince(blocks));
    }
    EXPECT_TRUE(succeeded);
}

// The enumeration interface was not registered, so it cannot be enabled: the start fails after the HAL
// started, and the HAL is stopped again before StartDevice returns.
TEST_F(DriverEntryTest, StartFailingAfterTheHalStartedStopsIt)
{
    ASSERT_EQ(STATUS_SUCCESS, m_pnp->Load());
    host::FailDeviceInterfaceRegistration(GUID_ENUM_PRIVATE_INTERFACE, STATUS_INSUFFICIENT_RESOURCES);
    NTSTATUS added = m_pnp->AddDevice(*m_stack);
    host::FailDeviceInterfaceRegistration(GUID_ENUM_PRIVATE_INTERFACE, STATUS_SUCCESS);
    ASSERT_EQ(STATUS_SUCCESS, added);
    g_engineKinds.clear();
    g_halStops = 0;
    SetHalFactory(HalClass::Uac1, CreateKindsHal);
    NTSTATUS status = m_pnp->Start();
    SetHalFactory(HalClass::Uac1, CreateUac1Hal);
    EXPECT_EQ(STATUS_OBJECT_NAME_NOT_FOUND, status);
    EXPECT_EQ(1, g_halStops);
    EXPECT_EQ(STATUS_SUCCESS, m_pnp->Remove());
}

// A failing AddDevice (here: the pool runs out in it) leaves the device stack, the references and the pool as
// they were.
TEST_F(DriverEntryTest, FailedAddDeviceLeavesNothingBehind)
{
    ASSERT_EQ(STATUS_SUCCESS, m_pnp->Load());
    bool added = false;
    for (size_t n = 0; !added && n < 100; ++n) {
        SCOPED_TRACE(n);
        const size_t blocks = host::PoolBlockCount();
        host::PoolFailAfter(n);
        NTSTATUS status = m_pnp->AddDevice(*m_stack);
        host::PoolFailAfter(SIZE_MAX);
        added = NT_SUCCESS(status);
        if (!added) {
            EXPECT_EQ(m_stack->PhysicalDeviceObject(), m_pnp->Top());
            EXPECT_EQ("", host::PoolLeaksSince(blocks));
        }
    }
    EXPECT_TRUE(added);
}

}  // namespace
