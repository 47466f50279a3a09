// The simulated HID-register headset: its fixed configuration, chip bytes, registers and status reports.
#include "driver/host/usb/HidRegFixtures.h"

#include "driver/host/usb/UsbAudio.h"
#include "driver/host/usb/UsbDescriptorBuilder.h"

namespace host {

using namespace hidreg;

namespace {

constexpr UCHAR kClassInterface = BMREQUEST_CLASS << 5 | BMREQUEST_TO_INTERFACE;
constexpr UCHAR kClassEndpoint = BMREQUEST_CLASS << 5 | BMREQUEST_TO_ENDPOINT;

// Output report {0x20, value low, value high, register}; input report 3 bytes, bit 4 of byte 0 the status bit.
const UsbBytes kRegisterReport = {0x06, 0x00, 0xFF, 0x09, 0x01, 0xA1, 0x01, 0x15, 0x00, 0x26, 0xFF, 0x00, 0x75, 0x08,
                                  0x95, 0x03, 0x09, 0x01, 0x81, 0x02, 0x95, 0x04, 0x09, 0x01, 0x91, 0x02, 0xC0};

// The AudioControl pieces from offset 18, in layout order.
const UsbBytes kControlPieces[] = {
    {0x0A, 0x24, 0x01, 0x00, 0x01, 0xC8, 0x00, 0x02, 0x01, 0x02},              // header, total 200
    {0x0C, 0x24, 0x02, 0x01, 0x01, 0x01, 0x00, 0x08, 0x3F, 0x06, 0x00, 0x00},  // IT 1 USB streaming, 8 ch
    {0x0C, 0x24, 0x02, 0x04, 0x01, 0x02, 0x00, 0x02, 0x03, 0x00, 0x00, 0x00},  // IT 4 microphone
    {0x0A, 0x24, 0x06, 0x08, 0x04, 0x01, 0x01, 0x02, 0x02, 0x00},              // FU 8 mic record
    {0x0A, 0x24, 0x06, 0x09, 0x04, 0x01, 0x01, 0x02, 0x02, 0x00},              // FU 9 mic analog path
    {0x19, 0x24, 0x04, 0x0C, 0x03, 0x01, 0x09, 0x0B, 0x08, 0x3F, 0x06, 0x00, 0xFF,
     0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00},  // MU 12 render mixer
    {0x10, 0x24, 0x06, 0x0D, 0x0C, 0x01, 0x01, 0x02, 0x02, 0x02, 0x02, 0x02, 0x02, 0x02, 0x02, 0x05},  // FU 13
    {0x09, 0x24, 0x03, 0x03, 0x01, 0x03, 0x00, 0x0D, 0x00},                                            // OT 3 speaker
    {0x0D, 0x24, 0x04, 0x0E, 0x02, 0x09, 0x0B, 0x02, 0x03, 0x00, 0x00, 0xFF, 0x00},  // MU 14 stereo mix
    {0x09, 0x24, 0x03, 0x07, 0x01, 0x01, 0x00, 0x11, 0x00},                          // OT 7 capture streaming
    {0x0A, 0x24, 0x05, 0x11, 0x04, 0x08, 0x0F, 0x10, 0x02, 0x00},                    // SU 17 record
    {0x0C, 0x24, 0x02, 0x05, 0x03, 0x06, 0x00, 0x02, 0x03, 0x00, 0x00, 0x00},        // IT 5 line connector
    {0x0A, 0x24, 0x06, 0x0F, 0x05, 0x01, 0x01, 0x02, 0x02, 0x00},                    // FU 15 line-in record
    {0x0A, 0x24, 0x06, 0x0B, 0x05, 0x01, 0x01, 0x02, 0x02, 0x00},                    // FU 11 line-in analog path
    {0x0C, 0x24, 0x02, 0x06, 0x05, 0x06, 0x00, 0x02, 0x03, 0x00, 0x00, 0x00},        // IT 6 S/PDIF
    {0x0A, 0x24, 0x06, 0x02, 0x0E, 0x01, 0x01, 0x02, 0x02, 0x00},                    // FU 2 stereo-mix record
    {0x0A, 0x24, 0x06, 0x10, 0x06, 0x01, 0x01, 0x02, 0x02, 0x00},                    // FU 16 S/PDIF record
};

// Feature units and their logical channels.
const struct
{
    UCHAR unit;
    UCHAR channels;
} kUnits[] = {{8, 2}, {9, 2}, {13, 8}, {15, 2}, {11, 2}, {2, 2}, {16, 2}};

void Append(UsbBytes& out, const UsbBytes& bytes)
{
    out.insert(out.end(), bytes.begin(), bytes.end());
}

USHORT PacketBytes(UCHAR channels)
{
    return static_cast<USHORT>(49 * channels * 2);  // one frame more than 48 kHz needs, 16-bit samples
}

// One streaming alternate setting: interface, general, format type with its rates, endpoint, class endpoint.
void AppendAlternate(UsbBytes& out, UCHAR number, UCHAR alternate, UCHAR link, UCHAR channels,
                     const std::vector<ULONG>& rates, UCHAR endpoint)
{
    Append(out, {0x09, 0x04, number, alternate, 0x01, 0x01, 0x02, 0x00, 0x00});
    Append(out, {0x07, 0x24, 0x01, link, 0x01, 0x01, 0x00});
    Append(out,
           {static_cast<UCHAR>(8 + 3 * rates.size()), 0x24, 0x02, 0x01, channels, 0x02, 0x10,
            static_cast<UCHAR>(rates.size())});
    for (ULONG rate : rates) {
        Append(out, Le24(rate));
    }
    const USHORT packet = PacketBytes(channels);
    const UCHAR attributes = (endpoint & 0x80) ? 0x05 : 0x09;  // isochronous, asynchronous IN / adaptive OUT
    Append(out,
           {0x09, 0x05, endpoint, attributes, static_cast<UCHAR>(packet), static_cast<UCHAR>(packet >> 8), 0x01, 0x00,
            0x00});
    Append(out, {0x07, 0x25, 0x01, 0x01, 0x00, 0x00, 0x00});
}

}  // namespace

HidRegFixtureOptions PolledHidRegOptions()
{
    HidRegFixtureOptions options;
    options.idVendor = 0x1E7D;
    options.idProduct = 0x3750;
    options.chipA = 0x9F;
    options.chipB = 0x03;
    return options;
}

UsbBytes MakeHidRegConfiguration()
{
    UsbBytes out = {0x09, 0x02, 0x00, 0x00, 0x04, 0x01, 0x00, 0x80, 0x32};
    Append(out, {0x09, 0x04, 0x00, 0x00, 0x00, 0x01, 0x01, 0x00, 0x00});
    for (const UsbBytes& piece : kControlPieces) {
        Append(out, piece);
    }
    const std::vector<ULONG> twoRates = {44100, 48000};
    Append(out, {0x09, 0x04, 0x01, 0x00, 0x00, 0x01, 0x02, 0x00, 0x00});
    const UCHAR renderChannels[] = {8, 2, 4, 6};
    for (UCHAR k = 0; k < 4; ++k) {
        AppendAlternate(out, 1, static_cast<UCHAR>(k + 1), 1, renderChannels[k], twoRates, kRenderEndpoint);
    }
    AppendAlternate(out, 1, 5, 1, 2, {48000}, kRenderEndpoint);
    Append(out, {0x09, 0x04, 0x02, 0x00, 0x00, 0x01, 0x02, 0x00, 0x00});
    AppendAlternate(out, 2, 1, 7, 2, twoRates, kCaptureEndpoint);
    Append(out, {0x09, 0x04, kHidInterface, 0x00, 0x01, 0x03, 0x00, 0x00, 0x00});
    Append(out, {0x09, 0x21, 0x11, 0x01, 0x00, 0x01, 0x22, static_cast<UCHAR>(kRegisterReport.size()), 0x00});
    Append(out, {0x07, 0x05, kHidEndpoint, 0x03, 0x04, 0x00, 0x01});
    out[2] = static_cast<UCHAR>(out.size());
    out[3] = static_cast<UCHAR>(out.size() >> 8);
    return out;
}

std::unique_ptr<CSimUsbDevice> CreateHidRegDevice(const HidRegFixtureOptions& options)
{
    CUsbDescriptorBuilder builder;
    builder.Device(options.idVendor, options.idProduct, 0x0110)
        .Manufacturer(1, u"Simulated Audio")
        .Product(2, u"Simulated HID-register Headset")
        .String(kChipStringIndex, u"\x000B\x0005PHID");
    UsbDescriptorSet set = builder.Build();
    set.configurations = {MakeHidRegConfiguration()};
    set.hidReports[kHidInterface] = kRegisterReport;
    auto device = std::make_unique<CSimUsbDevice>(std::move(set));
    InstallHidRegModel(*device, options);
    return device;
}

void InstallHidRegModel(CSimUsbDevice& device, const HidRegFixtureOptions& options)
{
    const ControlMatch chipA = {0xC3, 0x81, 0, 9};
    const ControlMatch chipB = {0xC3, 0x81, 0, 8};
    device.Script(chipA, options.chipAFails ? ControlReply::Stall() : ControlReply::Value({options.chipA}));
    const ControlReply chipBReply = options.chipBFails ? ControlReply::Stall() : ControlReply::Value({options.chipB});
    if (options.onChipB) {
        device.AddControlHandler(
            [chipBReply, onChipB = options.onChipB](const USB_DEFAULT_PIPE_SETUP_PACKET& setup,
                                                    const UsbBytes&) -> std::optional<ControlReply> {
                if (setup.bmRequestType != 0xC3 || setup.bRequest != 0x81 || setup.wIndex != 8)
                    return std::nullopt;
                onChipB();
                return chipBReply;
            });
    } else {
        device.Script(chipB, chipBReply);
    }
    device.Script({0x21, 0x09, 0x0200, kHidInterface}, ControlReply::Accept());
    ScriptHidStatusPolls(device, {true});

    for (const auto& unit : kUnits) {
        const USHORT index = static_cast<USHORT>(unit.unit << 8);
        device.AddControlValue(kClassInterface, USB_AUDIO_GET_CUR, USB_AUDIO_SET_CUR, 0x0100, index, {0});
        const bool master = unit.unit == 13;
        const SHORT maximum = master ? kUnit13Maximum : 12 * 256;
        const SHORT minimum = master ? kUnit13Minimum : -45 * 256;
        for (ULONG c = 1; c <= unit.channels; ++c) {
            const USHORT value = static_cast<USHORT>(0x0200 | c);
            device.AddControlValue(kClassInterface, USB_AUDIO_GET_CUR, USB_AUDIO_SET_CUR, value, index, Le16(0));
            device.AddControlValue(kClassInterface, USB_AUDIO_GET_MAX, -1, value, index,
                                   Le16(static_cast<USHORT>(maximum)));
            device.AddControlValue(kClassInterface, USB_AUDIO_GET_MIN, -1, value, index,
                                   Le16(static_cast<USHORT>(minimum)));
            device.AddControlValue(kClassInterface, USB_AUDIO_GET_RES, -1, value, index, Le16(256));
        }
    }
    device.AddControlValue(kClassInterface, USB_AUDIO_GET_CUR, USB_AUDIO_SET_CUR, 0, 17 << 8, {1});
    const std::vector<UsbBytes> rates = {Le24(44100), Le24(48000), Le24(96000)};
    for (UCHAR endpoint : {kRenderEndpoint, kCaptureEndpoint}) {
        device.AddControlValue(kClassEndpoint, USB_AUDIO_GET_CUR, USB_AUDIO_SET_CUR,
                               USB_AUDIO_EP_SAMPLING_FREQ_CONTROL << 8, endpoint, Le24(48000), rates);
    }
    SimSignal signal;
    signal.channels = 2;
    device.SetSignal(kCaptureEndpoint, signal);
}

CHidRegisterLog::CHidRegisterLog(const CSimUsbDevice& device)
{
    m_registers.fill(-1);
    for (const ControlRecord& record : device.ControlLog()) {
        const USB_DEFAULT_PIPE_SETUP_PACKET& setup = record.setup;
        if (setup.bmRequestType != 0x21 || setup.bRequest != 0x09 || setup.wValue != 0x0200
            || setup.wIndex != kHidInterface || record.outData.size() != 4 || record.outData[0] != 0x20)
            continue;
        const UCHAR index = record.outData[3];
        const USHORT value = static_cast<USHORT>(record.outData[1] | record.outData[2] << 8);
        m_writes.push_back({index, value});
        if (index < 6)
            m_registers[index] = value;
    }
}

void ScriptHidStatusPolls(CSimUsbDevice& device, const std::vector<bool>& bit4Set)
{
    const ControlMatch poll = {0xA1, 0x01, 0x0100, kHidInterface};
    if (bit4Set.empty())
        return;
    auto report = [](bool set) { return ControlReply::Value({static_cast<UCHAR>(set ? 0x10 : 0x00), 0, 0}); };
    device.Script(poll, report(bit4Set.back()));
    for (size_t i = bit4Set.size(); i-- > 0;) {
        device.Script(poll, report(bit4Set[i]), 1);
    }
}

}  // namespace host
