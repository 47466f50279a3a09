// A HAL for the audio-class tests: registers controls and entities like the streaming HAL, hands out a USB face
// that sends every URB to a simulated device, and a device object whose settings key the tests read.
#pragma once

#include "driver/audioclass/UacFamily.h"
#include "driver/core/Settings.h"
#include "driver/host/Registry.h"
#include "driver/host/testing/HostTest.h"
#include "driver/host/usb/AudioFixtures.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace uactest {

inline constexpr ULONG kTestTag = 'tseT';
inline const std::u16string kSettings = u"\\Registry\\Machine\\SYSTEM\\CurrentControlSet\\Control\\Class\\{4d36e96c-"
                                        u"e325-11ce-bfc1-08002be10318}\\0007\\Settings";

class CSimUsbFace : public IUsbDevice
{
public:
    explicit CSimUsbFace(host::CSimUsbDevice* device) : m_device(device) {}
    NTSTATUS QueryInterface(REFIID, PVOID*) override { return STATUS_INVALID_PARAMETER; }
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    PUSB_CONFIGURATION_DESCRIPTOR GetConfigurationDescriptor() override { return nullptr; }
    USBD_CONFIGURATION_HANDLE GetConfigurationHandle() override { return nullptr; }
    UCHAR GetControlInterfaceNumber() override { return 0; }
    NTSTATUS SetDeviceReady(BOOLEAN) override { return STATUS_SUCCESS; }
    NTSTATUS CallLowerDriver(PIRP) override { return STATUS_NOT_IMPLEMENTED; }
    NTSTATUS SubmitUrb(PURB urb) override
    {
        bool done = false;
        NTSTATUS result = STATUS_UNSUCCESSFUL;
        m_device->SubmitUrb(urb, [&](NTSTATUS status) {
            done = true;
            result = status;
        });
        EXPECT_TRUE(done) << "control requests of these tests complete at once";
        return done ? result : STATUS_UNSUCCESSFUL;
    }
    NTSTATUS QueryBusTime(PULONG frame) override
    {
        *frame = 0;
        return STATUS_SUCCESS;
    }
    PIRP AllocateIrp() override { return nullptr; }
    NTSTATUS FreeIrp(PIRP) override { return STATUS_SUCCESS; }
    BOOLEAN IsHighSpeed() override { return FALSE; }
    BOOLEAN ResetPort() override { return FALSE; }
    BOOLEAN CyclePort() override { return FALSE; }
    PDEVICE_OBJECT GetLowerDeviceObject() override { return nullptr; }
    LONG IncrementIoCount() override { return 1; }
    LONG DecrementIoCount() override { return 0; }
    NTSTATUS CreateHal() override { return STATUS_NOT_IMPLEMENTED; }

private:
    host::CSimUsbDevice* m_device;
};

class CTestHal : public CAudioHal, public IUacHost, public IEndpointReinstall
{
public:
    explicit CTestHal(host::CSimUsbDevice* device) : CAudioHal(nullptr), m_usb(device) {}
    ~CTestHal() override
    {
        for (IAudioObject* entity : m_entities)
            entity->Release();
    }

    DECLARE_STD_UNKNOWN()

    // The tests parse descriptors themselves after Init.
    NTSTATUS BuildDevice() override { return STATUS_SUCCESS; }

    // IUacHost.
    IAudioHal* GetAudioHal() override { return this; }
    NTSTATUS RegisterControl(IAudioObject* control) override { return AddAudioObject(control); }
    NTSTATUS AddEntity(IAudioObject* entity) override
    {
        entity->AddRef();
        m_entities.push_back(entity);
        return STATUS_SUCCESS;
    }
    NTSTATUS FindEntity(ULONG id, IAudioObject** entity) override
    {
        for (IAudioObject* e : m_entities)
            if (e->GetId() == id) {
                *entity = e;
                return STATUS_SUCCESS;
            }
        *entity = nullptr;
        return STATUS_UNSUCCESSFUL;
    }
    ULONG GetEntityCount() override { return static_cast<ULONG>(m_entities.size()); }
    NTSTATUS GetEntity(ULONG index, IAudioObject** entity) override
    {
        if (index >= m_entities.size())
            return STATUS_INVALID_PARAMETER;
        *entity = m_entities[index];
        return STATUS_SUCCESS;
    }
    USHORT GetVendorId() override { return idVendor; }
    USHORT GetProductId() override { return idProduct; }

