// The USB driver interface: URBs, pipe and interface information, USBD status codes, the internal IOCTLs and the
// USBDI bus interface, with the 64-bit Windows record layouts.
#pragma once

#include "driver/host/usb/Usb.h"

typedef LONG USBD_STATUS;
typedef PVOID USBD_PIPE_HANDLE;
typedef PVOID USBD_CONFIGURATION_HANDLE;
typedef PVOID USBD_INTERFACE_HANDLE;
typedef struct _MDL* PMDL;

// ---- USBD status: bits 30-31 are the state (00 success, 01 pending, 1x error). ----
#define USBD_SUCCESS(status) ((USBD_STATUS)(status) >= 0)
#define USBD_PENDING(status) ((ULONG)(status) >> 30 == 1)
#define USBD_ERROR(status)   ((USBD_STATUS)(status) < 0)
#define USBD_HALTED(status)  ((ULONG)(status) >> 30 == 3)

#define USBD_STATUS_SUCCESS                 ((USBD_STATUS)0x00000000L)
#define USBD_STATUS_PENDING                 ((USBD_STATUS)0x40000000L)
#define USBD_STATUS_CRC                     ((USBD_STATUS)0xC0000001L)
#define USBD_STATUS_BTSTUFF                 ((USBD_STATUS)0xC0000002L)
#define USBD_STATUS_DATA_TOGGLE_MISMATCH    ((USBD_STATUS)0xC0000003L)
#define USBD_STATUS_STALL_PID               ((USBD_STATUS)0xC0000004L)
#define USBD_STATUS_DEV_NOT_RESPONDING      ((USBD_STATUS)0xC0000005L)
#define USBD_STATUS_PID_CHECK_FAILURE       ((USBD_STATUS)0xC0000006L)
#define USBD_STATUS_UNEXPECTED_PID          ((USBD_STATUS)0xC0000007L)
#define USBD_STATUS_DATA_OVERRUN            ((USBD_STATUS)0xC0000008L)
#define USBD_STATUS_DATA_UNDERRUN           ((USBD_STATUS)0xC0000009L)
#define USBD_STATUS_BUFFER_OVERRUN          ((USBD_STATUS)0xC000000CL)
#define USBD_STATUS_BUFFER_UNDERRUN         ((USBD_STATUS)0xC000000DL)
#define USBD_STATUS_NOT_ACCESSED            ((USBD_STATUS)0xC000000FL)
#define USBD_STATUS_FIFO                    ((USBD_STATUS)0xC0000010L)
#define USBD_STATUS_XACT_ERROR              ((USBD_STATUS)0xC0000011L)
#define USBD_STATUS_BABBLE_DETECTED         ((USBD_STATUS)0xC0000012L)
#define USBD_STATUS_DATA_BUFFER_ERROR       ((USBD_STATUS)0xC0000013L)
#define USBD_STATUS_ENDPOINT_HALTED         ((USBD_STATUS)0xC0000030L)
#define USBD_STATUS_INVALID_URB_FUNCTION    ((USBD_STATUS)0x80000200L)
#define USBD_STATUS_INVALID_PARAMETER       ((USBD_STATUS)0x80000300L)
#define USBD_STATUS_ERROR_BUSY              ((USBD_STATUS)0x80000400L)
#define USBD_STATUS_INVALID_PIPE_HANDLE     ((USBD_STATUS)0x80000600L)
#define USBD_STATUS_NO_BANDWIDTH            ((USBD_STATUS)0x80000700L)
#define USBD_STATUS_INTERNAL_HC_ERROR       ((USBD_STATUS)0x80000800L)
#define USBD_STATUS_ERROR_SHORT_TRANSFER    ((USBD_STATUS)0x80000900L)
#define USBD_STATUS_BAD_START_FRAME         ((USBD_STATUS)0xC0000A00L)
#define USBD_STATUS_ISOCH_REQUEST_FAILED    ((USBD_STATUS)0xC0000B00L)
#define USBD_STATUS_FRAME_CONTROL_OWNED     ((USBD_STATUS)0xC0000C00L)
#define USBD_STATUS_FRAME_CONTROL_NOT_OWNED ((USBD_STATUS)0xC0000D00L)
#define USBD_STATUS_NOT_SUPPORTED           ((USBD_STATUS)0xC0000E00L)
#define USBD_STATUS_BUFFER_TOO_SMALL        ((USBD_STATUS)0xC0003000L)
#define USBD_STATUS_TIMEOUT                 ((USBD_STATUS)0xC0006000L)
#define USBD_STATUS_DEVICE_GONE             ((USBD_STATUS)0xC0007000L)
#define USBD_STATUS_CANCELED                ((USBD_STATUS)0xC0010000L)
#define USBD_STATUS_ISO_NOT_ACCESSED_BY_HW  ((USBD_STATUS)0xC0020000L)
#define USBD_STATUS_ISO_TD_ERROR            ((USBD_STATUS)0xC0030000L)
#define USBD_STATUS_ISO_NA_LATE_USBPORT     ((USBD_STATUS)0xC0040000L)
#define USBD_STATUS_ISO_NOT_ACCESSED_LATE   ((USBD_STATUS)0xC0050000L)

