// A HAL of a device family under the device object on a simulated device: the device stack, the driver
// object, the control-change records of the HAL's callback object, and a Stop with a bound.
#pragma once

#include "driver/audioclass/UacEntity.h"
#include "driver/core/CyclicStreamEngine.h"
#include "driver/core/UsbAudioDevice.h"
#include "driver/host/Dispatcher.h"
#include "driver/host/testing/HostTest.h"
#include "driver/host/usb/SimUsbStack.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace halhost {

const std::u16string kDriverKey = u"{4d36e96c-e325-11ce-bfc1-08002be10318}\\0007";
const std::u16string kInstanceKey =
    u"\\Registry\\Machine\\SYSTEM\\CurrentControlSet\\Enum\\USB\\VID_7A7A&PID_4210\\5&1A2B&0&4";

class CDevice : public CUsbAudioDevice
{
public:
    CDevice() : CUsbAudioDevice(nullptr) {}
};

inline std::vector<ULONG> g_changes;  // control ids of the control-change records, written under host::Notify

inline void OnControlChange(PVOID, PVOID argument, PVOID)
{
    const auto* record = static_cast<const ControlChangeRecord*>(argument);
    if (record->Type == 1 && record->SubType == 1 && record->Value == 0)
        host::Notify([id = record->ControlId] { g_changes.push_back(id); });
}

// The first engine of the direction among the HAL's engines (the HALs' engines are cyclic engines), or null.
inline CCyclicStreamEngine* EngineOf(IAudioHal* hal, bool capture)
{
    for (ULONG e = 0; e < hal->GetStreamEngineCount(); ++e) {
        IStreamEngine* engine = nullptr;
        if (NT_SUCCESS(hal->GetStreamEngine(e, &engine)) && (engine->IsCapture() != 0) == capture)
            return static_cast<CCyclicStreamEngine*>(engine);
    }
    return nullptr;
}

// The id of the entity's control of that kind.
inline ULONG ControlOfKind(IUacHost* hal, ULONG entityId, ULONG kind)
{
    IAudioObject* entity = nullptr;
    EXPECT_EQ(STATUS_SUCCESS, hal->FindEntity(entityId, &entity));
    ULONG count = 0;
    if (entity)
        AsEntity(entity)->GetControlCount(&count);
    for (ULONG i = 0; i < count; ++i) {
        IAudioObject* control = nullptr;
        if (NT_SUCCESS(AsEntity(entity)->GetControl(i, &control)) && control->GetKind() == kind)
            return control->GetId();
    }
    ADD_FAILURE() << "no control of kind " << kind;
    return 0;
}

// Control ids of the entity's controls; none when there is no such entity.
inline std::vector<ULONG> ControlIds(IUacHost* hal, ULONG entityId)
{
    std::vector<ULONG> ids;
    IAudioObject* entity = nullptr;
    if (!NT_SUCCESS(hal->FindEntity(entityId, &entity)) || !entity)
        return ids;
    ULONG count = 0;
    AsEntity(entity)->GetControlCount(&count);
    for (ULONG i = 0; i < count; ++i) {
        IAudioObject* control = nullptr;
        if (NT_SUCCESS(AsEntity(entity)->GetControl(i, &control)))
            ids.push_back(control->GetId());
    }
    return ids;
}

class CHalDeviceTest : public host::HostTest
{
protected:
    void SetUp() override
    {
        HostTest::SetUp();
        g_changes.clear();
        m_driver = host::CreateDriverObject(L"KALVOR4210");
    }

    void TearDown() override
    {
        Unplug();
        host::DeleteDriverObject(m_driver);
        HostTest::TearDown();
    }

    void Unplug()
    {
        if (m_adapter) {
            if (m_registration)
                Hal()->UnregisterCallback(m_registration);
            Hal()->Release();
        }
        if (m_fdo) {
            IoDetachDevice(m_stack->PhysicalDeviceObject());
            IoDeleteDevice(m_fdo);
        }
        m_adapter = nullptr;
        m_fdo = nullptr;
        m_registration = nullptr;
        m_stack.reset();
        m_device.reset();
    }

    NTSTATUS Start(std::unique_ptr<host::CSimUsbDevice> device)
    {
        host::ResetRegistry();
        HANDLE key = nullptr;
        EXPECT_EQ(host::CreateRegistryPath(kInstanceKey, &key), STATUS_SUCCESS);
        ZwClose(key);
        if (m_beforeInit)
            m_beforeInit();
        m_device = std::move(device);
        host::PhysicalDeviceInfo info;
        info.instancePath = u"USB\\VID_7A7A&PID_4210\\5&1A2B&0&4";
        info.hardwareIds = {u"USB\\VID_7A7A&PID_4210"};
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

    // The device's streaming HAL, of the class the test expects.
    template <class Streaming>
    Streaming* StreamingHal()
    {
        PVOID face = nullptr;
        if (!NT_SUCCESS(Hal()->QueryInterface(IID_IUsbStreamingHal, &face)))
            return nullptr;
        auto* streaming = static_cast<IUsbStreamingHal*>(face);
        streaming->Release();
        return static_cast<Streaming*>(streaming);
    }

    // Control ids of the entity's controls.
    std::vector<ULONG> ControlsOf(IUacHost* hal, ULONG entityId)
    {
        IAudioObject* entity = nullptr;
        EXPECT_EQ(STATUS_SUCCESS, hal->FindEntity(entityId, &entity));
        return ControlIds(hal, entityId);
    }

    // The HAL's Stop on a host thread, within 5 s of virtual time. A stop that hangs fails: the device then
    // leaves the bus, which frees the stuck thread, so the test ends instead of hanging.
    bool StopsPromptly()
    {
        bool stopped = false;
        host::StartHostThread([&] {
            Hal()->Stop();
            host::Notify([&] { stopped = true; });
        });
        const bool prompt = host::WaitUntil([&] { return stopped; }, host::InterruptTime() + 5000 * 10000LL);
        if (!prompt) {
            m_device->Disconnect();
            host::WaitUntil([&] { return stopped; });
        }
        return prompt;
    }

    bool Changed(ULONG id) { return std::find(g_changes.begin(), g_changes.end(), id) != g_changes.end(); }

    PDRIVER_OBJECT m_driver = nullptr;
    std::unique_ptr<host::CSimUsbDevice> m_device;
    std::unique_ptr<host::CSimUsbStack> m_stack;
    PDEVICE_OBJECT m_fdo = nullptr;
    CUsbAudioDevice* m_adapter = nullptr;
    PVOID m_registration = nullptr;
    std::function<void()> m_beforeInit;  // runs on the fresh registry before the HAL is built (settings)
};

}  // namespace halhost
