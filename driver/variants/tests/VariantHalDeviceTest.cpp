// The variant HALs under the device object on the simulated variant headsets: chosen by the chip string, both
// engines built, levels through the controls, the device information, and no streaming face from outside.
#include "driver/core/UsbAudioDevice.h"
#include "driver/host/Dispatcher.h"
#include "driver/host/testing/HostTest.h"
#include "driver/host/usb/SimUsbStack.h"
#include "driver/host/usb/VariantFixtures.h"
#include "driver/variants/Uac1HalVariant.h"

#include <set>

namespace {

class CDevice : public CUsbAudioDevice
{
public:
    CDevice() : CUsbAudioDevice(nullptr) {}
};

class VariantHalDeviceTest : public host::HostTest
{
protected:
    void SetUp() override
    {
        HostTest::SetUp();
        RegisterVariantHals();
        m_driver = host::CreateDriverObject(L"KALVOR4210");
        host::ResetRegistry();
    }
    void TearDown() override
    {
        Unplug();
        host::DeleteDriverObject(m_driver);
        SetHalFactory(HalClass::Uac1VariantA, nullptr);
        SetHalFactory(HalClass::Uac1VariantB, nullptr);
        HostTest::TearDown();
    }
    void Unplug()
    {
        if (m_adapter) {
            Hal()->Stop();
            Hal()->Release();
        }
        if (m_fdo) {
            IoDetachDevice(m_stack->PhysicalDeviceObject());
            IoDeleteDevice(m_fdo);
        }
        m_adapter = nullptr;
        m_fdo = nullptr;
        m_stack.reset();
        m_device.reset();
    }
    NTSTATUS Start(const host::VariantFixtureOptions& options)
    {
        m_device = host::CreateVariantDevice(options);
        host::PhysicalDeviceInfo info;
        info.instancePath = u"USB\\VID_7A7A&PID_0731\\5&1A2B&0&4";
        info.hardwareIds = {u"USB\\VID_7A7A&PID_0731"};
        info.driverKey = u"{4d36e96c-e325-11ce-bfc1-08002be10318}\\0007";
        m_stack = std::make_unique<host::CSimUsbStack>(*m_device, info);
        EXPECT_EQ(IoCreateDevice(m_driver, 0, nullptr, FILE_DEVICE_KS, 0, FALSE, &m_fdo), STATUS_SUCCESS);
        PDEVICE_OBJECT pdo = m_stack->PhysicalDeviceObject();
        IoAttachDeviceToDeviceStack(m_fdo, pdo);
        m_adapter = new (NonPagedPoolNx, kUsbAudioDeviceTag) CDevice;
        Hal()->AddRef();
        return Hal()->Init(nullptr, m_fdo, pdo, pdo);
    }
    IAudioHal* Hal() const { return static_cast<IAudioHal*>(m_adapter); }

    PDRIVER_OBJECT m_driver = nullptr;
    std::unique_ptr<host::CSimUsbDevice> m_device;
    std::unique_ptr<host::CSimUsbStack> m_stack;
    PDEVICE_OBJECT m_fdo = nullptr;
    CUsbAudioDevice* m_adapter = nullptr;
};

TEST_F(VariantHalDeviceTest, BothVariantsBuildAndRefuseTheStreamingFace)
{
    host::VariantFixtureOptions variantA;
    host::VariantFixtureOptions variantB0A04 = {true, 0x1B1C, 0x0A04};
    const struct
    {
        const char* name;
        host::VariantFixtureOptions options;
        ULONG featureMask;
        ULONG value4;
    } cases[] = {
        {"variant A", variantA, 0x3FE02F, 12},
        {"variant B", variantB0A04, 0x0F, 0},
        {"variant B headset", host::VariantBCorrectedOptions(), 0x24, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(Start(c.options), STATUS_SUCCESS);
        PVOID face = reinterpret_cast<PVOID>(1);
        EXPECT_NE(Hal()->QueryInterface(IID_IUsbStreamingHal, &face), STATUS_SUCCESS);
        ASSERT_EQ(Hal()->GetStreamEngineCount(), 2u);
        std::set<ULONG> directions;
        for (ULONG i = 0; i < 2; ++i) {
            IStreamEngine* engine = nullptr;
            ASSERT_EQ(Hal()->GetStreamEngine(i, &engine), STATUS_SUCCESS);
            directions.insert(engine->IsCapture());
        }
        EXPECT_EQ(directions, (std::set<ULONG>{0, 1}));
        EndpointRecord record = {};
        ASSERT_EQ(Hal()->GetEndpointInfo(0, &record), STATUS_SUCCESS);
        EXPECT_EQ(record.FeatureMask, c.featureMask);
        EXPECT_EQ(record.DeviceValue, c.value4);

        // Every volume control takes a value of its range and reads it back.
        ULONG volumes = 0;
        for (ULONG i = 0; i < Hal()->GetAudioObjectCount(); ++i) {
            IAudioObject* object = nullptr;
            if (!NT_SUCCESS(Hal()->GetAudioObject(i, &object)) || object->GetKind() != ControlKindVolume)
                continue;
            CRef<ILevelControl> level;
            ASSERT_EQ(QueryFace(object, IID_ILevelControl, level), STATUS_SUCCESS);
            LONG maximum = 0, minimum = 0, resolution = 0;
            ASSERT_EQ(level->GetRange(&maximum, &minimum, &resolution), STATUS_SUCCESS);
            const LONG value = maximum - 2 * resolution;
            ASSERT_EQ(level->Set(0, value), STATUS_SUCCESS);
            LONG read = 0;
            ASSERT_EQ(level->Get(0, &read), STATUS_SUCCESS);
            EXPECT_EQ(read, value) << object->GetId();
            ++volumes;
        }
        EXPECT_GT(volumes, 0u);
        Unplug();
    }
}

}  // namespace
