// The simulated HID-register headset: an Audio Class 1.0 device whose routing lives in six 16-bit registers
// written with output reports on HID interface 3.
//
// Configuration layout (byte offsets; the driver rewrites its copy by these positions):
//     0 configuration            9 AudioControl interface 0   18 AudioControl header
//    28 IT 1 render (8 ch)      40 IT 4 microphone            52 FU 8 mic record        62 FU 9 mic analog path
//    72 MU 12 render mixer (1, 9, 11)                         97 FU 13 master (8 ch)   113 OT 3 speakers
//   122 MU 14 stereo mix (9, 11) 135 OT 7 capture streaming  144 SU 17 record (8, 15, 16, 2)
//   154 IT 5 line in           166 FU 15 line-in record      176 FU 11 line-in analog path
//   186 IT 6 S/PDIF in         198 FU 2 stereo-mix record    208 FU 16 S/PDIF record
//   218 interface 1 alt 0; 227, 273, 319, 365 alternates 1-4 of 8, 2, 4, 6 channels; 411 alternate 5 (2 ch, one rate)
//   454 interface 2 alt 0 and 1 (capture, 2 ch); 509 HID interface 3
#pragma once

#include "driver/host/usb/SimUsbDevice.h"

#include <array>
#include <functional>

namespace host {

namespace hidreg {
constexpr UCHAR kHidInterface = 3;
constexpr UCHAR kChipStringIndex = 0x50;
constexpr size_t kSourceLayoutLength = 509;  // every piece the driver rewrites
constexpr UCHAR kRenderEndpoint = 0x01;
constexpr UCHAR kCaptureEndpoint = 0x82;
constexpr UCHAR kHidEndpoint = 0x83;
// The device range of unit 13's volume, in 1/256 dB.
constexpr SHORT kUnit13Maximum = 0;
constexpr SHORT kUnit13Minimum = -9728;
}  // namespace hidreg

struct HidRegFixtureOptions
{
    USHORT idVendor = 0x7A7A;
    USHORT idProduct = 0x0462;
    // The chip bytes the vendor requests 0xC3/0x81 read at wIndex 9 (value A) and 8 (value B).
    UCHAR chipA = 0x00;
    UCHAR chipB = 0x00;
    bool chipAFails = false;
    bool chipBFails = false;
    // When set, runs as the device answers the value-B request (with the device's lock held).
    std::function<void()> onChipB;
};

// The headset whose status bit the HAL polls, with the chip bytes its quirk row requires.
HidRegFixtureOptions PolledHidRegOptions();

// The configuration descriptor alone, in the layout above (534 bytes with the HID interface).
UsbBytes MakeHidRegConfiguration();
std::unique_ptr<CSimUsbDevice> CreateHidRegDevice(const HidRegFixtureOptions& options = {});
// What that headset answers (chip bytes, register reports, status polls, unit values and rates), on any device.
void InstallHidRegModel(CSimUsbDevice& device, const HidRegFixtureOptions& options = {});

// The registers as the device holds them after the output reports {0x20, low, high, index} sent on interface 3.
class CHidRegisterLog
{
public:
    struct Write
    {
        UCHAR index;
        USHORT value;
        bool operator==(const Write& other) const { return index == other.index && value == other.value; }
    };
    // Decodes every SET_REPORT to interface 3 in the device's control log, in order.
    explicit CHidRegisterLog(const CSimUsbDevice& device);
    const std::vector<Write>& Writes() const { return m_writes; }
    // The register's last written value, or -1 when never written.
    int Register(UCHAR index) const { return index < 6 ? m_registers[index] : -1; }

private:
    std::vector<Write> m_writes;
    std::array<int, 6> m_registers;
};

// Input reports for the next polls in order: bit 4 of the first byte set when the entry is true. After them the
// report keeps the last entry's value.
void ScriptHidStatusPolls(CSimUsbDevice& device, const std::vector<bool>& bit4Set);

}  // namespace host
