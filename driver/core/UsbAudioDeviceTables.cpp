// The USB device object's quirk rows.
#include "driver/core/UsbAudioDeviceTables.h"

namespace {

const AsioSampleTypeQuirk kAsioSampleTypeQuirks[] = {
    {0x0B05, 0x17F3, AsioSampleInt24Lsb},    // 24-bit packed transfers
    {0x0B05, 0x17A8, AsioSampleInt32Lsb24},  // 24 bits in 32-bit slots
    {0x0B05, 0x17CD, AsioSampleInt32Lsb24},
    {0x1043, 0x8593, AsioSampleInt32Lsb24},
    {0x1043, 0x8592, AsioSampleInt32Lsb24},
};

// Products of ChipVendorId sold under the chip maker's own name.
const USHORT kChipManufacturerStringProducts[] = {0x4210, 0x4220};

// Devices told with a vendor request (bRequest 7) when ASIO streaming starts (1) and stops (0).
const UsbDeviceId kAsioStreamingRequestDevices[] = {
    {0x0B05, 0x17A8},
    {0x0B05, 0x17CD},
    {0x0B05, 0x17F3},
    {0x1043, 0x8593},
    {0x1043, 0x8592},
};

}  // namespace

bool SendsAsioStreamingRequest(USHORT idVendor, USHORT idProduct)
{
    for (const UsbDeviceId& row : kAsioStreamingRequestDevices)
        if (row.idVendor == idVendor && row.idProduct == idProduct)
            return true;
    return false;
}

bool FindAsioSampleTypeQuirk(USHORT idVendor, USHORT idProduct, ULONG* sampleType)
{
    for (const AsioSampleTypeQuirk& row : kAsioSampleTypeQuirks) {
        if (row.idVendor == idVendor && row.idProduct == idProduct) {
            *sampleType = row.sampleType;
            return true;
        }
    }
    return false;
}

bool StoresChipManufacturerString(USHORT idProduct)
{
    for (USHORT product : kChipManufacturerStringProducts)
        if (product == idProduct)
            return true;
    return false;
}
