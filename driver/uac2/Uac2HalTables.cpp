// The device-information rows of the Audio Class 2.0 HAL.
#include "driver/uac2/Uac2Hal.h"

namespace uac2 {

namespace {
constexpr ULONG Types(ULONG a, ULONG b = 32, ULONG c = 32)
{
    return (a < 32 ? 1u << a : 0) | (b < 32 ? 1u << b : 0) | (c < 32 ? 1u << c : 0);
}
}  // namespace

const DeviceInfoRow kDeviceInfoRows[] = {
    // vendor  product  capture  types          mask kept  word 0   word 6 from                       word 6
    {0x0B05, 0x17B1, -1, Types(2),       0,        0x603F,  DeviceInfoRow::FixedFlags,        3},
    {0x0B05, 0x17B1, -1, Types(7),       0,        0x29000, DeviceInfoRow::FixedFlags,        0},
    {0x0B05, 0x17B1, -1, 0,              0,        0,       DeviceInfoRow::FixedFlags,        0},
    {0,      0,       1, Types(3),       0,        0,       DeviceInfoRow::FixedFlags,        0},
    {0x0B05, 0x180F,  1, Types(7, 11, 18), 0x28000, 0,      DeviceInfoRow::FixedFlags,        0x10},
    // ASIO-capable (bit 1) and bit 4, whatever the HAL's flags.
    {0,      0,       1, Types(7, 11, 18), 0x28000, 0,      DeviceInfoRow::FixedFlags,        0x12},
    {0,      0,       1, 0,              0,        0,       DeviceInfoRow::FixedFlags,        0},
    {0,      0,       0, Types(3),       0,        0,       DeviceInfoRow::HalFlagsOneEngine, 0},
    {0,      0,       0, 0,              0x3FE0FF, 0,       DeviceInfoRow::HalFlags,          0},
};
const ULONG kDeviceInfoRowCount = ARRAYSIZE(kDeviceInfoRows);

}  // namespace uac2