    // IEndpointReinstall.
    NTSTATUS ReinstallChangedEndpoints(ULONG terminalId) override
    {
        reinstalled.push_back(terminalId);
        return reinstallStatus;
    }
    PVOID GetCallbackObject() override { return m_callbackObject; }

    CUacEntity* Entity(ULONG id)
    {
        IAudioObject* e = nullptr;
        return NT_SUCCESS(FindEntity(id, &e)) ? AsEntity(e) : nullptr;
    }
    IAudioObject* Control(ULONG index)
    {
        IAudioObject* object = nullptr;
        return NT_SUCCESS(GetAudioObject(index, &object)) ? object : nullptr;
    }

    USHORT idVendor = 0x7A7A;
    USHORT idProduct = 1;
    NTSTATUS reinstallStatus = STATUS_SUCCESS;
    std::vector<ULONG> reinstalled;

private:
    CSimUsbFace m_usb;
    std::vector<IAudioObject*> m_entities;
};

inline NTSTATUS CTestHal::NonDelegatingQueryInterface(REFIID iid, PVOID* object)
{
    if (!object)
        return STATUS_INVALID_PARAMETER;
    if (IsEqualGUID(iid, IID_IUsbDevice)) {
        *object = static_cast<IUsbDevice*>(&m_usb);
        return STATUS_SUCCESS;
    }
    if (IsEqualGUID(iid, IID_IEndpointReinstall))
        return AnswerQuery(static_cast<IEndpointReinstall*>(this), object);
    return CAudioHal::NonDelegatingQueryInterface(iid, object);
}

// A fixture with a device object (its settings key is kSettings), a simulated device and a test HAL.
class UacHostTest : public host::HostTest
{
protected:
    void SetUp() override
    {
        HostTest::SetUp();
        host::ResetRegistry();
        host::PhysicalDeviceInfo info;
        info.instancePath = u"USB\\VID_7A7A&PID_0001\\5&1&0&7";
        info.hardwareIds = {u"USB\\VID_7A7A&PID_0001"};
        info.driverKey = u"{4d36e96c-e325-11ce-bfc1-08002be10318}\\0007";
        m_pdo = host::CreatePhysicalDevice(info);
        m_driver = host::CreateDriverObject(L"KALVOR4210");
        ASSERT_EQ(IoCreateDevice(m_driver, 0, nullptr, FILE_DEVICE_KS, 0, FALSE, &m_fdo), STATUS_SUCCESS);
        IoAttachDeviceToDeviceStack(m_fdo, m_pdo);
        host::AudioFixtureOptions options;
        options.renderFormats.clear();
        options.captureFormats.clear();
        device = host::CreateUac1Device(options);
    }

    void TearDown() override
    {
        if (hal)
            hal->Release();
        hal = nullptr;
        device.reset();
        IoDetachDevice(m_pdo);
        IoDeleteDevice(m_fdo);
        host::DeletePhysicalDevice(m_pdo);
        host::DeleteDriverObject(m_driver);
        HostTest::TearDown();
    }

    CTestHal* MakeHal()
    {
        hal = new (NonPagedPoolNx, kTestTag) CTestHal(device.get());
        hal->AddRef();
        EXPECT_EQ(hal->Init(nullptr, m_fdo, nullptr, nullptr), STATUS_SUCCESS);
        return hal;
    }

    // Parses an AudioControl interface descriptor followed by the given class-specific descriptors.
    NTSTATUS Parse(const std::vector<std::vector<UCHAR>>& descriptors, UCHAR subClass = 1)
    {
        if (!hal)
            MakeHal();
        buffer = {9, 4, 0, 0, 0, 1, subClass, protocol, 0};
        for (const auto& d : descriptors)
            buffer.insert(buffer.end(), d.begin(), d.end());
        return parser(hal, buffer.data(), static_cast<ULONG>(buffer.size()));
    }