// ---- URB function codes ----
#define URB_FUNCTION_SELECT_CONFIGURATION            0x0000
#define URB_FUNCTION_SELECT_INTERFACE                0x0001
#define URB_FUNCTION_ABORT_PIPE                      0x0002
#define URB_FUNCTION_GET_CURRENT_FRAME_NUMBER        0x0007
#define URB_FUNCTION_CONTROL_TRANSFER                0x0008
#define URB_FUNCTION_BULK_OR_INTERRUPT_TRANSFER      0x0009
#define URB_FUNCTION_ISOCH_TRANSFER                  0x000A
#define URB_FUNCTION_GET_DESCRIPTOR_FROM_DEVICE      0x000B
#define URB_FUNCTION_SET_DESCRIPTOR_TO_DEVICE        0x000C
#define URB_FUNCTION_SET_FEATURE_TO_DEVICE           0x000D
#define URB_FUNCTION_SET_FEATURE_TO_INTERFACE        0x000E
#define URB_FUNCTION_SET_FEATURE_TO_ENDPOINT         0x000F
#define URB_FUNCTION_CLEAR_FEATURE_TO_DEVICE         0x0010
#define URB_FUNCTION_CLEAR_FEATURE_TO_INTERFACE      0x0011
#define URB_FUNCTION_CLEAR_FEATURE_TO_ENDPOINT       0x0012
#define URB_FUNCTION_GET_STATUS_FROM_DEVICE          0x0013
#define URB_FUNCTION_GET_STATUS_FROM_INTERFACE       0x0014
#define URB_FUNCTION_GET_STATUS_FROM_ENDPOINT        0x0015
#define URB_FUNCTION_VENDOR_DEVICE                   0x0017
#define URB_FUNCTION_VENDOR_INTERFACE                0x0018
#define URB_FUNCTION_VENDOR_ENDPOINT                 0x0019
#define URB_FUNCTION_CLASS_DEVICE                    0x001A
#define URB_FUNCTION_CLASS_INTERFACE                 0x001B
#define URB_FUNCTION_CLASS_ENDPOINT                  0x001C
#define URB_FUNCTION_SYNC_RESET_PIPE_AND_CLEAR_STALL 0x001E
#define URB_FUNCTION_RESET_PIPE                      URB_FUNCTION_SYNC_RESET_PIPE_AND_CLEAR_STALL
#define URB_FUNCTION_CLASS_OTHER                     0x001F
#define URB_FUNCTION_VENDOR_OTHER                    0x0020
#define URB_FUNCTION_GET_STATUS_FROM_OTHER           0x0021
#define URB_FUNCTION_GET_DESCRIPTOR_FROM_ENDPOINT    0x0024
#define URB_FUNCTION_GET_CONFIGURATION               0x0026
#define URB_FUNCTION_GET_INTERFACE                   0x0027
#define URB_FUNCTION_GET_DESCRIPTOR_FROM_INTERFACE   0x0028
#define URB_FUNCTION_SYNC_RESET_PIPE                 0x0030
#define URB_FUNCTION_SYNC_CLEAR_STALL                0x0031

