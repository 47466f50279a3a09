// The USB device object against the simulated device in the host's device stack: request time-out and
// disconnection, descriptors and configuration, device strings, ASIO sample-type quirks, port recovery, the
// component id and the timer-resolution request.
#include "driver/core/UsbAudioDevice.h"
#include "driver/core/UsbAudioDeviceTables.h"
#include "driver/core/UsbDevice.h"
#include "driver/core/tests/EngineFakes.h"
#include "driver/host/testing/HostTest.h"
#include "driver/host/usb/AudioFixtures.h"
#include "driver/host/usb/SimUsbStack.h"
#include "driver/host/usb/UsbdLib.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

const std::u16string kDriverKey = u"{4d36e96c-e325-11ce-bfc1-08002be10318}\\0005";
const std::u16string kSettings =
    u"\\Registry\\Machine\\SYSTEM\\CurrentControlSet\\Control\\Class\\" + kDriverKey + u"\\Settings";
const std::u16string kInstanceKey =
    u"\\Registry\\Machine\\SYSTEM\\CurrentControlSet\\Enum\\USB\\VID_7A7A&PID_4210\\5&1A2B&0&3";

// ---- a streaming HAL and engines that stand in for the streaming-interface layer

struct HalPlan
{
    ULONG engines = 1;
    ULONG endpointFlags = 0;
    bool streamingFace = true;
    std::vector<DEVICE_POWER_STATE> powerChanges;  // what the HAL was told
    std::vector<WAVEFORMATEXTENSIBLE> formats;     // every engine's
};
HalPlan g_plan;

class CFakeEngine : public IStreamEngine, public CUnknown
{
public:
    CFakeEngine() : CUnknown(nullptr) {}
    DECLARE_STD_UNKNOWN()
    ULONG IsCapture() override { return 0; }
    ULONG GetEndpointType() override { return 2; }
    ULONG GetFormatCount() override { return static_cast<ULONG>(g_plan.formats.size()); }
    NTSTATUS GetFormat(ULONG index, PWAVEFORMATEXTENSIBLE format) override
    {
        if (index >= g_plan.formats.size())
            return STATUS_INVALID_PARAMETER;
        *format = g_plan.formats[index];
        return STATUS_SUCCESS;
    }
    ULONG GetTerminalCount() override { return 0; }
    NTSTATUS GetTerminal(ULONG, IAudioObject** terminal) override
    {
        *terminal = nullptr;
        return STATUS_INVALID_PARAMETER;
    }
};

NTSTATUS CFakeEngine::NonDelegatingQueryInterface(REFIID iid, PVOID* object)
{
    if (IsEqualGUID(iid, IID_IStreamEngine))
        return AnswerQuery(static_cast<IStreamEngine*>(this), object);
    return CUnknown::NonDelegatingQueryInterface(iid, object);
}

class CFakeHal : public IUsbStreamingHal, public CAudioHal
{
public:
    explicit CFakeHal(PUNKNOWN outer) : CAudioHal(outer) {}
    DECLARE_STD_UNKNOWN()

    NTSTATUS ReinstallChangedEndpoints(ULONG) override { return STATUS_SUCCESS; }
    NTSTATUS GetCallbackObject(PVOID* callbackObject) override
    {
        *callbackObject = m_callbackObject;
        return STATUS_SUCCESS;
    }
    NTSTATUS ParseControlDescriptors(PUCHAR, ULONG) override { return STATUS_SUCCESS; }
    NTSTATUS ParseStreamingInterface(PUSB_CONFIGURATION_DESCRIPTOR, PUSB_INTERFACE_DESCRIPTOR, ULONG) override
    {
        return STATUS_SUCCESS;
    }
    NTSTATUS RestoreDeviceRegisters() override { return STATUS_SUCCESS; }

    NTSTATUS BuildDevice() override
    {
        m_endpointRecord.Flags = g_plan.endpointFlags;
        for (ULONG i = 0; i < g_plan.engines; ++i) {
            auto* engine = new (NonPagedPoolNx, 'tseT') CFakeEngine;
            engine->NonDelegatingAddRef();
            NTSTATUS status = AddStreamEngine(engine);
            engine->NonDelegatingRelease();
            if (!NT_SUCCESS(status))
                return status;
        }
        return STATUS_SUCCESS;
    }

    void PowerChangeState(POWER_STATE state) override
    {
        g_plan.powerChanges.push_back(state.DeviceState);
        CAudioHal::PowerChangeState(state);
    }
};

NTSTATUS CFakeHal::NonDelegatingQueryInterface(REFIID iid, PVOID* object)
{
    if (g_plan.streamingFace && IsEqualGUID(iid, IID_IUsbStreamingHal))
        return AnswerQuery(static_cast<IUsbStreamingHal*>(this), object);
    return CAudioHal::NonDelegatingQueryInterface(iid, object);
}

class CTestUsbAudioDevice : public CUsbAudioDevice
{
public:
    CTestUsbAudioDevice() : CUsbAudioDevice(nullptr) {}

protected:
    NTSTATUS NewStreamingHal(const USB_INTERFACE_DESCRIPTOR*, PUNKNOWN* hal) override
    {
        auto* object = new (NonPagedPoolNx, 'tseT') CFakeHal(GetOuterUnknown());
        object->NonDelegatingAddRef();
        *hal = object->NonDelegatingUnknown();
        return STATUS_SUCCESS;
    }
};

