// USBD library routines over the bounded descriptor walker.
#include "driver/host/usb/UsbdLib.h"

#include "driver/host/Pool.h"
#include "driver/host/usb/DescriptorWalker.h"

#include <cstring>

namespace {

// Bytes of the interface record for this many pipes; a record always holds at least one pipe entry.
SIZE_T InterfaceRecordSize(UCHAR endpoints)
{
    return GET_USBD_INTERFACE_SIZE(endpoints ? endpoints : 1);
}

}  // namespace

PUSB_COMMON_DESCRIPTOR USBD_ParseDescriptors(PVOID DescriptorBuffer, ULONG TotalLength, PVOID StartPosition,
                                             LONG DescriptorType)
{
    auto* begin = static_cast<UCHAR*>(DescriptorBuffer);
    auto* start = static_cast<UCHAR*>(StartPosition);
    if (!begin || !start || start < begin || start >= begin + TotalLength || DescriptorType < 0
        || DescriptorType > 0xFF) {
        return nullptr;
    }
    CDescriptorWalker walker(start, TotalLength - (start - begin));
    return const_cast<PUSB_COMMON_DESCRIPTOR>(walker.NextOfType(static_cast<UCHAR>(DescriptorType)));
}

PUSB_INTERFACE_DESCRIPTOR USBD_ParseConfigurationDescriptorEx(PUSB_CONFIGURATION_DESCRIPTOR ConfigurationDescriptor,
                                                              PVOID StartPosition, LONG InterfaceNumber,
                                                              LONG AlternateSetting, LONG InterfaceClass,
                                                              LONG InterfaceSubClass, LONG InterfaceProtocol)
{
    if (!ConfigurationDescriptor || ConfigurationDescriptor->wTotalLength < sizeof(USB_CONFIGURATION_DESCRIPTOR)) {
        return nullptr;
    }
    auto* begin = reinterpret_cast<UCHAR*>(ConfigurationDescriptor);
    auto* start = static_cast<UCHAR*>(StartPosition);
    const ULONG total = ConfigurationDescriptor->wTotalLength;
    if (!start || start < begin || start >= begin + total) {
        return nullptr;
    }
    auto matches = [](LONG wanted, UCHAR actual) { return wanted == -1 || wanted == actual; };
    CDescriptorWalker walker(start, total - (start - begin));
    while (const USB_COMMON_DESCRIPTOR* descriptor = walker.NextOfType(USB_INTERFACE_DESCRIPTOR_TYPE)) {
        auto* interface = reinterpret_cast<PUSB_INTERFACE_DESCRIPTOR>(const_cast<USB_COMMON_DESCRIPTOR*>(descriptor));
        if (matches(InterfaceNumber, interface->bInterfaceNumber)
            && matches(AlternateSetting, interface->bAlternateSetting)
            && matches(InterfaceClass, interface->bInterfaceClass)
            && matches(InterfaceSubClass, interface->bInterfaceSubClass)
            && matches(InterfaceProtocol, interface->bInterfaceProtocol)) {
            return interface;
        }
    }
    return nullptr;
}

PURB USBD_CreateConfigurationRequestEx(PUSB_CONFIGURATION_DESCRIPTOR ConfigurationDescriptor,
                                       PUSBD_INTERFACE_LIST_ENTRY InterfaceList)
{
    if (!ConfigurationDescriptor || !InterfaceList) {
        return nullptr;
    }
    SIZE_T interfaces = 0;
    SIZE_T bytes = offsetof(struct _URB_SELECT_CONFIGURATION, Interface);
    for (PUSBD_INTERFACE_LIST_ENTRY entry = InterfaceList; entry->InterfaceDescriptor; ++entry) {
        // A configuration has at most 255 interface descriptors with their alternate settings.
        if (++interfaces > 255) {
            return nullptr;
        }
        bytes += InterfaceRecordSize(entry->InterfaceDescriptor->bNumEndpoints);
    }
    if (interfaces == 0 || bytes > 0xFFFF) {
        return nullptr;
    }
    auto* urb = static_cast<PURB>(ExAllocatePoolWithTag(NonPagedPoolNx, bytes, USBD_REQUEST_POOL_TAG));
    if (!urb) {
        return nullptr;
    }
    std::memset(urb, 0, bytes);
    UsbBuildSelectConfigurationRequest(urb, static_cast<USHORT>(bytes), ConfigurationDescriptor);

    auto* record = reinterpret_cast<UCHAR*>(&urb->UrbSelectConfiguration.Interface);
    for (PUSBD_INTERFACE_LIST_ENTRY entry = InterfaceList; entry->InterfaceDescriptor; ++entry) {
        const USB_INTERFACE_DESCRIPTOR* descriptor = entry->InterfaceDescriptor;
        auto* interface = reinterpret_cast<PUSBD_INTERFACE_INFORMATION>(record);
        interface->Length = static_cast<USHORT>(InterfaceRecordSize(descriptor->bNumEndpoints));
        interface->InterfaceNumber = descriptor->bInterfaceNumber;
        interface->AlternateSetting = descriptor->bAlternateSetting;
        interface->NumberOfPipes = descriptor->bNumEndpoints;
        for (ULONG pipe = 0; pipe < interface->NumberOfPipes; ++pipe) {
            interface->Pipes[pipe].MaximumTransferSize = USBD_DEFAULT_MAXIMUM_TRANSFER_SIZE;
            interface->Pipes[pipe].PipeFlags = 0;
        }
        entry->Interface = interface;
        record += interface->Length;
    }
    return urb;
}
