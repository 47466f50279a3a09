// USB 2.0 standard descriptors and request codes, with the byte layouts the bus defines (packed, little-endian).
#pragma once

#include "driver/host/HostTypes.h"

// Descriptor types (bDescriptorType).
#define USB_DEVICE_DESCRIPTOR_TYPE                0x01
#define USB_CONFIGURATION_DESCRIPTOR_TYPE         0x02
#define USB_STRING_DESCRIPTOR_TYPE                0x03
#define USB_INTERFACE_DESCRIPTOR_TYPE             0x04
#define USB_ENDPOINT_DESCRIPTOR_TYPE              0x05
#define USB_DEVICE_QUALIFIER_DESCRIPTOR_TYPE      0x06
#define USB_INTERFACE_ASSOCIATION_DESCRIPTOR_TYPE 0x0B
#define USB_HID_DESCRIPTOR_TYPE                   0x21
#define USB_HID_REPORT_DESCRIPTOR_TYPE            0x22

// wValue of GET_DESCRIPTOR: the type in the high byte, the index in the low byte.
#define USB_DESCRIPTOR_MAKE_TYPE_AND_INDEX(type, index) ((USHORT)((USHORT)(type) << 8 | (index)))

// Standard requests (bRequest).
#define USB_REQUEST_GET_STATUS        0x00
#define USB_REQUEST_CLEAR_FEATURE     0x01
#define USB_REQUEST_SET_FEATURE       0x03
#define USB_REQUEST_SET_ADDRESS       0x05
#define USB_REQUEST_GET_DESCRIPTOR    0x06
#define USB_REQUEST_SET_DESCRIPTOR    0x07
#define USB_REQUEST_GET_CONFIGURATION 0x08
#define USB_REQUEST_SET_CONFIGURATION 0x09
#define USB_REQUEST_GET_INTERFACE     0x0A
#define USB_REQUEST_SET_INTERFACE     0x0B
#define USB_REQUEST_SYNC_FRAME        0x0C

// bmRequestType: direction bit 7, type bits 5-6, recipient bits 0-4.
#define BMREQUEST_HOST_TO_DEVICE 0
#define BMREQUEST_DEVICE_TO_HOST 1
#define BMREQUEST_STANDARD       0
#define BMREQUEST_CLASS          1
#define BMREQUEST_VENDOR         2
#define BMREQUEST_TO_DEVICE      0
#define BMREQUEST_TO_INTERFACE   1
#define BMREQUEST_TO_ENDPOINT    2
#define BMREQUEST_TO_OTHER       3

// bEndpointAddress and bmAttributes of an endpoint.
#define USB_ENDPOINT_DIRECTION_MASK      0x80
#define USB_ENDPOINT_DIRECTION_OUT(addr) (!((addr)&USB_ENDPOINT_DIRECTION_MASK))
#define USB_ENDPOINT_DIRECTION_IN(addr)  ((addr)&USB_ENDPOINT_DIRECTION_MASK)
#define USB_ENDPOINT_ADDRESS_MASK        0x0F
#define USB_ENDPOINT_TYPE_MASK           0x03
#define USB_ENDPOINT_TYPE_CONTROL        0x00
#define USB_ENDPOINT_TYPE_ISOCHRONOUS    0x01
#define USB_ENDPOINT_TYPE_BULK           0x02
#define USB_ENDPOINT_TYPE_INTERRUPT      0x03
// Isochronous synchronisation (bits 2-3) and usage (bits 4-5).
#define USB_ENDPOINT_SYNC_MASK               0x0C
#define USB_ENDPOINT_SYNC_ASYNCHRONOUS       0x04
#define USB_ENDPOINT_SYNC_ADAPTIVE           0x08
#define USB_ENDPOINT_SYNC_SYNCHRONOUS        0x0C
#define USB_ENDPOINT_USAGE_MASK              0x30
#define USB_ENDPOINT_USAGE_DATA              0x00
#define USB_ENDPOINT_USAGE_FEEDBACK          0x10
#define USB_ENDPOINT_USAGE_IMPLICIT_FEEDBACK 0x20

// bmAttributes of a configuration.
#define USB_CONFIG_BUS_POWERED   0x80
#define USB_CONFIG_SELF_POWERED  0x40
#define USB_CONFIG_REMOTE_WAKEUP 0x20

// Interface classes.
#define USB_DEVICE_CLASS_AUDIO           0x01
#define USB_DEVICE_CLASS_HUMAN_INTERFACE 0x03

#pragma pack(push, 1)

typedef struct _USB_COMMON_DESCRIPTOR
{
    UCHAR bLength;
    UCHAR bDescriptorType;
} USB_COMMON_DESCRIPTOR, *PUSB_COMMON_DESCRIPTOR;

typedef struct _USB_DEVICE_DESCRIPTOR
{
    UCHAR bLength;
    UCHAR bDescriptorType;
    USHORT bcdUSB;
    UCHAR bDeviceClass;
    UCHAR bDeviceSubClass;
    UCHAR bDeviceProtocol;
    UCHAR bMaxPacketSize0;
    USHORT idVendor;
    USHORT idProduct;
    USHORT bcdDevice;
    UCHAR iManufacturer;
    UCHAR iProduct;
    UCHAR iSerialNumber;
    UCHAR bNumConfigurations;
} USB_DEVICE_DESCRIPTOR, *PUSB_DEVICE_DESCRIPTOR;

