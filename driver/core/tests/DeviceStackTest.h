// A test fixture with the adapter object on a simulated device's stack: the driver object, the simulated
// device behind its host stack, the device object and the adapter's IAudioHal, torn down in that order.
#pragma once

#include "driver/core/UsbAudioDevice.h"
#include "driver/host/testing/HostTest.h"
#include "driver/host/usb/SimUsbStack.h"

#include <memory>

namespace devicestack {

class CDevice : public CUsbAudioDevice
{
public:
    CDevice() : CUsbAudioDevice(nullptr) {}
};

class DeviceStackTest : public host::HostTest
{
protected:
    void SetUp() override
    {
        HostTest::SetUp();
        m_driver = host::CreateDriverObject(L"KALVOR4210");
        host::ResetRegistry();
    }
    void TearDown() override
    {
        Unplug();
        host::DeleteDriverObject(m_driver);
        HostTest::TearDown();
    }
    // Stops and releases the adapter, then takes the device off the bus.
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
    // Plugs the device (instance and hardware ids from the product part "VID_7A7A&PID_xxxx") and runs the
    // adapter's Init, which builds its streaming HAL.
    NTSTATUS Start(std::unique_ptr<host::CSimUsbDevice> device, const std::u16string& ids = u"VID_7A7A&PID_0001")
    {
        m_device = std::move(device);
        host::PhysicalDeviceInfo info;
        info.instancePath = u"USB\\" + ids + u"\\5&1A2B&0&4";
        info.hardwareIds = {u"USB\\" + ids};
        info.driverKey = kDriverKey;
        m_stack = std::make_unique<host::CSimUsbStack>(*m_device, info);
        EXPECT_EQ(IoCreateDevice(m_driver, 0, nullptr, FILE_DEVICE_KS, 0, FALSE, &m_fdo), STATUS_SUCCESS);
        PDEVICE_OBJECT pdo = m_stack->PhysicalDeviceObject();
        IoAttachDeviceToDeviceStack(m_fdo, pdo);
        m_adapter = new (NonPagedPoolNx, kUsbAudioDeviceTag) CDevice;
        Hal()->AddRef();
        return Hal()->Init(nullptr, m_fdo, pdo, pdo);
    }
    IAudioHal* Hal() const { return static_cast<IAudioHal*>(m_adapter); }
    IUsbDevice* Usb() const { return static_cast<IUsbDevice*>(m_adapter); }

    static inline const std::u16string kDriverKey = u"{4d36e96c-e325-11ce-bfc1-08002be10318}\\0007";
    static inline const std::u16string kSettingsKey =
        u"\\Registry\\Machine\\SYSTEM\\CurrentControlSet\\Control\\Class\\" + kDriverKey + u"\\Settings";

    PDRIVER_OBJECT m_driver = nullptr;
    std::unique_ptr<host::CSimUsbDevice> m_device;
    std::unique_ptr<host::CSimUsbStack> m_stack;
    PDEVICE_OBJECT m_fdo = nullptr;
    CUsbAudioDevice* m_adapter = nullptr;
};

}  // namespace devicestack
