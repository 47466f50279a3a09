// The bounded descriptor walk.
#include "driver/host/usb/DescriptorWalker.h"

CDescriptorWalker::CDescriptorWalker(PCVOID buffer, SIZE_T length, MinimumLengthFunction classMinimum)
    : m_buffer(static_cast<const UCHAR*>(buffer)), m_classMinimum(classMinimum), m_length(buffer ? length : 0)
{}

UCHAR CDescriptorWalker::MinimumLength(UCHAR descriptorType)
{
    switch (descriptorType) {
    case USB_DEVICE_DESCRIPTOR_TYPE:
        return sizeof(USB_DEVICE_DESCRIPTOR);
    case USB_CONFIGURATION_DESCRIPTOR_TYPE:
        return sizeof(USB_CONFIGURATION_DESCRIPTOR);
    case USB_INTERFACE_DESCRIPTOR_TYPE:
        return sizeof(USB_INTERFACE_DESCRIPTOR);
    case USB_ENDPOINT_DESCRIPTOR_TYPE:
        return sizeof(USB_ENDPOINT_DESCRIPTOR);
    default:
        return sizeof(USB_COMMON_DESCRIPTOR);
    }
}

const USB_COMMON_DESCRIPTOR* CDescriptorWalker::Next()
{
    if (m_malformed || m_next >= m_length) {
        return nullptr;
    }
    const SIZE_T left = m_length - m_next;
    const auto* descriptor = reinterpret_cast<const USB_COMMON_DESCRIPTOR*>(m_buffer + m_next);
    if (left < sizeof(USB_COMMON_DESCRIPTOR) || descriptor->bLength < MinimumLength(descriptor->bDescriptorType)
        || descriptor->bLength > left || (m_classMinimum && descriptor->bLength < m_classMinimum(descriptor))) {
        m_malformed = true;
        return nullptr;
    }
    m_current = m_next;
    m_next += descriptor->bLength;
    return descriptor;
}

const USB_COMMON_DESCRIPTOR* CDescriptorWalker::NextOfType(UCHAR descriptorType)
{
    for (const USB_COMMON_DESCRIPTOR* descriptor = Next(); descriptor; descriptor = Next()) {
        if (descriptor->bDescriptorType == descriptorType) {
            return descriptor;
        }
    }
    return nullptr;
}

bool CDescriptorWalker::IsWellFormed(PCVOID buffer, SIZE_T length, MinimumLengthFunction classMinimum)
{
    CDescriptorWalker walker(buffer, length, classMinimum);
    while (walker.Next()) {}
    return !walker.IsMalformed();
}