// wTotalLength covers this descriptor and every interface, endpoint and class descriptor behind it.
typedef struct _USB_CONFIGURATION_DESCRIPTOR
{
    UCHAR bLength;
    UCHAR bDescriptorType;
    USHORT wTotalLength;
    UCHAR bNumInterfaces;
    UCHAR bConfigurationValue;
    UCHAR iConfiguration;
    UCHAR bmAttributes;
    UCHAR MaxPower;  // 2 mA units
} USB_CONFIGURATION_DESCRIPTOR, *PUSB_CONFIGURATION_DESCRIPTOR;

typedef struct _USB_INTERFACE_ASSOCIATION_DESCRIPTOR
{
    UCHAR bLength;
    UCHAR bDescriptorType;
    UCHAR bFirstInterface;
    UCHAR bInterfaceCount;
    UCHAR bFunctionClass;
    UCHAR bFunctionSubClass;
    UCHAR bFunctionProtocol;
    UCHAR iFunction;
} USB_INTERFACE_ASSOCIATION_DESCRIPTOR, *PUSB_INTERFACE_ASSOCIATION_DESCRIPTOR;

typedef struct _USB_INTERFACE_DESCRIPTOR
{
    UCHAR bLength;
    UCHAR bDescriptorType;
    UCHAR bInterfaceNumber;
    UCHAR bAlternateSetting;
    UCHAR bNumEndpoints;
    UCHAR bInterfaceClass;
    UCHAR bInterfaceSubClass;
    UCHAR bInterfaceProtocol;
    UCHAR iInterface;
} USB_INTERFACE_DESCRIPTOR, *PUSB_INTERFACE_DESCRIPTOR;

// Audio Class 1.0 endpoints carry two more bytes (bRefresh, bSynchAddress): see USB_AUDIO_ENDPOINT_DESCRIPTOR.
typedef struct _USB_ENDPOINT_DESCRIPTOR
{
    UCHAR bLength;
    UCHAR bDescriptorType;
    UCHAR bEndpointAddress;
    UCHAR bmAttributes;
    USHORT wMaxPacketSize;  // bits 0-10 the size; bits 11-12 extra transactions per microframe at high speed
    UCHAR bInterval;
} USB_ENDPOINT_DESCRIPTOR, *PUSB_ENDPOINT_DESCRIPTOR;

// bString holds (bLength - 2) / 2 UTF-16 units without a terminator; descriptor 0 lists language ids instead.
typedef struct _USB_STRING_DESCRIPTOR
{
    UCHAR bLength;
    UCHAR bDescriptorType;
    WCHAR bString[1];
} USB_STRING_DESCRIPTOR, *PUSB_STRING_DESCRIPTOR;

// The 8-byte SETUP packet of a control transfer.
typedef struct _USB_DEFAULT_PIPE_SETUP_PACKET
{
    UCHAR bmRequestType;
    UCHAR bRequest;
    USHORT wValue;
    USHORT wIndex;
    USHORT wLength;
} USB_DEFAULT_PIPE_SETUP_PACKET, *PUSB_DEFAULT_PIPE_SETUP_PACKET;

typedef struct _USB_HID_DESCRIPTOR
{
    UCHAR bLength;
    UCHAR bDescriptorType;
    USHORT bcdHID;
    UCHAR bCountryCode;
    UCHAR bNumDescriptors;
    UCHAR bReportType;
    USHORT wReportLength;
} USB_HID_DESCRIPTOR, *PUSB_HID_DESCRIPTOR;

#pragma pack(pop)

static_assert(sizeof(USB_COMMON_DESCRIPTOR) == 2, "USB_COMMON_DESCRIPTOR");
static_assert(sizeof(USB_DEVICE_DESCRIPTOR) == 18 && offsetof(USB_DEVICE_DESCRIPTOR, idVendor) == 8
                  && offsetof(USB_DEVICE_DESCRIPTOR, iManufacturer) == 14
                  && offsetof(USB_DEVICE_DESCRIPTOR, bNumConfigurations) == 17,
              "USB_DEVICE_DESCRIPTOR");
static_assert(sizeof(USB_CONFIGURATION_DESCRIPTOR) == 9 && offsetof(USB_CONFIGURATION_DESCRIPTOR, wTotalLength) == 2
                  && offsetof(USB_CONFIGURATION_DESCRIPTOR, MaxPower) == 8,
              "USB_CONFIGURATION_DESCRIPTOR");
static_assert(sizeof(USB_INTERFACE_ASSOCIATION_DESCRIPTOR) == 8, "USB_INTERFACE_ASSOCIATION_DESCRIPTOR");
static_assert(sizeof(USB_INTERFACE_DESCRIPTOR) == 9 && offsetof(USB_INTERFACE_DESCRIPTOR, bInterfaceClass) == 5,
              "USB_INTERFACE_DESCRIPTOR");
static_assert(sizeof(USB_ENDPOINT_DESCRIPTOR) == 7 && offsetof(USB_ENDPOINT_DESCRIPTOR, wMaxPacketSize) == 4
                  && offsetof(USB_ENDPOINT_DESCRIPTOR, bInterval) == 6,
              "USB_ENDPOINT_DESCRIPTOR");
static_assert(sizeof(USB_STRING_DESCRIPTOR) == 4 && offsetof(USB_STRING_DESCRIPTOR, bString) == 2,
              "USB_STRING_DESCRIPTOR");
static_assert(sizeof(USB_DEFAULT_PIPE_SETUP_PACKET) == 8 && offsetof(USB_DEFAULT_PIPE_SETUP_PACKET, wLength) == 6,
              "setup packet");
static_assert(sizeof(USB_HID_DESCRIPTOR) == 9, "USB_HID_DESCRIPTOR");