// ---- Transfer flags ----
#define USBD_TRANSFER_DIRECTION_OUT  0
#define USBD_TRANSFER_DIRECTION_IN   1
#define USBD_TRANSFER_DIRECTION      USBD_TRANSFER_DIRECTION_IN
#define USBD_SHORT_TRANSFER_OK       2
#define USBD_START_ISO_TRANSFER_ASAP 4
#define USBD_DEFAULT_PIPE_TRANSFER   8

#define USBD_DEFAULT_MAXIMUM_TRANSFER_SIZE 4096  // PAGE_SIZE
#define USBD_ISO_START_FRAME_RANGE         1024  // frames ahead of the current frame a start frame may lie

// PipeFlags of USBD_PIPE_INFORMATION.
#define USBD_PF_CHANGE_MAX_PACKET       0x00000001
#define USBD_PF_SHORT_PACKET_OPT        0x00000002
#define USBD_PF_ENABLE_RT_THREAD_ACCESS 0x00000004
#define USBD_PF_MAP_ADD_TRANSFERS       0x00000008

typedef enum _USBD_PIPE_TYPE
{
    UsbdPipeTypeControl,
    UsbdPipeTypeIsochronous,
    UsbdPipeTypeBulk,
    UsbdPipeTypeInterrupt,
} USBD_PIPE_TYPE;

typedef struct _USBD_VERSION_INFORMATION
{
    ULONG USBDI_Version;
    ULONG Supported_USB_Version;  // BCD, 0x0200 for USB 2.0
} USBD_VERSION_INFORMATION, *PUSBD_VERSION_INFORMATION;

// Filled by the bus on select configuration / select interface; MaximumTransferSize and PipeFlags are the caller's.
typedef struct _USBD_PIPE_INFORMATION
{
    USHORT MaximumPacketSize;
    UCHAR EndpointAddress;
    UCHAR Interval;
    USBD_PIPE_TYPE PipeType;
    USBD_PIPE_HANDLE PipeHandle;
    ULONG MaximumTransferSize;
    ULONG PipeFlags;
} USBD_PIPE_INFORMATION, *PUSBD_PIPE_INFORMATION;

// Length covers the record and its NumberOfPipes pipe records (GET_USBD_INTERFACE_SIZE).
typedef struct _USBD_INTERFACE_INFORMATION
{
    USHORT Length;
    UCHAR InterfaceNumber;
    UCHAR AlternateSetting;
    UCHAR Class;
    UCHAR SubClass;
    UCHAR Protocol;
    UCHAR Reserved;
    USBD_INTERFACE_HANDLE InterfaceHandle;
    ULONG NumberOfPipes;
    USBD_PIPE_INFORMATION Pipes[1];
} USBD_INTERFACE_INFORMATION, *PUSBD_INTERFACE_INFORMATION;

// One entry per interface for USBD_CreateConfigurationRequestEx; the list ends with a null InterfaceDescriptor.
typedef struct _USBD_INTERFACE_LIST_ENTRY
{
    PUSB_INTERFACE_DESCRIPTOR InterfaceDescriptor;
    PUSBD_INTERFACE_INFORMATION Interface;  // set by USBD_CreateConfigurationRequestEx to the entry's place in the URB
} USBD_INTERFACE_LIST_ENTRY, *PUSBD_INTERFACE_LIST_ENTRY;

typedef struct _USBD_ISO_PACKET_DESCRIPTOR
{
    ULONG Offset;        // in: byte offset of the packet in the transfer buffer
    ULONG Length;        // OUT: in; IN: out, the bytes received
    USBD_STATUS Status;  // out
} USBD_ISO_PACKET_DESCRIPTOR, *PUSBD_ISO_PACKET_DESCRIPTOR;

// ---- URBs ----

struct _URB_HEADER
{
    USHORT Length;  // bytes of the whole request
    USHORT Function;
    USBD_STATUS Status;
    PVOID UsbdDeviceHandle;
    ULONG UsbdFlags;
};

struct _URB_HCD_AREA
{
    PVOID Reserved8[8];
};

struct _URB_SELECT_INTERFACE
{
    struct _URB_HEADER Hdr;
    USBD_CONFIGURATION_HANDLE ConfigurationHandle;
    USBD_INTERFACE_INFORMATION Interface;
};

