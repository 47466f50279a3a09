// Helpers of the simulated-device tests: recorded completions and request buffers.
#pragma once

#include "driver/host/usb/AudioFixtures.h"
#include "driver/host/usb/UsbdLib.h"

#include <cstring>
#include <vector>

namespace host::test {

// How often a request completed and with which status.
struct Call
{
    int count = 0;
    NTSTATUS status = STATUS_PENDING;
};

inline SimCompletion Record(Call& call)
{
    return [&call](NTSTATUS status) {
        ++call.count;
        call.status = status;
    };
}

// A zeroed request block of this many bytes, kept alive by the caller while the request is pending.
class CUrbBuffer
{
public:
    explicit CUrbBuffer(size_t bytes = sizeof(URB)) : m_bytes(bytes / sizeof(ULONGLONG) + 1, 0) {}
    PURB get() { return reinterpret_cast<PURB>(m_bytes.data()); }
    PURB operator->() { return get(); }

private:
    std::vector<ULONGLONG> m_bytes;
};

inline void BuildClassOrVendor(PURB urb, USHORT function, bool in, UCHAR request, USHORT value, USHORT index,
                               PVOID buffer, ULONG length)
{
    UsbBuildVendorRequest(urb, function, sizeof(struct _URB_CONTROL_VENDOR_OR_CLASS_REQUEST),
                          in ? USBD_TRANSFER_DIRECTION_IN | USBD_SHORT_TRANSFER_OK : USBD_TRANSFER_DIRECTION_OUT, 0,
                          request, value, index, buffer, nullptr, length, nullptr);
}

// Reads the configuration descriptor as a driver does: its header first, then wTotalLength bytes.
inline UsbBytes ReadConfiguration(CSimUsbDevice& device)
{
    USB_CONFIGURATION_DESCRIPTOR header = {};
    URB urb = {};
    UsbBuildGetDescriptorRequest(&urb, sizeof(struct _URB_CONTROL_DESCRIPTOR_REQUEST),
                                 USB_CONFIGURATION_DESCRIPTOR_TYPE, 0, 0, &header, nullptr, sizeof(header), nullptr);
    if (!NT_SUCCESS(device.SubmitUrb(&urb, nullptr))) {
        return {};
    }
    UsbBytes config(header.wTotalLength);
    UsbBuildGetDescriptorRequest(&urb, sizeof(struct _URB_CONTROL_DESCRIPTOR_REQUEST),
                                 USB_CONFIGURATION_DESCRIPTOR_TYPE, 0, 0, config.data(), nullptr,
                                 static_cast<ULONG>(config.size()), nullptr);
    if (!NT_SUCCESS(device.SubmitUrb(&urb, nullptr))) {
        return {};
    }
    config.resize(urb.UrbControlDescriptorRequest.TransferBufferLength);
    return config;
}

// Selects the configuration with alternate setting 0 of every interface, found by number from 0 up until
// bNumInterfaces are found. The returned request is pool memory: free it with ExFreePool.
inline PURB SelectConfiguration(CSimUsbDevice& device, UsbBytes& config, NTSTATUS* status)
{
    auto* c = reinterpret_cast<PUSB_CONFIGURATION_DESCRIPTOR>(config.data());
    std::vector<USBD_INTERFACE_LIST_ENTRY> list;
    for (LONG number = 0; number < 256 && list.size() < c->bNumInterfaces; ++number) {
        if (PUSB_INTERFACE_DESCRIPTOR d = USBD_ParseConfigurationDescriptorEx(c, c, number, 0, -1, -1, -1)) {
            list.push_back({d, nullptr});
        }
    }
    list.push_back({nullptr, nullptr});
    PURB urb = USBD_CreateConfigurationRequestEx(c, list.data());
    *status = urb ? device.SubmitUrb(urb, nullptr) : STATUS_INSUFFICIENT_RESOURCES;
    return urb;
}

// Selects an alternate setting; the interface information lands in the returned buffer.
inline NTSTATUS SelectInterface(CSimUsbDevice& device, USBD_CONFIGURATION_HANDLE configuration, UCHAR number,
                                UCHAR alternate, CUrbBuffer& urb, ULONG pipes = 4)
{
    const size_t size = offsetof(struct _URB_SELECT_INTERFACE, Interface.Pipes) + pipes * sizeof(USBD_PIPE_INFORMATION);
    urb = CUrbBuffer(size);
    UsbBuildSelectInterfaceRequest(urb.get(), static_cast<USHORT>(size), configuration, number, alternate);
    return device.SubmitUrb(urb.get(), nullptr);
}

// An isochronous request with one packet per size, packed back to back in buffer.
inline CUrbBuffer IsoRequest(USBD_PIPE_HANDLE pipe, ULONG flags, const std::vector<ULONG>& sizes, UCHAR* buffer,
                             ULONG startFrame = 0)
{
    const ULONG packets = static_cast<ULONG>(sizes.size());
    CUrbBuffer urb(GET_ISO_URB_SIZE(packets));
    auto& iso = urb->UrbIsochronousTransfer;
    iso.Hdr.Length = static_cast<USHORT>(GET_ISO_URB_SIZE(packets));
    iso.Hdr.Function = URB_FUNCTION_ISOCH_TRANSFER;
    iso.PipeHandle = pipe;
    iso.TransferFlags = flags;
    iso.TransferBuffer = buffer;
    iso.StartFrame = startFrame;
    iso.NumberOfPackets = packets;
    ULONG offset = 0;
    for (ULONG i = 0; i < packets; ++i) {
        iso.IsoPacket[i].Offset = offset;
        iso.IsoPacket[i].Length = sizes[i];
        offset += sizes[i];
    }
    iso.TransferBufferLength = offset;
    return urb;
}

}  // namespace host::test
