// Builds the descriptor set of a simulated USB device: device descriptor, configurations, strings, HID reports.
#pragma once

#include "driver/host/usb/Usb.h"

#include <map>
#include <string>
#include <vector>

namespace host {

using UsbBytes = std::vector<UCHAR>;

// What a simulated device answers to GET_DESCRIPTOR.
struct UsbDescriptorSet
{
    USB_DEVICE_DESCRIPTOR device = {};
    std::vector<UsbBytes> configurations;  // whole configuration descriptors, wTotalLength bytes each
    std::vector<USHORT> languages = {0x0409};
    std::map<UCHAR, std::u16string> strings;  // by string index (not 0)
    std::map<UCHAR, UsbBytes> hidReports;     // report descriptors by interface number
    bool highSpeed = false;
};

// Appends descriptors in order; the configuration's wTotalLength and bNumInterfaces, each interface's bNumEndpoints
// and an open AudioControl header's wTotalLength are filled in as the descriptors behind them are added.
class CUsbDescriptorBuilder
{
public:
    CUsbDescriptorBuilder& Device(USHORT idVendor, USHORT idProduct, USHORT bcdUSB = 0x0200, USHORT bcdDevice = 0x0100);
    // Sets the string and the device descriptor's index for it (iManufacturer, iProduct, iSerialNumber).
    CUsbDescriptorBuilder& Manufacturer(UCHAR index, const std::u16string& text);
    CUsbDescriptorBuilder& Product(UCHAR index, const std::u16string& text);
    CUsbDescriptorBuilder& SerialNumber(UCHAR index, const std::u16string& text);
    CUsbDescriptorBuilder& String(UCHAR index, const std::u16string& text);
    CUsbDescriptorBuilder& HighSpeed(bool highSpeed = true);

    // Starts a configuration; the following descriptors belong to it.
    CUsbDescriptorBuilder& Configuration(UCHAR value = 1, UCHAR attributes = USB_CONFIG_BUS_POWERED,
                                         UCHAR maxPower = 50);
    CUsbDescriptorBuilder& InterfaceAssociation(UCHAR firstInterface, UCHAR count, UCHAR functionClass,
                                                UCHAR functionSubClass, UCHAR functionProtocol);
    CUsbDescriptorBuilder& Interface(UCHAR number, UCHAR alternateSetting, UCHAR interfaceClass, UCHAR subClass,
                                     UCHAR protocol, UCHAR iInterface = 0);
    CUsbDescriptorBuilder& Endpoint(UCHAR address, UCHAR attributes, USHORT maxPacketSize, UCHAR interval);
    // The 9-byte Audio Class 1.0 endpoint.
    CUsbDescriptorBuilder& AudioEndpoint(UCHAR address, UCHAR attributes, USHORT maxPacketSize, UCHAR interval,
                                         UCHAR refresh, UCHAR synchAddress);
    // A descriptor of this type with the given body; bLength is 2 + body.
    CUsbDescriptorBuilder& Descriptor(UCHAR descriptorType, const UsbBytes& body);
    // Bytes appended as they are (for malformed data).
    CUsbDescriptorBuilder& Raw(const UsbBytes& bytes);
    // A class descriptor whose wTotalLength (a 16-bit field at fieldOffset) counts itself and every descriptor added
    // until EndTotal; used for AudioControl headers.
    CUsbDescriptorBuilder& BeginTotal(UCHAR descriptorType, const UsbBytes& body, size_t fieldOffset);
    CUsbDescriptorBuilder& EndTotal();
    CUsbDescriptorBuilder& HidReport(UCHAR interfaceNumber, const UsbBytes& report);

    // Offset of the next byte in the current configuration.
    size_t Size() const;
    UsbDescriptorSet Build();

private:
    void Finish();
    UsbBytes& Current();

    UsbDescriptorSet m_set;
    UsbBytes m_config;
    bool m_open = false;
    std::vector<UCHAR> m_interfaceNumbers;
    size_t m_interfaceOffset = SIZE_MAX;  // where the last interface descriptor starts
    size_t m_totalOffset = SIZE_MAX;      // the open total's descriptor start
    size_t m_totalField = 0;
};

// A 16-bit value as two little-endian bytes, and 24-bit and 32-bit ones.
UsbBytes Le16(ULONG value);
UsbBytes Le24(ULONG value);
UsbBytes Le32(ULONG value);

}  // namespace host
