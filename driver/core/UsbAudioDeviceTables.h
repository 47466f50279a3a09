// Device quirks of the USB device object, as tables: the ASIO sample type a device gets when none is stored,
// and the chip maker's products whose manufacturer string is stored.
#pragma once

#include "driver/host/HostTypes.h"

// ASIO sample-type codes.
inline constexpr ULONG AsioSampleInt16Lsb = 16;
inline constexpr ULONG AsioSampleInt24Lsb = 17;    // 24-bit packed
inline constexpr ULONG AsioSampleInt32Lsb24 = 27;  // 24 bits in a 32-bit container

struct AsioSampleTypeQuirk
{
    USHORT idVendor;
    USHORT idProduct;
    ULONG sampleType;
};

struct UsbDeviceId
{
    USHORT idVendor;
    USHORT idProduct;
};

// Whether the device is told with a vendor request when ASIO streaming starts and stops.
bool SendsAsioStreamingRequest(USHORT idVendor, USHORT idProduct);
// The bRequest of that vendor request.
inline constexpr UCHAR kAsioStreamingRequest = 7;

// The sample type of the device's row; false (and sampleType untouched) for a device without one.
bool FindAsioSampleTypeQuirk(USHORT idVendor, USHORT idProduct, ULONG* sampleType);

// Whether the chip maker's product stores its manufacturer string although the chip maker's own devices
// otherwise do not.
bool StoresChipManufacturerString(USHORT idProduct);
