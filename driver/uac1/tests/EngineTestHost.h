// The engine tests' host: an IUsbDevice over the simulated bus and a client that fills render transfers with a
// 1 kHz sine and keeps what capture delivers.
#pragma once

#include "driver/core/CyclicStreamEngine.h"
#include "driver/host/testing/HostTest.h"
#include "driver/host/usb/SimUsbDevice.h"
#include "driver/host/usb/SimUsbStack.h"
#include "driver/host/usb/UsbdLib.h"

#include <cmath>
#include <functional>
#include <mutex>
#include <vector>

namespace enginetest {

// The device object over the simulated bus: the stack's physical device object takes the transfers.
class CSimUsb : public IUsbDevice, public CUnknown
{
public:
    CSimUsb(host::CSimUsbDevice& device, host::CSimUsbStack& stack)
        : CUnknown(nullptr), m_device(device), m_stack(stack)
    {
        std::vector<USBD_INTERFACE_LIST_ENTRY> list;
        auto* configuration = GetConfigurationDescriptor();
        for (LONG number = 0;; ++number) {
            PUSB_INTERFACE_DESCRIPTOR interface =
                USBD_ParseConfigurationDescriptorEx(configuration, configuration, number, 0, -1, -1, -1);
            if (!interface)
                break;
            list.push_back({interface, nullptr});
        }
        list.push_back({nullptr, nullptr});
        PURB urb = USBD_CreateConfigurationRequestEx(configuration, list.data());
        if (urb && NT_SUCCESS(m_device.SubmitUrb(urb, nullptr))) {
            m_handle = urb->UrbSelectConfiguration.ConfigurationHandle;
            statusPipe = urb->UrbSelectConfiguration.Interface.Pipes[0].PipeHandle;
        }
        if (urb)
            ExFreePool(urb);
    }
    DECLARE_STD_UNKNOWN()

    PUSB_CONFIGURATION_DESCRIPTOR GetConfigurationDescriptor() override
    {
        return reinterpret_cast<PUSB_CONFIGURATION_DESCRIPTOR>(
            const_cast<UCHAR*>(m_device.Descriptors().configurations[0].data()));
    }
    USBD_CONFIGURATION_HANDLE GetConfigurationHandle() override { return m_handle; }
    UCHAR GetControlInterfaceNumber() override { return 0; }
    NTSTATUS SetDeviceReady(BOOLEAN) override { return STATUS_SUCCESS; }
    NTSTATUS CallLowerDriver(PIRP irp) override
    {
        const ULONG call = ++calls;
        if (beforeCall)
            beforeCall(call);
        return IoCallDriver(m_stack.PhysicalDeviceObject(), irp);
    }
    NTSTATUS SubmitUrb(PURB urb) override { return m_device.SubmitUrb(urb, nullptr); }
    NTSTATUS QueryBusTime(PULONG frameNumber) override
    {
        *frameNumber = m_device.CurrentFrame();
        return STATUS_SUCCESS;
    }
    PIRP AllocateIrp() override { return IoAllocateIrp(m_stack.PhysicalDeviceObject()->StackSize + 1, FALSE); }
    NTSTATUS FreeIrp(PIRP irp) override
    {
        IoFreeIrp(irp);
        return STATUS_SUCCESS;
    }
    BOOLEAN IsHighSpeed() override { return m_device.IsHighSpeed(); }
    BOOLEAN ResetPort() override
    {
        host::Notify([this] { ++resets; });
        if (resetsBus)
            m_device.InternalDeviceControl(IOCTL_INTERNAL_USB_RESET_PORT, nullptr, nullptr);
        return goneAtReset != 0 && resets >= goneAtReset;
    }
    BOOLEAN CyclePort() override { return FALSE; }
    PDEVICE_OBJECT GetLowerDeviceObject() override { return m_stack.PhysicalDeviceObject(); }
    LONG IncrementIoCount() override { return ++ioCount; }
    LONG DecrementIoCount() override { return --ioCount; }
    NTSTATUS CreateHal() override { return STATUS_SUCCESS; }