ULONG Le32Value(const std::vector<UCHAR>& data)
{
    ULONG value = 0;
    std::memcpy(&value, data.data(), std::min<size_t>(data.size(), 4));
    return value;
}

host::UsbBytes StringDescriptor(const std::u16string& text, int bLength = -1)
{
    const size_t length = bLength < 0 ? 2 + text.size() * 2 : static_cast<size_t>(bLength);
    host::UsbBytes bytes = {static_cast<UCHAR>(length), USB_STRING_DESCRIPTOR_TYPE};
    for (char16_t c : text) {
        bytes.push_back(static_cast<UCHAR>(c & 0xFF));
        bytes.push_back(static_cast<UCHAR>(c >> 8));
    }
    return bytes;
}

class UsbAudioDeviceTest : public host::HostTest
{
protected:
    void SetUp() override
    {
        HostTest::SetUp();
        g_plan = HalPlan();
        m_driver = host::CreateDriverObject(L"KALVOR4210");
    }

    void TearDown() override
    {
        Stop();
        host::DeleteDriverObject(m_driver);
        HostTest::TearDown();
    }

    // Plugs a device and puts the driver's device object above it; the adapter is not initialised yet.
    void Plug(std::unique_ptr<host::CSimUsbDevice> device)
    {
        Stop();
        host::ResetRegistry();
        HANDLE key = nullptr;
        ASSERT_EQ(host::CreateRegistryPath(kInstanceKey, &key), STATUS_SUCCESS);  // as plug and play makes it
        ZwClose(key);
        m_device = std::move(device);
        host::PhysicalDeviceInfo info;
        info.instancePath = u"USB\\VID_7A7A&PID_4210\\5&1A2B&0&3";
        info.hardwareIds = {u"USB\\VID_7A7A&PID_4210&REV_0100", u"USB\\VID_7A7A&PID_4210"};
        info.driverKey = kDriverKey;
        m_stack = std::make_unique<host::CSimUsbStack>(*m_device, info);
        ASSERT_EQ(IoCreateDevice(m_driver, 0, nullptr, FILE_DEVICE_KS, 0, FALSE, &m_fdo), STATUS_SUCCESS);
        IoAttachDeviceToDeviceStack(m_fdo, Pdo());
        m_adapter = new (NonPagedPoolNx, kUsbAudioDeviceTag) CTestUsbAudioDevice;
        Hal()->AddRef();
    }

    NTSTATUS Start(std::unique_ptr<host::CSimUsbDevice> device)
    {
        Plug(std::move(device));
        return Hal()->Init(nullptr, m_fdo, Pdo(), Pdo());
    }

    void Stop()
    {
        if (m_adapter)
            Hal()->Release();
        m_adapter = nullptr;
        if (m_fdo) {
            IoDetachDevice(Pdo());
            IoDeleteDevice(m_fdo);
        }
        m_fdo = nullptr;
        m_stack.reset();
        m_device.reset();
    }

    PDEVICE_OBJECT Pdo() const { return m_stack->PhysicalDeviceObject(); }
    IAudioHal* Hal() const { return static_cast<IAudioHal*>(m_adapter); }
    IUsbDevice* Usb() const { return static_cast<IUsbDevice*>(m_adapter); }

    // A one-byte vendor request to the device.
    NTSTATUS VendorRequest(UCHAR request, PUCHAR byte)
    {
        URB urb = {};
        UsbBuildVendorRequest(&urb, URB_FUNCTION_VENDOR_DEVICE, sizeof(struct _URB_CONTROL_VENDOR_OR_CLASS_REQUEST),
                              USBD_TRANSFER_DIRECTION_IN | USBD_SHORT_TRANSFER_OK, 0, request, 0, 0, byte, nullptr, 1,
                              nullptr);
        return Usb()->SubmitUrb(&urb);
    }

    bool DeviceValue(const std::u16string& name, std::u16string* text)
    {
        host::RegistryValue value;
        if (!host::ReadRegistryValue(kInstanceKey, name, &value))
            return false;
        text->assign(reinterpret_cast<const char16_t*>(value.data.data()), value.data.size() / 2);
        while (!text->empty() && text->back() == 0)
            text->pop_back();
        return true;
    }

    PDRIVER_OBJECT m_driver = nullptr;
    std::unique_ptr<host::CSimUsbDevice> m_device;
    std::unique_ptr<host::CSimUsbStack> m_stack;
    PDEVICE_OBJECT m_fdo = nullptr;
    CUsbAudioDevice* m_adapter = nullptr;
};