// A null ConfigurationDescriptor unconfigures the device.
struct _URB_SELECT_CONFIGURATION
{
    struct _URB_HEADER Hdr;
    PUSB_CONFIGURATION_DESCRIPTOR ConfigurationDescriptor;
    USBD_CONFIGURATION_HANDLE ConfigurationHandle;
    USBD_INTERFACE_INFORMATION Interface;
};

// Abort pipe and the three pipe resets.
struct _URB_PIPE_REQUEST
{
    struct _URB_HEADER Hdr;
    USBD_PIPE_HANDLE PipeHandle;
    ULONG Reserved;
};

struct _URB_GET_CURRENT_FRAME_NUMBER
{
    struct _URB_HEADER Hdr;
    ULONG FrameNumber;
};

struct _URB_CONTROL_TRANSFER
{
    struct _URB_HEADER Hdr;
    USBD_PIPE_HANDLE PipeHandle;  // null with USBD_DEFAULT_PIPE_TRANSFER
    ULONG TransferFlags;
    ULONG TransferBufferLength;  // in: the buffer; out: the bytes moved
    PVOID TransferBuffer;
    PMDL TransferBufferMDL;
    struct _URB* UrbLink;
    struct _URB_HCD_AREA hca;
    UCHAR SetupPacket[8];
};

struct _URB_BULK_OR_INTERRUPT_TRANSFER
{
    struct _URB_HEADER Hdr;
    USBD_PIPE_HANDLE PipeHandle;
    ULONG TransferFlags;
    ULONG TransferBufferLength;
    PVOID TransferBuffer;
    PMDL TransferBufferMDL;
    struct _URB* UrbLink;
    struct _URB_HCD_AREA hca;
};

struct _URB_ISOCH_TRANSFER
{
    struct _URB_HEADER Hdr;
    USBD_PIPE_HANDLE PipeHandle;
    ULONG TransferFlags;
    ULONG TransferBufferLength;
    PVOID TransferBuffer;
    PMDL TransferBufferMDL;
    struct _URB* UrbLink;
    struct _URB_HCD_AREA hca;
    ULONG StartFrame;  // in unless USBD_START_ISO_TRANSFER_ASAP; out: the frame the bus chose
    ULONG NumberOfPackets;
    ULONG ErrorCount;  // out: packets whose status is an error
    USBD_ISO_PACKET_DESCRIPTOR IsoPacket[1];
};

struct _URB_CONTROL_DESCRIPTOR_REQUEST
{
    struct _URB_HEADER Hdr;
    PVOID Reserved;
    ULONG Reserved0;
    ULONG TransferBufferLength;
    PVOID TransferBuffer;
    PMDL TransferBufferMDL;
    struct _URB* UrbLink;
    struct _URB_HCD_AREA hca;
    USHORT Reserved1;
    UCHAR Index;
    UCHAR DescriptorType;
    USHORT LanguageId;  // string descriptors; the interface or endpoint for the _FROM_INTERFACE/_ENDPOINT functions
    USHORT Reserved2;
};

// Vendor and class requests; bmRequestType comes from the function code and the direction flag.
struct _URB_CONTROL_VENDOR_OR_CLASS_REQUEST
{
    struct _URB_HEADER Hdr;
    PVOID Reserved;
    ULONG TransferFlags;
    ULONG TransferBufferLength;
    PVOID TransferBuffer;
    PMDL TransferBufferMDL;
    struct _URB* UrbLink;
    struct _URB_HCD_AREA hca;
    UCHAR RequestTypeReservedBits;
    UCHAR Request;
    USHORT Value;
    USHORT Index;
    USHORT Reserved1;
};

typedef struct _URB
{
    union
    {
        struct _URB_HEADER UrbHeader;
        struct _URB_SELECT_INTERFACE UrbSelectInterface;
        struct _URB_SELECT_CONFIGURATION UrbSelectConfiguration;
        struct _URB_PIPE_REQUEST UrbPipeRequest;
        struct _URB_GET_CURRENT_FRAME_NUMBER UrbGetCurrentFrameNumber;
        struct _URB_CONTROL_TRANSFER UrbControlTransfer;
        struct _URB_BULK_OR_INTERRUPT_TRANSFER UrbBulkOrInterruptTransfer;
        struct _URB_ISOCH_TRANSFER UrbIsochronousTransfer;
        struct _URB_CONTROL_DESCRIPTOR_REQUEST UrbControlDescriptorRequest;
        struct _URB_CONTROL_VENDOR_OR_CLASS_REQUEST UrbControlVendorClassRequest;
    };
} URB, *PURB;