    int resets = 0;
    LONG ioCount = 0;
    ULONG calls = 0;
    // Runs inside CallLowerDriver before the IRP goes down, with the IRP's number (1 for the first).
    std::function<void(ULONG)> beforeCall;
    bool resetsBus = false;                 // ResetPort resets the simulated port (else it only counts)
    int goneAtReset = 0;                    // ResetPort finds the device gone from this reset on; 0: never
    USBD_PIPE_HANDLE statusPipe = nullptr;  // the AudioControl interface's interrupt IN

private:
    host::CSimUsbDevice& m_device;
    host::CSimUsbStack& m_stack;
    USBD_CONFIGURATION_HANDLE m_handle = nullptr;
};

inline NTSTATUS CSimUsb::NonDelegatingQueryInterface(REFIID iid, PVOID* object)
{
    if (IsEqualGUID(iid, IID_IUsbDevice))
        return AnswerQuery(static_cast<IUsbDevice*>(this), object);
    return CUnknown::NonDelegatingQueryInterface(iid, object);
}

// The client: fills render transfers with a 1 kHz sine and keeps what capture delivers.
struct Client
{
    std::mutex lock;
    ULONG rate = 48000;
    USHORT channels = 2;
    ULONGLONG framesWritten = 0;
    std::vector<UCHAR> captured;
    ULONGLONG ticks = 0;
    ULONG fills = 0;
    // Each sample is its frame's number (modulo 2^15) instead of the sine, whose period divides a transfer.
    bool counting = false;
    // When set, each sample is this function of (frame, channel) instead.
    std::function<SHORT(ULONGLONG, USHORT)> sample;
    // Runs at each data-wanted notice before the client writes, with the notice's number (1 for the first).
    std::function<void(ULONG)> beforeFill;
    CyclicClient* self = nullptr;
};

inline SHORT Sine(ULONG rate, ULONGLONG frame)
{
    return static_cast<SHORT>(std::lround(16000.0 * std::sin(2.0 * 3.14159265358979 * 1000.0 * frame / rate)));
}

inline VOID OnNotice(PVOID context, PVOID argument1, PVOID)
{
    auto* client = static_cast<Client*>(context);
    auto* notice = static_cast<CyclicNotice*>(argument1);
    if (notice->Client != client->self)
        return;
    if (notice->Kind == 3 && client->beforeFill)
        client->beforeFill(++client->fills);
    std::lock_guard<std::mutex> guard(client->lock);
    auto* data = reinterpret_cast<PUCHAR>(notice->Value1);
    if (notice->Kind == 3) {
        auto* samples = reinterpret_cast<SHORT*>(data);
        ULONG frames = static_cast<ULONG>(notice->Value2) / (2 * client->channels);
        for (ULONG f = 0; f < frames; ++f, ++client->framesWritten)
            for (USHORT c = 0; c < client->channels; ++c)
                samples[f * client->channels + c] = client->sample ? client->sample(client->framesWritten, c)
                    : client->counting                             ? static_cast<SHORT>(client->framesWritten & 0x7FFF)
                                                                   : Sine(client->rate, client->framesWritten);
    } else if (notice->Kind == 4) {
        client->captured.insert(client->captured.end(), data, data + notice->Value2);
    } else if (notice->Kind == 1) {
        ++client->ticks;
    }
}

// Opens, allocates and attaches the client: the stream runs from explicit start frames.
inline NTSTATUS StartClient(ICyclicControl* engine, PWAVEFORMATEXTENSIBLE format, Client& client, ULONG milliseconds,
                            ULONG depth)
{
    NTSTATUS status =
        engine->OpenClient(CyclicClientWave, format, milliseconds, depth, OnNotice, &client, &client.self);
    if (!NT_SUCCESS(status))
        return status;
    ULONG length = 0;
    ULONG start = 0;
    status = engine->AllocateClient(client.self->Registration, &length, &start);
    if (NT_SUCCESS(status))
        status = engine->AttachBuffer(client.self->Registration, start + 5, &length, nullptr);
    return status;
}

}  // namespace enginetest
