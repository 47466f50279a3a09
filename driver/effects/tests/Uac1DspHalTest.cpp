// The effects HAL under the device object on the simulated effects headset: chosen by the chip string, its
// stereo render endpoint offered as 8-channel streams through the stereo render engine, the effect controls on
// the render path in the engine's order, and no streaming face for the device object.
#include "driver/core/UsbAudioDevice.h"
#include "driver/effects/DspEffectControls.h"
#include "driver/effects/DspFeatureUnit.h"
#include "driver/effects/DspRenderEngine.h"
#include "driver/host/testing/HostTest.h"
#include "driver/host/usb/EffectsFixtures.h"
#include "driver/host/usb/SimUsbStack.h"
#include "driver/uac1/Uac1Hal.h"

#include <vector>

namespace {

const std::u16string kInstanceKey =
    u"\\Registry\\Machine\\SYSTEM\\CurrentControlSet\\Enum\\USB\\VID_7A7A&PID_4211\\5&1A2B&0&4";

class CDevice : public CUsbAudioDevice
{
public:
    CDevice() : CUsbAudioDevice(nullptr) {}
};

class Uac1DspHalTest : public host::HostTest
{
protected:
    void SetUp() override
    {
        HostTest::SetUp();
        RegisterUac1Hal();
        RegisterEffectsClasses();
        m_driver = host::CreateDriverObject(L"KALVOR4210");
    }
    void TearDown() override
    {
        if (m_adapter)
            Hal()->Release();
        if (m_fdo) {
            IoDetachDevice(m_stack->PhysicalDeviceObject());
            IoDeleteDevice(m_fdo);
        }
        m_stack.reset();
        m_device.reset();
        host::DeleteDriverObject(m_driver);
        SetHalFactory(HalClass::Uac1, nullptr);
        SetHalFactory(HalClass::Uac1Dsp, nullptr);
        SetDspControlFactory(nullptr);
        HostTest::TearDown();
    }
    NTSTATUS Start(std::unique_ptr<host::CSimUsbDevice> device)
    {
        host::ResetRegistry();
        HANDLE key = nullptr;
        EXPECT_EQ(host::CreateRegistryPath(kInstanceKey, &key), STATUS_SUCCESS);
        ZwClose(key);
        m_device = std::move(device);
        host::PhysicalDeviceInfo info;
        info.instancePath = u"USB\\VID_7A7A&PID_4211\\5&1A2B&0&4";
        info.hardwareIds = {u"USB\\VID_7A7A&PID_4211"};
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
    IStreamEngine* Engine(bool capture)
    {
        for (ULONG i = 0; i < Hal()->GetStreamEngineCount(); ++i) {
            IStreamEngine* engine = nullptr;
            if (NT_SUCCESS(Hal()->GetStreamEngine(i, &engine)) && (engine->IsCapture() != 0) == capture)
                return engine;
        }
        return nullptr;
    }

    PDRIVER_OBJECT m_driver = nullptr;
    std::unique_ptr<host::CSimUsbDevice> m_device;
    std::unique_ptr<host::CSimUsbStack> m_stack;
    PDEVICE_OBJECT m_fdo = nullptr;
    CUsbAudioDevice* m_adapter = nullptr;
};

TEST_F(Uac1DspHalTest, TheEffectsHeadsetRendersEightChannelStreamsThroughTheEffectControls)
{
    ASSERT_EQ(STATUS_SUCCESS, Start(host::CreateVelmaroFxHeadset()));
    // The device object holds no streaming face of this HAL.
    PVOID face = reinterpret_cast<PVOID>(1);
    EXPECT_NE(STATUS_SUCCESS, Hal()->QueryInterface(IID_IUsbStreamingHal, &face));
    EXPECT_EQ(face, nullptr);

    IStreamEngine* render = Engine(false);
    IStreamEngine* capture = Engine(true);
    ASSERT_TRUE(render && capture);
    EXPECT_NE(dynamic_cast<CDspRenderEngine*>(render), nullptr);
    // A 192-byte stereo endpoint on a headphones terminal: 8-channel records only, of the endpoint's samples.
    ASSERT_GT(render->GetFormatCount(), 0u);
    for (ULONG i = 0; i < render->GetFormatCount(); ++i) {
        WAVEFORMATEXTENSIBLE format = {};
        ASSERT_EQ(render->GetFormat(i, &format), STATUS_SUCCESS);
        EXPECT_EQ(format.Format.nChannels, 8);
        EXPECT_EQ(format.Format.nBlockAlign, 16);
        EXPECT_EQ(format.Format.nAvgBytesPerSec, format.Format.nSamplesPerSec * 16);
        EXPECT_EQ(format.dwChannelMask, 0x63Fu);
    }
    WAVEFORMATEXTENSIBLE captured = {};
    ASSERT_EQ(capture->GetFormat(0, &captured), STATUS_SUCCESS);
    EXPECT_EQ(captured.Format.nChannels, 1);

    // Both effect controls on the render path, surround before headphone (the engine runs its processors in
    // this order), chained.
    std::vector<CDspControl*> effects;
    for (ULONG i = 0; i < render->GetTerminalCount(); ++i) {
        IAudioObject* object = nullptr;
        ASSERT_EQ(render->GetTerminal(i, &object), STATUS_SUCCESS);
        CRef<IVendorControl> vendor;
        if (object->GetKind() == ControlKindVendor && NT_SUCCESS(QueryFace(object, IID_IVendorControl, vendor)))
            effects.push_back(static_cast<CDspControl*>(static_cast<CVendorControl*>(vendor.Get())));
    }
    ASSERT_EQ(effects.size(), 2u);
    EXPECT_NE(dynamic_cast<CDspSurroundControl*>(effects[0]), nullptr);
    EXPECT_NE(dynamic_cast<CDspHeadphoneControl*>(effects[1]), nullptr);
    EXPECT_EQ(effects[0]->Next(), effects[1]);

    EndpointRecord record = {};
    ASSERT_EQ(Hal()->GetEndpointInfo(0, &record), STATUS_SUCCESS);
    EXPECT_EQ(record.FeatureMask, 0x3E1084u);
    EXPECT_EQ(record.Flags, 0x40u);
}

}  // namespace