// Sizes of the variable requests.
#define GET_USBD_INTERFACE_SIZE(numEndpoints) \
    (sizeof(USBD_INTERFACE_INFORMATION) + ((numEndpoints)-1) * sizeof(USBD_PIPE_INFORMATION))
#define GET_SELECT_INTERFACE_REQUEST_SIZE(totalPipes) \
    (sizeof(struct _URB_SELECT_INTERFACE) + ((totalPipes)-1) * sizeof(USBD_PIPE_INFORMATION))
#define GET_SELECT_CONFIGURATION_REQUEST_SIZE(totalInterfaces, totalPipes) \
    (sizeof(struct _URB_SELECT_CONFIGURATION) + ((totalInterfaces)-1) * sizeof(USBD_INTERFACE_INFORMATION) \
     + ((totalPipes) - (totalInterfaces)) * sizeof(USBD_PIPE_INFORMATION))
#define GET_ISO_URB_SIZE(numberOfPackets) \
    (sizeof(struct _URB_ISOCH_TRANSFER) + ((numberOfPackets)-1) * sizeof(USBD_ISO_PACKET_DESCRIPTOR))

static_assert(sizeof(struct _URB_HEADER) == 24 && offsetof(struct _URB_HEADER, Status) == 4
                  && offsetof(struct _URB_HEADER, UsbdFlags) == 16,
              "_URB_HEADER");
static_assert(sizeof(struct _URB_HCD_AREA) == 64, "_URB_HCD_AREA");
static_assert(sizeof(USBD_PIPE_INFORMATION) == 24 && offsetof(USBD_PIPE_INFORMATION, PipeType) == 4
                  && offsetof(USBD_PIPE_INFORMATION, PipeHandle) == 8
                  && offsetof(USBD_PIPE_INFORMATION, PipeFlags) == 20,
              "USBD_PIPE_INFORMATION");
static_assert(sizeof(USBD_INTERFACE_INFORMATION) == 48 && offsetof(USBD_INTERFACE_INFORMATION, InterfaceHandle) == 8
                  && offsetof(USBD_INTERFACE_INFORMATION, NumberOfPipes) == 16
                  && offsetof(USBD_INTERFACE_INFORMATION, Pipes) == 24,
              "USBD_INTERFACE_INFORMATION");
static_assert(sizeof(USBD_INTERFACE_LIST_ENTRY) == 16, "USBD_INTERFACE_LIST_ENTRY");
static_assert(sizeof(USBD_ISO_PACKET_DESCRIPTOR) == 12, "USBD_ISO_PACKET_DESCRIPTOR");
static_assert(sizeof(struct _URB_SELECT_INTERFACE) == 80 && offsetof(struct _URB_SELECT_INTERFACE, Interface) == 32,
              "_URB_SELECT_INTERFACE");
static_assert(sizeof(struct _URB_SELECT_CONFIGURATION) == 88
                  && offsetof(struct _URB_SELECT_CONFIGURATION, ConfigurationHandle) == 32
                  && offsetof(struct _URB_SELECT_CONFIGURATION, Interface) == 40,
              "_URB_SELECT_CONFIGURATION");
static_assert(sizeof(struct _URB_PIPE_REQUEST) == 40, "_URB_PIPE_REQUEST");
static_assert(sizeof(struct _URB_GET_CURRENT_FRAME_NUMBER) == 32, "_URB_GET_CURRENT_FRAME_NUMBER");
static_assert(sizeof(struct _URB_CONTROL_TRANSFER) == 136 && offsetof(struct _URB_CONTROL_TRANSFER, SetupPacket) == 128,
              "_URB_CONTROL_TRANSFER");
static_assert(sizeof(struct _URB_BULK_OR_INTERRUPT_TRANSFER) == 128
                  && offsetof(struct _URB_BULK_OR_INTERRUPT_TRANSFER, TransferBuffer) == 40,
              "_URB_BULK_OR_INTERRUPT_TRANSFER");