    // The family's AudioControl parser and the interface protocol Parse writes.
    NTSTATUS (*parser)(IUacHost* host, PUCHAR buffer, ULONG length) = nullptr;
    UCHAR protocol = 0;

    // Keeps a value of the device for a class request of an entity (a GET reads it, a SET replaces it).
    void Keep(UCHAR entity, UCHAR getRequest, int setRequest, USHORT wValue, host::UsbBytes value, bool vendor = false)
    {
        device->AddControlValue(vendor ? 0x41 : 0x21, getRequest, setRequest, wValue, static_cast<USHORT>(entity << 8),
                                std::move(value));
    }
    void Reply(UCHAR entity, int bRequest, int wValue, host::UsbBytes data, int times = -1)
    {
        device->Script({0xC1, bRequest, wValue, entity << 8}, host::ControlReply::Value(std::move(data)), times);
    }
    // Every SET request the device saw for the entity and wValue, as the data bytes.
    std::vector<host::UsbBytes> Sets(UCHAR entity, USHORT wValue)
    {
        std::vector<host::UsbBytes> out;
        for (const host::ControlRecord& r : device->ControlLog())
            if (!(r.setup.bmRequestType & 0x80) && r.setup.wValue == wValue && r.setup.wIndex == (entity << 8))
                out.push_back(r.outData);
        return out;
    }
    std::vector<UCHAR> Setting(const std::u16string& name)
    {
        host::RegistryValue value;
        if (!host::ReadRegistryValue(kSettings, name, &value))
            return {};
        return value.data;
    }
    void WriteSetting(const std::u16string& name, ULONG value, ULONG length = 4)
    {
        host::WriteRegistryValue(kSettings, name, REG_BINARY, &value, length);
    }

    std::unique_ptr<host::CSimUsbDevice> device;
    CTestHal* hal = nullptr;
    std::vector<UCHAR> buffer;
    PDEVICE_OBJECT m_fdo = nullptr;
    PDEVICE_OBJECT m_pdo = nullptr;
    PDRIVER_OBJECT m_driver = nullptr;
};

// Descriptor builders.
inline std::vector<UCHAR> InputTerminal(UCHAR id, USHORT type)
{
    return {12, 0x24, 2, id, static_cast<UCHAR>(type), static_cast<UCHAR>(type >> 8), 0, 2, 3, 0, 0, 0};
}
inline std::vector<UCHAR> OutputTerminal(UCHAR id, USHORT type, UCHAR source)
{
    return {9, 0x24, 3, id, static_cast<UCHAR>(type), static_cast<UCHAR>(type >> 8), 0, source, 0};
}
// bmaControls given entry by entry (master first), each of controlSize bytes.
inline std::vector<UCHAR> FeatureUnit(UCHAR id, UCHAR source, UCHAR controlSize, std::vector<USHORT> entries)
{
    std::vector<UCHAR> d = {0, 0x24, 6, id, source, controlSize};
    for (USHORT e : entries)
        for (UCHAR b = 0; b < controlSize; ++b)
            d.push_back(b < 2 ? static_cast<UCHAR>(e >> (8 * b)) : 0);
    d.push_back(0);  // iFeature
    d[0] = static_cast<UCHAR>(d.size());
    return d;
}
inline std::vector<UCHAR> SelectorUnit(UCHAR id, std::vector<UCHAR> sources)
{
    std::vector<UCHAR> d = {0, 0x24, 5, id, static_cast<UCHAR>(sources.size())};
    d.insert(d.end(), sources.begin(), sources.end());
    d.push_back(0);
    d[0] = static_cast<UCHAR>(d.size());
    return d;
}
inline std::vector<UCHAR> MixerUnit(UCHAR id, std::vector<UCHAR> sources)
{
    std::vector<UCHAR> d = {0, 0x24, 4, id, static_cast<UCHAR>(sources.size())};
    d.insert(d.end(), sources.begin(), sources.end());
    d.insert(d.end(), {2, 3, 0, 0, 0, 0});
    d[0] = static_cast<UCHAR>(d.size());
    return d;
}
inline host::UsbBytes Le16(int v)
{
    return {static_cast<UCHAR>(v), static_cast<UCHAR>(v >> 8)};
}

}  // namespace uactest
