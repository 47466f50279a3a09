// The one bounded walk over a run of USB descriptors: every descriptor walk of the driver goes through it.
#pragma once

#include "driver/host/usb/Usb.h"

// Hands out the descriptors of [buffer, buffer + length) in order. A descriptor is malformed when fewer than two bytes
// are left for its header, when bLength is below 2 (0 included), when bLength is larger than what is left, or when a
// standard descriptor (device, configuration, interface, endpoint) is shorter than its fixed record. A malformed
// descriptor is never returned: it ends the walk and IsMalformed() tells it from a clean end.
// A class parser adds its own minimum lengths (per subtype, or computed from count fields) through a validator.
// Callable at any IRQL; it reads only the buffer.
class CDescriptorWalker
{
public:
    // The least bLength this descriptor needs; called only for a descriptor that lies wholly inside the buffer,
    // so it may read up to bLength bytes of it.
    typedef ULONG (*MinimumLengthFunction)(const USB_COMMON_DESCRIPTOR* descriptor);

    CDescriptorWalker(PCVOID buffer, SIZE_T length, MinimumLengthFunction classMinimum = nullptr);

    // The next descriptor, or null at the end of the data or at a malformed descriptor.
    const USB_COMMON_DESCRIPTOR* Next();
    // The next descriptor of this type (skipping others), or null as Next.
    const USB_COMMON_DESCRIPTOR* NextOfType(UCHAR descriptorType);

    bool IsMalformed() const { return m_malformed; }
    // Offset of the last descriptor returned from the buffer's start, and the bytes from there to the end.
    SIZE_T Offset() const { return m_current; }
    SIZE_T Remaining() const { return m_length - m_current; }

    // The fixed length a standard descriptor type must have at least; 2 for every other type.
    static UCHAR MinimumLength(UCHAR descriptorType);
    // Whether the whole buffer walks to its end without a malformed descriptor.
    static bool IsWellFormed(PCVOID buffer, SIZE_T length, MinimumLengthFunction classMinimum = nullptr);

private:
    const UCHAR* m_buffer;
    MinimumLengthFunction m_classMinimum;
    SIZE_T m_length;
    SIZE_T m_next = 0;
    SIZE_T m_current = 0;
    bool m_malformed = false;
};