static_assert(sizeof(struct _URB_ISOCH_TRANSFER) == 152 && offsetof(struct _URB_ISOCH_TRANSFER, StartFrame) == 128
                  && offsetof(struct _URB_ISOCH_TRANSFER, ErrorCount) == 136
                  && offsetof(struct _URB_ISOCH_TRANSFER, IsoPacket) == 140,
              "_URB_ISOCH_TRANSFER");
static_assert(sizeof(struct _URB_CONTROL_DESCRIPTOR_REQUEST) == 136
                  && offsetof(struct _URB_CONTROL_DESCRIPTOR_REQUEST, Index) == 130
                  && offsetof(struct _URB_CONTROL_DESCRIPTOR_REQUEST, LanguageId) == 132,
              "_URB_CONTROL_DESCRIPTOR_REQUEST");
static_assert(sizeof(struct _URB_CONTROL_VENDOR_OR_CLASS_REQUEST) == 0x88
                  && offsetof(struct _URB_CONTROL_VENDOR_OR_CLASS_REQUEST, Request) == 129
                  && offsetof(struct _URB_CONTROL_VENDOR_OR_CLASS_REQUEST, Index) == 132,
              "_URB_CONTROL_VENDOR_OR_CLASS_REQUEST");
static_assert(GET_SELECT_INTERFACE_REQUEST_SIZE(2) == 56 + 24 * 2, "select-interface size");
static_assert(GET_ISO_URB_SIZE(10) == 140 + 12 * 10, "isochronous request size");

// ---- Internal device-control requests of the USB stack ----
// CTL_CODE(FILE_DEVICE_USB (0x22), function, METHOD_NEITHER, FILE_ANY_ACCESS), written out so that this header
// does not depend on the kernel headers' I/O-control macros.
#define USB_SUBMIT_URB               0
#define USB_RESET_PORT               1
#define USB_GET_PORT_STATUS          4
#define USB_CYCLE_PORT               7
#define USB_IDLE_NOTIFICATION        9
#define USB_INTERNAL_IOCTL(function) ((ULONG)(0x22u << 16 | (function) << 2 | 3u))

// Argument1 of each: the URB; none; a ULONG port status; none; a USB_IDLE_CALLBACK_INFO.
#define IOCTL_INTERNAL_USB_SUBMIT_URB               USB_INTERNAL_IOCTL(USB_SUBMIT_URB)
#define IOCTL_INTERNAL_USB_RESET_PORT               USB_INTERNAL_IOCTL(USB_RESET_PORT)
#define IOCTL_INTERNAL_USB_GET_PORT_STATUS          USB_INTERNAL_IOCTL(USB_GET_PORT_STATUS)
#define IOCTL_INTERNAL_USB_CYCLE_PORT               USB_INTERNAL_IOCTL(USB_CYCLE_PORT)
#define IOCTL_INTERNAL_USB_SUBMIT_IDLE_NOTIFICATION USB_INTERNAL_IOCTL(USB_IDLE_NOTIFICATION)

static_assert(IOCTL_INTERNAL_USB_SUBMIT_URB == 0x220003 && IOCTL_INTERNAL_USB_RESET_PORT == 0x220007
                  && IOCTL_INTERNAL_USB_GET_PORT_STATUS == 0x220013 && IOCTL_INTERNAL_USB_CYCLE_PORT == 0x22001F
                  && IOCTL_INTERNAL_USB_SUBMIT_IDLE_NOTIFICATION == 0x220027,
              "internal USB IOCTL codes");

// Port status bits of IOCTL_INTERNAL_USB_GET_PORT_STATUS.
#define USBD_PORT_ENABLED   0x00000001
#define USBD_PORT_CONNECTED 0x00000002

// The bus calls IdleCallback when it is ready to suspend the port; the driver then powers the device down.
typedef VOID (*USB_IDLE_CALLBACK)(PVOID Context);
typedef struct _USB_IDLE_CALLBACK_INFO
{
    USB_IDLE_CALLBACK IdleCallback;
    PVOID IdleContext;
} USB_IDLE_CALLBACK_INFO, *PUSB_IDLE_CALLBACK_INFO;
static_assert(sizeof(USB_IDLE_CALLBACK_INFO) == 16, "USB_IDLE_CALLBACK_INFO");

