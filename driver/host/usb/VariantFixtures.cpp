// The simulated variant headsets: descriptors and the words their units keep.
#include "driver/host/usb/VariantFixtures.h"

#include "driver/host/usb/UsbAudio.h"
#include "driver/host/usb/UsbDescriptorBuilder.h"

namespace host {

using namespace variant;

namespace {

constexpr UCHAR kClassInterface = BMREQUEST_CLASS << 5 | BMREQUEST_TO_INTERFACE;
constexpr UCHAR kClassEndpoint = BMREQUEST_CLASS << 5 | BMREQUEST_TO_ENDPOINT;
constexpr USHORT kCorrectedVendor = 0x1B1C;
constexpr USHORT kCorrectedProduct = 0x0A06;

bool Corrected(const VariantFixtureOptions& options)
{
    return options.variantB && options.idVendor == kCorrectedVendor && options.idProduct == kCorrectedProduct;
}

void Append(UsbBytes& out, const UsbBytes& bytes)
{
    out.insert(out.end(), bytes.begin(), bytes.end());
}

// A stereo feature unit: mute on the master, volume on both channels; unit 10 also bass on the master.
UsbBytes FeatureUnit(UCHAR id, UCHAR source)
{
    const UCHAR master = id == 10 ? 0x05 : 0x01;
    return {0x0A, 0x24, 0x06, id, source, 0x01, master, 0x02, 0x02, 0x00};
}

void AppendStreaming(UsbBytes& out, UCHAR number, UCHAR link, UCHAR endpoint)
{
    Append(out, {0x09, 0x04, number, 0x00, 0x00, 0x01, 0x02, 0x00, 0x00});
    Append(out, {0x09, 0x04, number, 0x01, 0x01, 0x01, 0x02, 0x00, 0x00});
    Append(out, {0x07, 0x24, 0x01, link, 0x01, 0x01, 0x00});
    Append(out, {0x0B, 0x24, 0x02, 0x01, 0x02, 0x02, 0x10, 0x01});
    Append(out, Le24(48000));
    const USHORT packet = 49 * 2 * 2;
    const UCHAR attributes = (endpoint & 0x80) ? 0x05 : 0x09;
    Append(out,
           {0x09, 0x05, endpoint, attributes, static_cast<UCHAR>(packet), static_cast<UCHAR>(packet >> 8), 0x01, 0x00,
            0x00});
    Append(out, {0x07, 0x25, 0x01, 0x01, 0x00, 0x00, 0x00});
}

}  // namespace

VariantFixtureOptions VariantBCorrectedOptions()
{
    VariantFixtureOptions options;
    options.variantB = true;
    options.idVendor = kCorrectedVendor;
    options.idProduct = kCorrectedProduct;
    return options;
}

std::vector<UCHAR> VariantUnits(bool variantB)
{
    return variantB ? std::vector<UCHAR>{9, 10, 13} : std::vector<UCHAR>{9, 10, 11, 12, 13, 14};
}

UsbBytes MakeVariantConfiguration(const VariantFixtureOptions& options)
{
    const UCHAR renderOutput = Corrected(options) ? 6 : 3;
    const UCHAR captureOutput = Corrected(options) ? 8 : 7;
    UsbBytes control = {0x0C, 0x24, 0x02, 0x01, 0x01, 0x01, 0x00, 0x02, 0x03, 0x00, 0x00, 0x00};
    UCHAR source = 1;
    for (UCHAR unit : VariantUnits(options.variantB)) {
        Append(control, FeatureUnit(unit, source));
        source = unit;
    }
    Append(control, {0x09, 0x24, 0x03, renderOutput, 0x01, 0x03, 0x00, source, 0x00});
    Append(control, {0x0C, 0x24, 0x02, 0x04, 0x01, 0x02, 0x00, 0x02, 0x03, 0x00, 0x00, 0x00});
    Append(control, FeatureUnit(kPlainUnit, 4));
    Append(control, {0x09, 0x24, 0x03, captureOutput, 0x01, 0x01, 0x00, kPlainUnit, 0x00});
    const USHORT total = static_cast<USHORT>(10 + control.size());

    UsbBytes out = {0x09, 0x02, 0x00, 0x00, 0x03, 0x01, 0x00, 0x80, 0x32};
    Append(out, {0x09, 0x04, 0x00, 0x00, 0x00, 0x01, 0x01, 0x00, 0x00});
    Append(out,
           {0x0A, 0x24, 0x01, 0x00, 0x01, static_cast<UCHAR>(total), static_cast<UCHAR>(total >> 8), 0x02, 0x01, 0x02});
    Append(out, control);
    AppendStreaming(out, 1, 1, kRenderEndpoint);
    AppendStreaming(out, 2, captureOutput, kCaptureEndpoint);
    out[2] = static_cast<UCHAR>(out.size());
    out[3] = static_cast<UCHAR>(out.size() >> 8);
    return out;
}

std::unique_ptr<CSimUsbDevice> CreateVariantDevice(const VariantFixtureOptions& options)
{
    CUsbDescriptorBuilder builder;
    builder.Device(options.idVendor, options.idProduct, 0x0110)
        .Manufacturer(1, u"Simulated Audio")
        .Product(2, u"Simulated Variant Headset")
        .String(kChipStringIndex, options.variantB ? u"7326 USB Audio" : u"7311 USB Audio");
    UsbDescriptorSet set = builder.Build();
    set.configurations = {MakeVariantConfiguration(options)};
    auto device = std::make_unique<CSimUsbDevice>(std::move(set));
    InstallVariantModel(*device, options);
    return device;
}

void InstallVariantModel(CSimUsbDevice& device, const VariantFixtureOptions& options)
{
    std::vector<UCHAR> units = VariantUnits(options.variantB);
    units.push_back(kPlainUnit);
    for (UCHAR unit : units) {
        const USHORT index = static_cast<USHORT>(unit << 8);
        device.AddControlValue(kClassInterface, USB_AUDIO_GET_CUR, USB_AUDIO_SET_CUR, 0x0100, index, {0});
        for (USHORT c = 1; c <= 2; ++c) {
            const USHORT value = static_cast<USHORT>(0x0200 | c);
            device.AddControlValue(kClassInterface, USB_AUDIO_GET_CUR, USB_AUDIO_SET_CUR, value, index, Le16(0));
            device.AddControlValue(kClassInterface, USB_AUDIO_GET_MAX, -1, value, index, Le16(0));
            device.AddControlValue(kClassInterface, USB_AUDIO_GET_MIN, -1, value, index, Le16(0xC000));
            device.AddControlValue(kClassInterface, USB_AUDIO_GET_RES, -1, value, index, Le16(256));
        }
        if (unit == 10) {
            for (UCHAR request : {USB_AUDIO_GET_CUR, USB_AUDIO_GET_MAX, USB_AUDIO_GET_MIN, USB_AUDIO_GET_RES}) {
                device.AddControlValue(kClassInterface, request, request == USB_AUDIO_GET_CUR ? USB_AUDIO_SET_CUR : -1,
                                       0x0300, index, {request == USB_AUDIO_GET_RES ? UCHAR{4} : UCHAR{0}});
            }
        }
    }
    for (UCHAR endpoint : {kRenderEndpoint, kCaptureEndpoint}) {
        device.AddControlValue(kClassEndpoint, USB_AUDIO_GET_CUR, USB_AUDIO_SET_CUR,
                               USB_AUDIO_EP_SAMPLING_FREQ_CONTROL << 8, endpoint, Le24(48000), {Le24(48000)});
    }
    SimSignal signal;
    signal.channels = 2;
    device.SetSignal(kCaptureEndpoint, signal);
}

}  // namespace host
