// The simulated device's descriptor builder.
#include "driver/host/usb/UsbDescriptorBuilder.h"

#include <algorithm>
#include <stdexcept>

namespace host {

UsbBytes Le16(ULONG value)
{
    return {static_cast<UCHAR>(value), static_cast<UCHAR>(value >> 8)};
}

UsbBytes Le24(ULONG value)
{
    return {static_cast<UCHAR>(value), static_cast<UCHAR>(value >> 8), static_cast<UCHAR>(value >> 16)};
}

UsbBytes Le32(ULONG value)
{
    return {static_cast<UCHAR>(value), static_cast<UCHAR>(value >> 8), static_cast<UCHAR>(value >> 16),
            static_cast<UCHAR>(value >> 24)};
}

CUsbDescriptorBuilder& CUsbDescriptorBuilder::Device(USHORT idVendor, USHORT idProduct, USHORT bcdUSB, USHORT bcdDevice)
{
    USB_DEVICE_DESCRIPTOR& d = m_set.device;
    d.bLength = sizeof(USB_DEVICE_DESCRIPTOR);
    d.bDescriptorType = USB_DEVICE_DESCRIPTOR_TYPE;
    d.bcdUSB = bcdUSB;
    d.bMaxPacketSize0 = 64;
    d.idVendor = idVendor;
    d.idProduct = idProduct;
    d.bcdDevice = bcdDevice;
    return *this;
}

CUsbDescriptorBuilder& CUsbDescriptorBuilder::Manufacturer(UCHAR index, const std::u16string& text)
{
    m_set.device.iManufacturer = index;
    return String(index, text);
}

CUsbDescriptorBuilder& CUsbDescriptorBuilder::Product(UCHAR index, const std::u16string& text)
{
    m_set.device.iProduct = index;
    return String(index, text);
}

CUsbDescriptorBuilder& CUsbDescriptorBuilder::SerialNumber(UCHAR index, const std::u16string& text)
{
    m_set.device.iSerialNumber = index;
    return String(index, text);
}

CUsbDescriptorBuilder& CUsbDescriptorBuilder::String(UCHAR index, const std::u16string& text)
{
    m_set.strings[index] = text;
    return *this;
}

CUsbDescriptorBuilder& CUsbDescriptorBuilder::HighSpeed(bool highSpeed)
{
    m_set.highSpeed = highSpeed;
    return *this;
}

CUsbDescriptorBuilder& CUsbDescriptorBuilder::Configuration(UCHAR value, UCHAR attributes, UCHAR maxPower)
{
    Finish();
    m_config = {sizeof(USB_CONFIGURATION_DESCRIPTOR),
                USB_CONFIGURATION_DESCRIPTOR_TYPE,
                0,
                0,
                0,
                value,
                0,
                attributes,
                maxPower};
    m_open = true;
    return *this;
}

UsbBytes& CUsbDescriptorBuilder::Current()
{
    if (!m_open) {
        throw std::logic_error("descriptor added outside a configuration");
    }
    return m_config;
}

size_t CUsbDescriptorBuilder::Size() const
{
    return m_config.size();
}

CUsbDescriptorBuilder& CUsbDescriptorBuilder::InterfaceAssociation(UCHAR firstInterface, UCHAR count,
                                                                   UCHAR functionClass, UCHAR functionSubClass,
                                                                   UCHAR functionProtocol)
{
    return Descriptor(USB_INTERFACE_ASSOCIATION_DESCRIPTOR_TYPE,
                      {firstInterface, count, functionClass, functionSubClass, functionProtocol, 0});
}

CUsbDescriptorBuilder& CUsbDescriptorBuilder::Interface(UCHAR number, UCHAR alternateSetting, UCHAR interfaceClass,
                                                        UCHAR subClass, UCHAR protocol, UCHAR iInterface)
{
    m_interfaceOffset = Current().size();
    if (std::find(m_interfaceNumbers.begin(), m_interfaceNumbers.end(), number) == m_interfaceNumbers.end()) {
        m_interfaceNumbers.push_back(number);
    }
    return Descriptor(USB_INTERFACE_DESCRIPTOR_TYPE,
                      {number, alternateSetting, 0, interfaceClass, subClass, protocol, iInterface});
}

CUsbDescriptorBuilder& CUsbDescriptorBuilder::Endpoint(UCHAR address, UCHAR attributes, USHORT maxPacketSize,
                                                       UCHAR interval)
{
    if (m_interfaceOffset != SIZE_MAX) {
        ++Current()[m_interfaceOffset + offsetof(USB_INTERFACE_DESCRIPTOR, bNumEndpoints)];
    }
    return Descriptor(
        USB_ENDPOINT_DESCRIPTOR_TYPE,
        {address, attributes, static_cast<UCHAR>(maxPacketSize), static_cast<UCHAR>(maxPacketSize >> 8), interval});
}

CUsbDescriptorBuilder& CUsbDescriptorBuilder::AudioEndpoint(UCHAR address, UCHAR attributes, USHORT maxPacketSize,
                                                            UCHAR interval, UCHAR refresh, UCHAR synchAddress)
{
    if (m_interfaceOffset != SIZE_MAX) {
        ++Current()[m_interfaceOffset + offsetof(USB_INTERFACE_DESCRIPTOR, bNumEndpoints)];
    }
    return Descriptor(USB_ENDPOINT_DESCRIPTOR_TYPE,
                      {address, attributes, static_cast<UCHAR>(maxPacketSize), static_cast<UCHAR>(maxPacketSize >> 8),
                       interval, refresh, synchAddress});
}

CUsbDescriptorBuilder& CUsbDescriptorBuilder::Descriptor(UCHAR descriptorType, const UsbBytes& body)
{
    UsbBytes& config = Current();
    config.push_back(static_cast<UCHAR>(2 + body.size()));
    config.push_back(descriptorType);
    config.insert(config.end(), body.begin(), body.end());
    return *this;
}

CUsbDescriptorBuilder& CUsbDescriptorBuilder::Raw(const UsbBytes& bytes)
{
    UsbBytes& config = Current();
    config.insert(config.end(), bytes.begin(), bytes.end());
    return *this;
}

CUsbDescriptorBuilder& CUsbDescriptorBuilder::BeginTotal(UCHAR descriptorType, const UsbBytes& body, size_t fieldOffset)
{
    m_totalOffset = Current().size();
    m_totalField = fieldOffset;
    return Descriptor(descriptorType, body);
}

CUsbDescriptorBuilder& CUsbDescriptorBuilder::EndTotal()
{
    UsbBytes& config = Current();
    if (m_totalOffset != SIZE_MAX) {
        const size_t total = config.size() - m_totalOffset;
        config[m_totalOffset + m_totalField] = static_cast<UCHAR>(total);
        config[m_totalOffset + m_totalField + 1] = static_cast<UCHAR>(total >> 8);
        m_totalOffset = SIZE_MAX;
    }
    return *this;
}

CUsbDescriptorBuilder& CUsbDescriptorBuilder::HidReport(UCHAR interfaceNumber, const UsbBytes& report)
{
    m_set.hidReports[interfaceNumber] = report;
    return *this;
}

void CUsbDescriptorBuilder::Finish()
{
    if (!m_open) {
        return;
    }
    EndTotal();
    m_config[2] = static_cast<UCHAR>(m_config.size());
    m_config[3] = static_cast<UCHAR>(m_config.size() >> 8);
    m_config[4] = static_cast<UCHAR>(m_interfaceNumbers.size());
    m_set.configurations.push_back(m_config);
    m_set.device.bNumConfigurations = static_cast<UCHAR>(m_set.configurations.size());
    m_config.clear();
    m_interfaceNumbers.clear();
    m_interfaceOffset = SIZE_MAX;
    m_open = false;
}

UsbDescriptorSet CUsbDescriptorBuilder::Build()
{
    Finish();
    return m_set;
}

}  // namespace host