TEST_F(UsbAudioDeviceTest, StartsOnTheHeadsetAndBindsTheBus)
{
    ASSERT_EQ(Start(host::CreateVelmaroProHeadset()), STATUS_SUCCESS);
    EXPECT_EQ(m_adapter->GetInterfaceCount(), 5u);
    EXPECT_NE(Usb()->GetConfigurationHandle(), nullptr);
    EXPECT_EQ(Usb()->GetControlInterfaceNumber(), 0);
    EXPECT_EQ(Usb()->GetLowerDeviceObject(), Pdo());
    EXPECT_FALSE(Usb()->IsHighSpeed());
    EXPECT_EQ(m_device->BusInterfaceReferences(), 1);
    ULONG frame = 0;
    EXPECT_EQ(Usb()->QueryBusTime(&frame), STATUS_SUCCESS);
    EXPECT_EQ(frame, m_device->CurrentFrame());
    EXPECT_EQ(Hal()->GetStreamEngineCount(), 1u);

    KSCOMPONENTID id;
    std::memset(&id, 0xCC, sizeof(id));
    ASSERT_EQ(Hal()->GetComponentId(&id), STATUS_SUCCESS);
    EXPECT_EQ(id.Manufacturer.Data1, 0x4E1CECD2u + 0x7A7A);
    EXPECT_EQ(id.Product.Data1, 0xABCC5A5Eu + 0x4210);
    EXPECT_EQ(id.Product.Data2, 0xC263);
    EXPECT_EQ(id.Component.Data1, 0x8F1275F0u);
    EXPECT_EQ(id.Name, GUID{});
    EXPECT_EQ(id.Version, 0u);

    // The streaming face is the HAL's; a HAL without one makes the query fail.
    CRef<IUsbStreamingHal> streaming;
    EXPECT_EQ(Hal()->QueryInterface(IID_IUsbStreamingHal, streaming.OutVoid()), STATUS_SUCCESS);
    EXPECT_NE(static_cast<PVOID>(streaming.Get()), static_cast<PVOID>(m_adapter));
    streaming.Reset();
    Stop();
    g_plan.streamingFace = false;
    ASSERT_EQ(Start(host::CreateVelmaroProHeadset()), STATUS_SUCCESS);
    PVOID none = this;
    EXPECT_EQ(Hal()->QueryInterface(IID_IUsbStreamingHal, &none), STATUS_INVALID_PARAMETER);
    EXPECT_EQ(none, nullptr);
    // The adapter gives its bus-interface reference back when it goes.
    host::CSimUsbDevice* device = m_device.get();
    Hal()->Release();
    m_adapter = nullptr;
    EXPECT_EQ(device->BusInterfaceReferences(), 0);
}

TEST_F(UsbAudioDeviceTest, RequestAfterDisconnectionNeverReachesTheBus)
{
    ASSERT_EQ(Start(host::CreateVelmaroProHeadset()), STATUS_SUCCESS);
    m_device->Script({0xC0, 0x07, -1, -1}, host::ControlReply::Disconnect());
    UCHAR byte = 0;
    EXPECT_EQ(VendorRequest(0x07, &byte), STATUS_DEVICE_NOT_CONNECTED);
    const ULONG sent = m_stack->RequestCount(IOCTL_INTERNAL_USB_SUBMIT_URB);
    const size_t seen = m_device->ControlLog().size();
    EXPECT_EQ(VendorRequest(0x08, &byte), STATUS_UNSUCCESSFUL);
    EXPECT_EQ(m_stack->RequestCount(IOCTL_INTERNAL_USB_SUBMIT_URB), sent);
    EXPECT_EQ(m_device->ControlLog().size(), seen);
}

