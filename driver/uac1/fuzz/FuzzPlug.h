// The device object over a simulated device as plug and play starts it, for the fuzz targets: the registry
// with the device's instance key, the stack, the functional device object and the adapter. Init is the caller's;
// the end disconnects the device and tears the stack down.
#pragma once

#include "driver/core/UsbAudioDevice.h"
#include "driver/host/Registry.h"
#include "driver/host/fuzz/FuzzHost.h"
#include "driver/host/usb/SimUsbStack.h"

#include <memory>
#include <string>

namespace fuzzplug {

inline const std::u16string kDriverKey = u"{4d36e96c-e325-11ce-bfc1-08002be10318}\\0007";
inline const std::u16string kSettings =
    u"\\Registry\\Machine\\SYSTEM\\CurrentControlSet\\Control\\Class\\" + kDriverKey + u"\\Settings";

// An empty registry but for the instance key plug and play makes.
inline void ResetRegistry()
{
    host::ResetRegistry();
    HANDLE key = nullptr;
    host::CreateRegistryPath(
        u"\\Registry\\Machine\\SYSTEM\\CurrentControlSet\\Enum\\USB\\VID_7A7A&PID_4210\\5&1A2B&0&4", &key);
    ZwClose(key);
}

class CPlug
{
public:
    CPlug(PDRIVER_OBJECT driver, std::unique_ptr<host::CSimUsbDevice> device) : m_device(std::move(device))
    {
        host::PhysicalDeviceInfo info;
        info.instancePath = u"USB\\VID_7A7A&PID_4210\\5&1A2B&0&4";
        info.hardwareIds = {u"USB\\VID_7A7A&PID_4210"};
        info.driverKey = kDriverKey;
        m_stack = std::make_unique<host::CSimUsbStack>(*m_device, info);
        if (IoCreateDevice(driver, 0, nullptr, FILE_DEVICE_KS, 0, FALSE, &m_fdo) != STATUS_SUCCESS)
            host::FuzzCheckFailed("IoCreateDevice");
        IoAttachDeviceToDeviceStack(m_fdo, Pdo());
        m_hal = static_cast<IAudioHal*>(new (NonPagedPoolNx, kUsbAudioDeviceTag) CDevice);
        m_hal->AddRef();
    }
    ~CPlug()
    {
        m_device->Disconnect();
        m_hal->Release();
        IoDetachDevice(Pdo());
        IoDeleteDevice(m_fdo);
        m_stack.reset();
        m_device.reset();
    }
    CPlug(const CPlug&) = delete;
    CPlug& operator=(const CPlug&) = delete;

    NTSTATUS Init() { return m_hal->Init(nullptr, m_fdo, Pdo(), Pdo()); }
    IAudioHal* Hal() const { return m_hal; }
    host::CSimUsbDevice& Device() const { return *m_device; }

private:
    class CDevice : public CUsbAudioDevice
    {
    public:
        CDevice() : CUsbAudioDevice(nullptr) {}
    };

    PDEVICE_OBJECT Pdo() const { return m_stack->PhysicalDeviceObject(); }

    std::unique_ptr<host::CSimUsbDevice> m_device;
    std::unique_ptr<host::CSimUsbStack> m_stack;
    PDEVICE_OBJECT m_fdo = nullptr;
    IAudioHal* m_hal = nullptr;
};

}  // namespace fuzzplug