// ---- The USBDI bus interface (IRP_MN_QUERY_INTERFACE for USB_BUS_INTERFACE_USBDI_GUID) ----

// {B1A96A13-3DE0-4574-9B01-C08FEAB318D6}
static const GUID USB_BUS_INTERFACE_USBDI_GUID = {
    0xB1A96A13, 0x3DE0, 0x4574, {0x9B, 0x01, 0xC0, 0x8F, 0xEA, 0xB3, 0x18, 0xD6}};

#define USB_BUSIF_USBDI_VERSION_0 0x0000
#define USB_BUSIF_USBDI_VERSION_1 0x0001

typedef VOID (*PINTERFACE_REFERENCE)(PVOID Context);
typedef VOID (*PINTERFACE_DEREFERENCE)(PVOID Context);
typedef VOID (*PUSB_BUSIFFN_GETUSBDI_VERSION)(PVOID BusContext, PUSBD_VERSION_INFORMATION VersionInformation,
                                              PULONG HcdCapabilities);
// CurrentUsbFrame: the 32-bit number of the current 1 ms frame.
typedef NTSTATUS (*PUSB_BUSIFFN_QUERY_BUS_TIME)(PVOID BusContext, PULONG CurrentUsbFrame);
typedef NTSTATUS (*PUSB_BUSIFFN_SUBMIT_ISO_OUT_URB)(PVOID BusContext, PURB Urb);
typedef NTSTATUS (*PUSB_BUSIFFN_QUERY_BUS_INFORMATION)(PVOID BusContext, ULONG Level, PVOID BusInformationBuffer,
                                                       PULONG BusInformationBufferLength,
                                                       PULONG BusInformationActualLength);
typedef BOOLEAN (*PUSB_BUSIFFN_IS_DEVICE_HIGH_SPEED)(PVOID BusContext);

typedef struct _USB_BUS_INTERFACE_USBDI_V0
{
    USHORT Size;
    USHORT Version;
    PVOID BusContext;
    PINTERFACE_REFERENCE InterfaceReference;
    PINTERFACE_DEREFERENCE InterfaceDereference;
    PUSB_BUSIFFN_GETUSBDI_VERSION GetUSBDIVersion;
    PUSB_BUSIFFN_QUERY_BUS_TIME QueryBusTime;
    PUSB_BUSIFFN_SUBMIT_ISO_OUT_URB SubmitIsoOutUrb;
    PUSB_BUSIFFN_QUERY_BUS_INFORMATION QueryBusInformation;
} USB_BUS_INTERFACE_USBDI_V0, *PUSB_BUS_INTERFACE_USBDI_V0;

typedef struct _USB_BUS_INTERFACE_USBDI_V1
{
    USHORT Size;
    USHORT Version;
    PVOID BusContext;
    PINTERFACE_REFERENCE InterfaceReference;
    PINTERFACE_DEREFERENCE InterfaceDereference;
    PUSB_BUSIFFN_GETUSBDI_VERSION GetUSBDIVersion;
    PUSB_BUSIFFN_QUERY_BUS_TIME QueryBusTime;
    PUSB_BUSIFFN_SUBMIT_ISO_OUT_URB SubmitIsoOutUrb;
    PUSB_BUSIFFN_QUERY_BUS_INFORMATION QueryBusInformation;
    PUSB_BUSIFFN_IS_DEVICE_HIGH_SPEED IsDeviceHighSpeed;
} USB_BUS_INTERFACE_USBDI_V1, *PUSB_BUS_INTERFACE_USBDI_V1;

static_assert(sizeof(USB_BUS_INTERFACE_USBDI_V0) == 64, "USB_BUS_INTERFACE_USBDI_V0");
static_assert(sizeof(USB_BUS_INTERFACE_USBDI_V1) == 72 && offsetof(USB_BUS_INTERFACE_USBDI_V1, BusContext) == 8
                  && offsetof(USB_BUS_INTERFACE_USBDI_V1, QueryBusTime) == 40
                  && offsetof(USB_BUS_INTERFACE_USBDI_V1, IsDeviceHighSpeed) == 64,
              "USB_BUS_INTERFACE_USBDI_V1");