TEST_F(UsbAudioDeviceTest, RequestsWaitHalfASecondThenAreCancelled)
{
    struct Case
    {
        const char* name;
        host::ControlReply reply;
        NTSTATUS status;
        LONGLONG elapsedMs;
    } cases[] = {
        {"reply after 400 frames", host::ControlReply::Value({0x42}, 400), STATUS_SUCCESS, 400},
        {"no answer", host::ControlReply::NoAnswer(), STATUS_CANCELLED, 500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(Start(host::CreateVelmaroProHeadset()), STATUS_SUCCESS);
        m_device->Script({0xC0, 0x09, -1, -1}, c.reply);
        m_stack->FollowClock(true);
        const LONGLONG start = host::InterruptTime();
        UCHAR byte = 0;
        EXPECT_EQ(VendorRequest(0x09, &byte), c.status);
        const LONGLONG elapsedMs = (host::InterruptTime() - start) / 10000;
        m_stack->FollowClock(false);
        EXPECT_GE(elapsedMs, c.elapsedMs);
        EXPECT_LE(elapsedMs, c.elapsedMs + 2);
        EXPECT_EQ(m_device->PendingRequests(), 0u);
        // A cancelled request leaves the device usable.
        m_device->Script({0xC0, 0x0A, -1, -1}, host::ControlReply::Value({0x01}));
        EXPECT_EQ(VendorRequest(0x0A, &byte), STATUS_SUCCESS);
        Stop();
    }
}

TEST_F(UsbAudioDeviceTest, InterfacesNumberedZeroAndTwoAreBothSelected)
{
    host::CUsbDescriptorBuilder builder;
    builder.Device(0x7A7A, 0x4210).Configuration();
    builder.Interface(0, 0, USB_DEVICE_CLASS_AUDIO, 1, 0);
    builder.Interface(2, 0, USB_DEVICE_CLASS_AUDIO, 2, 0);
    builder.Interface(2, 1, USB_DEVICE_CLASS_AUDIO, 2, 0).Endpoint(0x01, USB_ENDPOINT_TYPE_ISOCHRONOUS, 192, 1);
    ASSERT_EQ(Start(std::make_unique<host::CSimUsbDevice>(builder.Build())), STATUS_SUCCESS);
    ASSERT_EQ(m_adapter->GetInterfaceCount(), 2u);
    EXPECT_EQ(m_adapter->GetInterfaceInformation(0)->InterfaceNumber, 0);
    EXPECT_EQ(m_adapter->GetInterfaceInformation(1)->InterfaceNumber, 2);
    EXPECT_EQ(m_adapter->GetInterfaceInformation(1)->AlternateSetting, 0);
    EXPECT_EQ(m_device->AlternateSetting(0), 0);
    EXPECT_EQ(m_device->AlternateSetting(2), 0);
}

// The device returns fewer bytes than its configuration claims, or too few to be a configuration at all.
TEST_F(UsbAudioDeviceTest, ConfigurationIsWhatTheDeviceReturned)
{
    const host::UsbBytes real = host::CreateVelmaroProHeadset()->Descriptors().configurations[0];
    auto withTotal = [&](ULONG total, size_t keep) {
        host::UsbBytes bytes = real;
        bytes[2] = static_cast<UCHAR>(total & 0xFF);
        bytes[3] = static_cast<UCHAR>(total >> 8);
        bytes.resize(keep);
        return bytes;
    };
    struct Case
    {
        const char* name;
        host::UsbBytes reply;
        NTSTATUS status;
    } cases[] = {
        {"claims 100 bytes more", withTotal(real.size() + 100, real.size()), STATUS_SUCCESS},
        {"5-byte reply", withTotal(real.size(), 5), STATUS_DEVICE_DATA_ERROR},
        {"wTotalLength 4", withTotal(4, real.size()), STATUS_DEVICE_DATA_ERROR},
        {"bLength 0",
         [&] {
             host::UsbBytes b = real;
             b[0] = 0;
             return b;
         }(),
         STATUS_DEVICE_DATA_ERROR},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto device = host::CreateVelmaroProHeadset();
        device->Script({0x80, USB_REQUEST_GET_DESCRIPTOR, 0x0200, -1}, host::ControlReply::Value(c.reply));
        EXPECT_EQ(Start(std::move(device)), c.status);
        if (NT_SUCCESS(c.status)) {
            EXPECT_EQ(Usb()->GetConfigurationDescriptor()->wTotalLength, real.size());
            EXPECT_EQ(m_adapter->GetInterfaceCount(), 5u);
        }
        Stop();
    }
}

TEST_F(UsbAudioDeviceTest, FriendlyNameFromTheProductString)
{
    const std::u16string sixty(60, u'x');
    struct Case
    {
        const char* name;
        host::ControlReply reply;
        bool written;
        std::u16string expected;
    } cases[] = {
        {"plain", host::ControlReply::Value(StringDescriptor(u"Headset")), true, u"Headset"},
        {"trailing blanks", host::ControlReply::Value(StringDescriptor(u"Headset   ")), true, u"Headset"},
        {"60 characters", host::ControlReply::Value(StringDescriptor(sixty)), true, sixty.substr(0, 50)},
        {"odd bLength", host::ControlReply::Value(StringDescriptor(u"Abc", 7)), true, u"Ab"},
        {"bLength beyond the data", host::ControlReply::Value(StringDescriptor(u"Abcd", 0xFE)), true, u"Abcd"},
        {"empty string", host::ControlReply::Value(StringDescriptor(u"")), true, u""},
        {"bLength 1", host::ControlReply::Value(StringDescriptor(u"Abcd", 1)), false, u""},
        {"bLength 0", host::ControlReply::Value(StringDescriptor(u"Abcd", 0)), false, u""},
        {"one byte", host::ControlReply::Value({4}), false, u""},
        {"stall", host::ControlReply::Stall(), false, u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto device = host::CreateVelmaroProHeadset();
        const UCHAR product = device->Descriptors().device.iProduct;
        device->Script({0x80, USB_REQUEST_GET_DESCRIPTOR, 0x0300 | product, 0x0409}, c.reply);
        ASSERT_EQ(Start(std::move(device)), STATUS_SUCCESS);
        std::u16string text;
        EXPECT_EQ(DeviceValue(u"FriendlyName", &text), c.written);
        EXPECT_EQ(text, c.expected);
        Stop();
    }
}

TEST_F(UsbAudioDeviceTest, ManufacturerStringOnlyForOtherVendorsAndNamedChipProducts)
{
    struct Case
    {
        const char* name;
        USHORT idVendor;
        USHORT idProduct;
        bool written;
    } cases[] = {
        {"another vendor", 0x7A7A, 0x4210, true},
        {"chip maker's device", ChipVendorId, 0x0001, false},
        {"chip maker's named product", ChipVendorId, 0x4210, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host::AudioFixtureOptions options = host::VelmaroProHeadsetOptions();
        options.idVendor = c.idVendor;
        options.idProduct = c.idProduct;
        ASSERT_EQ(Start(host::CreateUac1Device(options)), STATUS_SUCCESS);
        std::u16string text;
        EXPECT_EQ(DeviceValue(u"Mfg", &text), c.written);
        if (c.written) {
            EXPECT_EQ(text, u"Velmaro");
        }
        EXPECT_TRUE(DeviceValue(u"FriendlyName", &text));
        EXPECT_EQ(text, u"VELMARO PRO Headset");
        Stop();
    }
}

TEST_F(UsbAudioDeviceTest, AsioSampleTypeQuirks)
{
    struct Case
    {
        const char* name;
        USHORT idVendor;
        USHORT idProduct;
        ULONG endpointFlags;
        int stored;  // -1: no stored value
        ULONG sampleType;
        int storedAfter;
    } cases[] = {
        {"24-bit packed device", 0x0B05, 0x17F3, EndpointRecordFlagAsio, -1, 17, 17},
        {"stored value stays", 0x0B05, 0x17F3, EndpointRecordFlagAsio, 16, 16, 16},
        {"32-bit container device", 0x0B05, 0x17A8, EndpointRecordFlagAsio, -1, 27, 27},
        {"second vendor's device", 0x1043, 0x8592, EndpointRecordFlagAsio, -1, 27, 27},
        {"no ASIO endpoint", 0x0B05, 0x17F3, 0, -1, 16, -1},
        {"other device", 0x7A7A, 0x4210, EndpointRecordFlagAsio, -1, 16, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_plan.endpointFlags = c.endpointFlags;
        host::AudioFixtureOptions options = host::VelmaroProHeadsetOptions();
        options.idVendor = c.idVendor;
        options.idProduct = c.idProduct;
        Plug(host::CreateUac1Device(options));
        if (c.stored >= 0) {
            ULONG value = static_cast<ULONG>(c.stored);
            host::WriteRegistryValue(kSettings, u"ASIOMLDataBitDepth", REG_BINARY, &value, sizeof(value));
        }
        ASSERT_EQ(Hal()->Init(nullptr, m_fdo, Pdo(), Pdo()), STATUS_SUCCESS);
        EXPECT_EQ(m_adapter->GetAsioSettings().deviceSampleType, c.sampleType);
        EXPECT_EQ(m_adapter->GetAsioSettings().clientSampleType, c.sampleType);
        EXPECT_EQ(m_adapter->GetAsioSettings().latencyIndex, 4u);
        EXPECT_EQ(m_adapter->GetAsioSettings().sampleRate, 48000u);
        host::RegistryValue value;
        bool stored = host::ReadRegistryValue(kSettings, u"ASIOMLDataBitDepth", &value);
        EXPECT_EQ(stored, c.storedAfter >= 0);
        if (stored && c.storedAfter >= 0) {
            EXPECT_EQ(Le32Value(value.data), static_cast<ULONG>(c.storedAfter));
        }
        Stop();
    }
}

TEST_F(UsbAudioDeviceTest, ResetPortBranches)
{
    const ULONG connected = USBD_PORT_ENABLED | USBD_PORT_CONNECTED;
    typedef std::vector<std::pair<NTSTATUS, ULONG>> Answers;
    typedef std::vector<DEVICE_POWER_STATE> States;
    struct Case
    {
        const char* name;
        Answers answers;
        BOOLEAN gone;
        ULONG resets;
        ULONG cycles;
        States halStates;
        LONGLONG elapsedMs;
    } cases[] = {
        {"connected", {{STATUS_SUCCESS, connected}}, FALSE, 0, 0, {}, 0},
        {"not connected", {{STATUS_SUCCESS, 0}}, TRUE, 0, 0, {}, 0},
        {"no device, then connected",
         {{STATUS_NO_SUCH_DEVICE, 0}, {STATUS_SUCCESS, connected}},
         FALSE,
         1,
         0,
         {PowerDeviceD3, PowerDeviceD0},
         100},
        {"no device, then not connected", {{STATUS_NO_SUCH_DEVICE, 0}, {STATUS_SUCCESS, 0}}, TRUE, 0, 0, {}, 100},
        {"no device twice", {{STATUS_NO_SUCH_DEVICE, 0}, {STATUS_NO_SUCH_DEVICE, 0}}, TRUE, 0, 1, {}, 100},
        {"other failure", {{STATUS_UNSUCCESSFUL, 0}}, TRUE, 0, 0, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(Start(host::CreateVelmaroProHeadset()), STATUS_SUCCESS);
        g_plan.powerChanges.clear();
        for (const auto& [status, port] : c.answers)
            m_device->QueuePortStatus(status, port);
        const LONGLONG start = host::InterruptTime();
        EXPECT_EQ(Usb()->ResetPort(), c.gone);
        EXPECT_EQ((host::InterruptTime() - start) / 10000, c.elapsedMs);
        EXPECT_EQ(m_device->ResetPortCount(), c.resets);
        EXPECT_EQ(m_device->CyclePortCount(), c.cycles);
        EXPECT_EQ(g_plan.powerChanges, c.halStates);
        // A device that is gone gets no more requests, and a second reset asks nothing.
        UCHAR byte = 0;
        m_device->Script({0xC0, 0x0B, -1, -1}, host::ControlReply::Value({0x01}));
        if (c.gone) {
            EXPECT_EQ(VendorRequest(0x0B, &byte), STATUS_UNSUCCESSFUL);
            const ULONG asked = m_stack->RequestCount(IOCTL_INTERNAL_USB_GET_PORT_STATUS);
            EXPECT_TRUE(Usb()->ResetPort());
            EXPECT_EQ(m_stack->RequestCount(IOCTL_INTERNAL_USB_GET_PORT_STATUS), asked);
        } else {
            EXPECT_EQ(VendorRequest(0x0B, &byte), STATUS_SUCCESS);
        }
        Stop();
    }
}

TEST_F(UsbAudioDeviceTest, SecondCyclePortSendsNoRequest)
{
    ASSERT_EQ(Start(host::CreateVelmaroProHeadset()), STATUS_SUCCESS);
    EXPECT_TRUE(Usb()->CyclePort());
    EXPECT_TRUE(Usb()->CyclePort());
    EXPECT_EQ(m_device->CyclePortCount(), 1u);
    EXPECT_EQ(m_stack->RequestCount(IOCTL_INTERNAL_USB_CYCLE_PORT), 1u);
}

// The request was made once at construction; D3 drops it and the destructor must not drop it again.
TEST_F(UsbAudioDeviceTest, TimerResolutionRequestStaysBalanced)
{
    const LONG before = host::TimerResolutionRequests();
    typedef std::vector<DEVICE_POWER_STATE> States;
    const std::vector<std::pair<const char*, States>> cases = {
        {"destroyed in D0", {}},
        {"destroyed in D3", {PowerDeviceD3}},
        {"D3 then D0", {PowerDeviceD3, PowerDeviceD0}},
        {"D3 twice", {PowerDeviceD3, PowerDeviceD2, PowerDeviceD3}},
    };
    for (const auto& [name, states] : cases) {
        SCOPED_TRACE(name);
        ASSERT_EQ(Start(host::CreateVelmaroProHeadset()), STATUS_SUCCESS);
        EXPECT_EQ(host::TimerResolutionRequests(), before + 1);
        for (DEVICE_POWER_STATE state : states) {
            POWER_STATE power;
            power.DeviceState = state;
            static_cast<IAdapterPowerManagement*>(m_adapter)->PowerChangeState(power);
        }
        EXPECT_EQ(host::TimerResolutionRequests(), before + (states.empty() || states.back() == PowerDeviceD0 ? 1 : 0));
        Stop();
        EXPECT_EQ(host::TimerResolutionRequests(), before);
    }
}

// Without a streaming HAL class for the device the start fails, and the adapter's last release frees
// everything it had built and gives the bus interface back.
TEST_F(UsbAudioDeviceTest, FactoryAdapterWithoutAHalFailsCleanly)
{
    Plug(host::CreateVelmaroProHeadset());
    PUNKNOWN adapter = nullptr;
    ASSERT_EQ(CreateUsbAudioDevice(&adapter), STATUS_SUCCESS);
    CRef<IAudioHal> hal;
    ASSERT_EQ(adapter->QueryInterface(IID_IAudioHal, hal.OutVoid()), STATUS_SUCCESS);
    adapter->Release();
    EXPECT_EQ(hal->Init(nullptr, m_fdo, Pdo(), Pdo()), STATUS_NOT_SUPPORTED);
    EXPECT_EQ(m_device->BusInterfaceReferences(), 1);
    hal.Reset();
    EXPECT_EQ(m_device->BusInterfaceReferences(), 0);
}

TEST(DeviceStringTextTest, BoundsTheTextByWhatArrived)
{
    const UCHAR descriptor[] = {10, 3, 'a', 0, 'b', 0, ' ', 0, 'c', 0};
    WCHAR text[8];
    EXPECT_EQ(DeviceStringText(descriptor, 6, text, ARRAYSIZE(text)), 2);  // the device sent 6 of 10 bytes
    EXPECT_EQ(DeviceStringText(descriptor, 10, text, 3), 2);               // capacity 3: two characters
    EXPECT_EQ(text[1], L'b');
    EXPECT_EQ(text[2], 0);
    EXPECT_EQ(DeviceStringText(descriptor, 1, text, ARRAYSIZE(text)), -1);
    EXPECT_EQ(text[0], 0);
}

// The ids the device's value is written under: the first is cut at its comma but the walk goes on behind its
// whole text, and the end is the empty id or the buffer's end, whichever comes first.
TEST(NextHardwareIdTest, WalksTheIdsOfTheMultiString)
{
    struct Case
    {
        const char* name;
        std::u16string ids;  // with its terminators; the buffer is exactly this long
        std::vector<std::u16string> expected;
    };
    const Case cases[] = {
        {"two ids", std::u16string(u"USB\\A\0USB\\B\0\0", 14), {u"USB\\A", u"USB\\B"}},
        {"first cut at its comma", std::u16string(u"A,x\0B,y\0\0", 9), {u"A", u"B,y"}},
        {"empty list", std::u16string(u"\0\0", 2), {}},
        {"no final terminator", std::u16string(u"A\0BC", 4), {u"A", u"BC"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<WCHAR> buffer(c.ids.begin(), c.ids.end());
        buffer.push_back(0);  // what stops a read of the last id, not part of the walk
        std::vector<std::u16string> walked;
        ULONG position = 0;
        while (PCWSTR id = NextHardwareId(buffer.data(), static_cast<ULONG>(c.ids.size()), &position))
            walked.emplace_back(reinterpret_cast<const char16_t*>(id));
        EXPECT_EQ(walked, c.expected);
    }
}

// ---- selective suspend, in virtual time

std::vector<DEVICE_POWER_STATE> g_powerRequests;  // what reached the driver's device object

NTSTATUS RecordPower(PDEVICE_OBJECT, PIRP irp)
{
    g_powerRequests.push_back(IoGetCurrentIrpStackLocation(irp)->Parameters.Power.State.DeviceState);
    irp->IoStatus.Status = STATUS_SUCCESS;
    IoCompleteRequest(irp, IO_NO_INCREMENT);
    return STATUS_SUCCESS;
}

class SelectiveSuspendTest : public UsbAudioDeviceTest
{
protected:
    void SetUp() override
    {
        UsbAudioDeviceTest::SetUp();
        g_powerRequests.clear();
        m_driver->MajorFunction[IRP_MJ_POWER] = RecordPower;
    }

    // Starts the headset with the setting (none for -1) under the device's "Device Parameters" key.
    NTSTATUS StartWith(LONG setting, bool idleSupported = true)
    {
        Plug(host::CreateVelmaroProHeadset());
        m_device->SetIdleSupported(idleSupported);
        if (setting >= 0) {
            const ULONG value = static_cast<ULONG>(setting);
            host::WriteRegistryValue(kInstanceKey + u"\\Device Parameters", u"SelectiveSuspendEnabled", REG_DWORD,
                                     &value, sizeof(value));
        }
        return Hal()->Init(nullptr, m_fdo, Pdo(), Pdo());
    }
    void SetPower(DEVICE_POWER_STATE state)
    {
        POWER_STATE power;
        power.DeviceState = state;
        static_cast<IAdapterPowerManagement*>(m_adapter)->PowerChangeState(power);
    }
};

TEST_F(SelectiveSuspendTest, IdleDeviceAsksToSuspendOnlyWhenEnabled)
{
    struct Case
    {
        LONG setting;
        bool asks;
    } cases[] = {{-1, false}, {0, false}, {1, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting);
        ASSERT_EQ(StartWith(c.setting), STATUS_SUCCESS);
        host::AdvanceTimeMs(4900);
        EXPECT_FALSE(m_device->IdleRequestPending());
        host::AdvanceTimeMs(200);
        EXPECT_EQ(m_device->IdleRequestPending(), c.asks);
        EXPECT_EQ(m_adapter->IdleRequestOut(), c.asks);
        if (c.asks) {
            // The bus wants to suspend: the callback asks for D3 and waits for it.
            ASSERT_TRUE(m_device->InvokeIdleCallback());
            EXPECT_EQ(g_powerRequests, std::vector<DEVICE_POWER_STATE>({PowerDeviceD3}));
        }
        // Without the setting WakeDevice has nothing to wait for.
        const LONGLONG before = host::InterruptTime();
        EXPECT_EQ(Hal()->WakeDevice(), STATUS_SUCCESS);
        if (!c.asks) {
            EXPECT_EQ(host::InterruptTime(), before);
        }
        EXPECT_FALSE(m_device->IdleRequestPending());
        Stop();
    }
}

// A request racing the idle request: cancel first or completion first, the IRP is freed once (the pool and the
// I/O checks of the fixture) and the idle check starts again.
TEST_F(SelectiveSuspendTest, WakeRacingTheIdleRequestEndsItOnce)
{
    for (bool completionFirst : {false, true}) {
        SCOPED_TRACE(completionFirst);
        ASSERT_EQ(StartWith(1), STATUS_SUCCESS);
        host::AdvanceTimeMs(5100);
        ASSERT_TRUE(m_device->IdleRequestPending());
        if (completionFirst) {
            ASSERT_TRUE(m_device->CompleteIdleRequest(STATUS_SUCCESS));
        }
        EXPECT_EQ(Hal()->WakeDevice(), STATUS_SUCCESS);
        EXPECT_FALSE(m_device->IdleRequestPending());
        EXPECT_FALSE(m_adapter->IdleRequestOut());
        EXPECT_TRUE(g_powerRequests.empty()) << "the device was in D0";
        host::AdvanceTimeMs(5100);
        EXPECT_TRUE(m_device->IdleRequestPending()) << "the timer runs again";
        Stop();
    }
}

TEST_F(SelectiveSuspendTest, FailedIdleRequestAsksForD0UnlessNotSupported)
{
    struct Case
    {
        bool supported;
        NTSTATUS failure;
        bool inD3;
        std::vector<DEVICE_POWER_STATE> requests;
    } cases[] = {
        {false, STATUS_NOT_SUPPORTED, false, {}},
        {true, STATUS_DEVICE_NOT_CONNECTED, true, {PowerDeviceD0}},
        {true, STATUS_DEVICE_NOT_CONNECTED, false, {}},  // already in D0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.supported << " " << std::hex << c.failure << " " << c.inD3);
        ASSERT_EQ(StartWith(1, c.supported), STATUS_SUCCESS);
        host::AdvanceTimeMs(5100);
        if (c.supported) {
            ASSERT_TRUE(m_device->IdleRequestPending());
            if (c.inD3) {
                SetPower(PowerDeviceD3);
            }
            ASSERT_TRUE(m_device->CompleteIdleRequest(c.failure));
        }
        host::WaitForIdle();
        EXPECT_EQ(g_powerRequests, c.requests);
        EXPECT_FALSE(m_adapter->IdleRequestOut());
        Stop();
        g_powerRequests.clear();
    }
}

// The adapter going with an idle request out cancels it and waits; nothing re-arms the timer after.
TEST_F(SelectiveSuspendTest, TeardownWithTheIdleRequestOut)
{
    ASSERT_EQ(StartWith(1), STATUS_SUCCESS);
    host::AdvanceTimeMs(5100);
    ASSERT_TRUE(m_device->IdleRequestPending());
    EXPECT_EQ(Hal()->Stop(), STATUS_SUCCESS);
    EXPECT_FALSE(m_device->IdleRequestPending());
    host::AdvanceTimeMs(11000);
    EXPECT_FALSE(m_device->IdleRequestPending());
    Stop();
}

// ---- ASIO requests on endpoints the streaming interfaces of the device cannot show

class AsioEndpointTest : public UsbAudioDeviceTest
{
protected:
    IAsioPrivateRequest* Face() const { return static_cast<IAsioPrivateRequest*>(m_adapter); }
    ULONG Value(const UCHAR* bytes, ULONG offset) const
    {
        ULONG value = 0;
        std::memcpy(&value, bytes + offset, 4);
        return value;
    }
};

TEST_F(AsioEndpointTest, SampleTypesInReportOrderAndDsdRings)
{
    g_plan.endpointFlags = EndpointRecordFlagAsio;
    g_plan.formats = {enginetest::AsioFormat(2, 48000, 32, 32), enginetest::AsioFormat(2, 48000, 16, 16),
                      enginetest::AsioFormat(2, 48000, 32, 24), enginetest::AsioFormat(2, 48000, 24, 24),
                      enginetest::AsioFormat(2, 88200, 32, 32, true)};
    ASSERT_EQ(Start(host::CreateVelmaroProHeadset()), STATUS_SUCCESS);
    FILE_OBJECT file = {};
    ASSERT_EQ(Face()->Open(&file), STATUS_SUCCESS);
    UCHAR out[32] = {};
    ULONG length = 0;
    EXPECT_EQ(Face()->GetSampleRates(&file, nullptr, &length), STATUS_BUFFER_OVERFLOW);
    EXPECT_EQ(length, 24u);
    length = sizeof(out);
    ASSERT_EQ(Face()->GetSampleRates(&file, out, &length), STATUS_SUCCESS);
    EXPECT_EQ(std::vector<ULONG>({Value(out, 4), Value(out, 8), Value(out, 12), Value(out, 16), Value(out, 20)}),
              std::vector<ULONG>({4, 16, 17, 27, 18}));

    // DSD at 2822400 Hz: 44100 frames of 16 bytes a second, 40 ms of them, silent.
    ULONG type = kAsioFormatDsd;
    ASSERT_EQ(Face()->SetFormatType(&file, &type), STATUS_SUCCESS);
    ULONG rate = 2822400;
    ASSERT_EQ(Face()->SetSampleRate(&file, &rate), STATUS_SUCCESS);
    UCHAR info[52] = {};
    ASSERT_EQ(Face()->GetChannelInfo(&file, info, sizeof(info)), STATUS_SUCCESS);
    EXPECT_EQ(Value(info, 16), kAsioSampleDsd);
    host::UserProcess client;
    {
        host::ProcessScope in(client);
        const ULONG input[3] = {0, 0, 2048};
        ULONGLONG address = 0;
        ULONG outLength = sizeof(address);
        ASSERT_EQ(Face()->CreateBuffers(&file, const_cast<ULONG*>(input), sizeof(input), &address, &outLength),
                  STATUS_SUCCESS);
        auto* record = static_cast<PUCHAR>(client.Resolve(static_cast<ULONG_PTR>(address), 40 + 28224));
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(Value(record, 16), 28224u);
        EXPECT_EQ(std::vector<UCHAR>(record + 40, record + 40 + 28224), std::vector<UCHAR>(28224, 0x69));
        EXPECT_EQ(Face()->Close(&file), STATUS_SUCCESS);
        EXPECT_EQ(client.MappingCount(), 0u);
    }
}

// An ASIO endpoint without a format of the client's format type has no frame to size a ring in.
TEST_F(AsioEndpointTest, EndpointWithoutChannelsOfTheFormatTypeRefusesBuffers)
{
    g_plan.endpointFlags = EndpointRecordFlagAsio;
    g_plan.formats = {enginetest::AsioFormat(2, 88200, 32, 32, true)};
    ASSERT_EQ(Start(host::CreateVelmaroProHeadset()), STATUS_SUCCESS);
    FILE_OBJECT file = {};
    ASSERT_EQ(Face()->Open(&file), STATUS_SUCCESS);
    host::UserProcess client;
    host::ProcessScope in(client);
    const ULONG input[3] = {0, 0, 480};
    ULONGLONG address = 0;
    ULONG outLength = sizeof(address);
    EXPECT_EQ(Face()->CreateBuffers(&file, const_cast<ULONG*>(input), sizeof(input), &address, &outLength),
              STATUS_INVALID_PARAMETER);
    EXPECT_EQ(client.MappingCount(), 0u);
    UCHAR owner[4] = {};
    ASSERT_EQ(Face()->GetOwner(&file, owner), STATUS_SUCCESS);
    EXPECT_EQ(Value(owner, 0), 0u);
    EXPECT_EQ(Face()->Close(&file), STATUS_SUCCESS);
}

}  // namespace
