// Audio Class 1.0 and 2.0 device fixtures for the simulated bus.
#include "driver/host/usb/AudioFixtures.h"

#include "driver/host/usb/AudioFixturesShared.h"
#include "driver/host/usb/EffectsFixtures.h"
#include "driver/host/usb/UsbAudio.h"

#include <algorithm>

namespace host {

using namespace fixture;

namespace fixturedetail {

// Report descriptors of the two HID interfaces: 16-byte reports on page 0xFF00, report 7 (63 bytes) on page 0xFF01.
const UsbBytes kLightingReport = {0x06, 0x00, 0xFF, 0x09, 0x01, 0xA1, 0x01, 0x15, 0x00, 0x26, 0xFF, 0x00, 0x75,
                                  0x08, 0x95, 0x10, 0x09, 0x01, 0x81, 0x02, 0x09, 0x01, 0x91, 0x02, 0xC0};
const UsbBytes kCommandReport = {0x06, 0x01, 0xFF, 0x09, 0x01, 0xA1, 0x01, 0x85, 0x07, 0x15, 0x00, 0x26, 0xFF, 0x00,
                                 0x75, 0x08, 0x95, 0x3F, 0x09, 0x01, 0x81, 0x02, 0x09, 0x01, 0x91, 0x02, 0xC0};

ULONG MaxRate(const AudioFixtureOptions& options)
{
    return options.rates.empty() ? 48000 : *std::max_element(options.rates.begin(), options.rates.end());
}

// Data packets of an isochronous endpoint: 1 per millisecond, or 8 for a 2.0 high-speed endpoint (bInterval 1).
ULONG PacketsPerMillisecond(const AudioFixtureOptions& options, bool version2)
{
    return version2 && options.highSpeed ? 8 : 1;
}

USHORT MaxPacket(const AudioFixtureOptions& options, const AudioStreamFormat& format, bool version2)
{
    const ULONG frames = MaxRate(options) / (1000 * PacketsPerMillisecond(options, version2)) + 1;
    return static_cast<USHORT>(frames * format.channels * format.subframeSize);
}

ULONG ChannelConfig(UCHAR channels)
{
    return channels >= 2 ? (1u << std::min<UCHAR>(channels, 31)) - 1 : 0;
}

void AddStrings(CUsbDescriptorBuilder& builder, const AudioFixtureOptions& options)
{
    builder.Manufacturer(1, options.manufacturer).Product(2, options.product).HighSpeed(options.highSpeed);
    for (const auto& [index, text] : options.extraStrings) {
        builder.String(index, text);
    }
}

void AddHid(CUsbDescriptorBuilder& builder)
{
    const UsbBytes* reports[] = {&kLightingReport, &kCommandReport};
    for (UCHAR i = 0; i < 2; ++i) {
        const UCHAR number = static_cast<UCHAR>(kFirstHidInterface + i);
        const UsbBytes& report = *reports[i];
        builder.Interface(number, 0, USB_DEVICE_CLASS_HUMAN_INTERFACE, 0, 0)
            .Descriptor(USB_HID_DESCRIPTOR_TYPE,
                        {0x11, 0x01, 0, 1, USB_HID_REPORT_DESCRIPTOR_TYPE, static_cast<UCHAR>(report.size()),
                         static_cast<UCHAR>(report.size() >> 8)})
            .Endpoint(static_cast<UCHAR>(kHidEndpoint + i), USB_ENDPOINT_TYPE_INTERRUPT, 64, 1)
            .HidReport(number, report);
    }
}

UCHAR InterfaceCount(const AudioFixtureOptions& options)
{
    return static_cast<UCHAR>(1 + !options.renderFormats.empty() + !options.captureFormats.empty());
}

void AddUac1Path(CUsbDescriptorBuilder& builder, const AudioFixtureOptions&, UCHAR inputId, USHORT inputType,
                 UCHAR unitId, UCHAR outputId, USHORT outputType, UCHAR channels)
{
    const ULONG config = ChannelConfig(channels);
    builder.Descriptor(USB_AUDIO_CS_INTERFACE,
                       {USB_AUDIO_AC_INPUT_TERMINAL, inputId, static_cast<UCHAR>(inputType),
                        static_cast<UCHAR>(inputType >> 8), 0, channels, static_cast<UCHAR>(config),
                        static_cast<UCHAR>(config >> 8), 0, 0});
    UsbBytes unit = {USB_AUDIO_AC_FEATURE_UNIT, unitId, inputId, 1, 0x01};  // master: mute
    for (UCHAR c = 0; c < channels; ++c) {
        unit.push_back(0x02);  // each channel: volume
    }
    unit.push_back(0);
    builder.Descriptor(USB_AUDIO_CS_INTERFACE, unit);
    builder.Descriptor(USB_AUDIO_CS_INTERFACE,
                       {USB_AUDIO_AC_OUTPUT_TERMINAL, outputId, static_cast<UCHAR>(outputType),
                        static_cast<UCHAR>(outputType >> 8), 0, unitId, 0});
}

void AddPaths(CUsbDescriptorBuilder& builder, const AudioFixtureOptions& options, AddPathFunction addPath)
{
    if (!options.renderFormats.empty()) {
        addPath(builder, options, kRenderInputTerminal, USB_AUDIO_TERMINAL_USB_STREAMING, kRenderFeatureUnit,
                kRenderOutputTerminal, options.renderTerminalType, options.renderFormats.front().channels);
    }
    if (!options.captureFormats.empty()) {
        addPath(builder, options, kCaptureInputTerminal, options.captureTerminalType, kCaptureFeatureUnit,
                kCaptureOutputTerminal, USB_AUDIO_TERMINAL_USB_STREAMING, options.captureFormats.front().channels);
    }
}

UCHAR DataEndpointAttributes(bool in, bool feedback)
{
    return USB_ENDPOINT_TYPE_ISOCHRONOUS
        | (in || feedback ? USB_ENDPOINT_SYNC_ASYNCHRONOUS : USB_ENDPOINT_SYNC_ADAPTIVE);
}

}  // namespace fixturedetail

using namespace fixturedetail;

UsbDescriptorSet MakeUac1Descriptors(const AudioFixtureOptions& options)
{
    CUsbDescriptorBuilder b;
    b.Device(options.idVendor, options.idProduct, options.highSpeed ? 0x0200 : 0x0110);
    AddStrings(b, options);
    b.Configuration();

    const bool render = !options.renderFormats.empty();
    const bool capture = !options.captureFormats.empty();
    // A high-speed endpoint with bInterval 4 still carries one packet per millisecond.
    const UCHAR dataInterval = options.highSpeed ? 4 : 1;

    b.Interface(kControlInterface, 0, USB_DEVICE_CLASS_AUDIO, USB_AUDIO_SUBCLASS_AUDIOCONTROL, 0);
    UsbBytes header = {USB_AUDIO_AC_HEADER, 0x00, 0x01, 0, 0, static_cast<UCHAR>(InterfaceCount(options) - 1)};
    if (render) {
        header.push_back(kRenderInterface);
    }
    if (capture) {
        header.push_back(kCaptureInterface);
    }
    b.BeginTotal(USB_AUDIO_CS_INTERFACE, header, offsetof(USB_AUDIO_AC_HEADER_DESCRIPTOR, wTotalLength));
    AddPaths(b, options, AddUac1Path);
    b.EndTotal();
    if (options.interruptEndpoint) {
        b.AudioEndpoint(kInterruptEndpoint, USB_ENDPOINT_TYPE_INTERRUPT, sizeof(USB_AUDIO_STATUS_WORD),
                        options.highSpeed ? 8 : 16, 0, 0);
    }

    auto addStreaming = [&](UCHAR number, UCHAR link, const std::vector<AudioStreamFormat>& formats, bool in) {
        b.Interface(number, 0, USB_DEVICE_CLASS_AUDIO, USB_AUDIO_SUBCLASS_AUDIOSTREAMING, 0);
        for (size_t k = 0; k < formats.size(); ++k) {
            const AudioStreamFormat& f = formats[k];
            b.Interface(number, static_cast<UCHAR>(k + 1), USB_DEVICE_CLASS_AUDIO, USB_AUDIO_SUBCLASS_AUDIOSTREAMING,
                        0);
            b.Descriptor(USB_AUDIO_CS_INTERFACE, {USB_AUDIO_AS_GENERAL, link, 1, USB_AUDIO_FORMAT_TAG_PCM, 0});
            UsbBytes type = {USB_AUDIO_AS_FORMAT_TYPE, USB_AUDIO_FORMAT_TYPE_I, f.channels, f.subframeSize};
            type.insert(type.end(), {f.bitResolution, static_cast<UCHAR>(options.rates.size())});
            for (ULONG rate : options.rates) {
                const UsbBytes r = Le24(rate);
                type.insert(type.end(), r.begin(), r.end());
            }
            b.Descriptor(USB_AUDIO_CS_INTERFACE, type);
            const bool feedback = !in && options.feedback;
            const UCHAR attributes = DataEndpointAttributes(in, feedback);
            b.AudioEndpoint(in ? kCaptureEndpoint : kRenderEndpoint, attributes, MaxPacket(options, f, false),
                            dataInterval, 0, feedback ? kFeedbackEndpoint : 0);
            b.Descriptor(USB_AUDIO_CS_ENDPOINT, {USB_AUDIO_EP_GENERAL, 0x01, 0, 0, 0});  // sampling-frequency control
            if (feedback) {
                b.AudioEndpoint(kFeedbackEndpoint, USB_ENDPOINT_TYPE_ISOCHRONOUS | USB_ENDPOINT_USAGE_FEEDBACK, 3,
                                dataInterval, 1, 0);
            }
        }
    };
    return FinishDescriptors(b, options, addStreaming);
}

namespace fixturedetail {

USHORT EntityIndex(UCHAR entity)
{
    return static_cast<USHORT>(entity << 8 | kControlInterface);
}

USHORT ControlValue(UCHAR selector, UCHAR channel)
{
    return static_cast<USHORT>(selector << 8 | channel);
}

void InstallSignals(CSimUsbDevice& device, const AudioFixtureOptions& options, bool version2)
{
    const ULONG rate = options.rates.empty() ? 48000 : options.rates.front();
    if (!options.captureFormats.empty()) {
        const AudioStreamFormat& f = options.captureFormats.front();
        SimSignal signal;
        signal.sampleRate = rate;
        signal.channels = f.channels;
        signal.bytesPerSample = f.subframeSize;
        signal.validBits = f.bitResolution;
        device.SetSignal(kCaptureEndpoint, signal);
    }
    if (options.feedback) {
        device.SetFeedbackValue(kFeedbackEndpoint, FeedbackValueFor(rate, version2 && options.highSpeed));
    }
}

}  // namespace fixturedetail

void InstallUac1Model(CSimUsbDevice& device, const AudioFixtureOptions& options)
{
    auto addUnit = [&](UCHAR unit, UCHAR channels) {
        const USHORT index = EntityIndex(unit);
        device.AddControlValue(kClassInterface, USB_AUDIO_GET_CUR, USB_AUDIO_SET_CUR,
                               ControlValue(USB_AUDIO_FU_MUTE_CONTROL, 0), index, {0});
        // ULONG: a UCHAR counter never passes 255.
        for (ULONG c = 1; c <= channels; ++c) {
            const USHORT value = ControlValue(USB_AUDIO_FU_VOLUME_CONTROL, static_cast<UCHAR>(c));
            device.AddControlValue(kClassInterface, USB_AUDIO_GET_CUR, USB_AUDIO_SET_CUR, value, index,
                                   Le16(static_cast<USHORT>(kVolumeDefault)));
            device.AddControlValue(kClassInterface, USB_AUDIO_GET_MIN, -1, value, index,
                                   Le16(static_cast<USHORT>(kVolumeMinimum)));
            device.AddControlValue(kClassInterface, USB_AUDIO_GET_MAX, -1, value, index,
                                   Le16(static_cast<USHORT>(kVolumeMaximum)));
            device.AddControlValue(kClassInterface, USB_AUDIO_GET_RES, -1, value, index,
                                   Le16(static_cast<USHORT>(kVolumeResolution)));
        }
    };
    const ULONG rate = options.rates.empty() ? 48000 : options.rates.front();
    std::vector<UsbBytes> rates;
    for (ULONG r : options.rates) {
        rates.push_back(Le24(r));
    }
    if (!options.renderFormats.empty()) {
        addUnit(kRenderFeatureUnit, options.renderFormats.front().channels);
        device.AddControlValue(kClassEndpoint, USB_AUDIO_GET_CUR, USB_AUDIO_SET_CUR,
                               USB_AUDIO_EP_SAMPLING_FREQ_CONTROL << 8, kRenderEndpoint, Le24(rate), rates);
    }
    if (!options.captureFormats.empty()) {
        addUnit(kCaptureFeatureUnit, options.captureFormats.front().channels);
        device.AddControlValue(kClassEndpoint, USB_AUDIO_GET_CUR, USB_AUDIO_SET_CUR,
                               USB_AUDIO_EP_SAMPLING_FREQ_CONTROL << 8, kCaptureEndpoint, Le24(rate), rates);
    }
    InstallSignals(device, options, false);
    if (options.effectsChip && !options.renderFormats.empty())
        InstallEffectsUnit(device, kRenderFeatureUnit);
}

std::unique_ptr<CSimUsbDevice> CreateUac1Device(const AudioFixtureOptions& options)
{
    auto device = std::make_unique<CSimUsbDevice>(MakeUac1Descriptors(options));
    InstallUac1Model(*device, options);
    return device;
}

AudioFixtureOptions VelmaroProHeadsetOptions()
{
    AudioFixtureOptions options;
    options.idVendor = 0x7A7A;
    options.idProduct = 0x4210;
    options.manufacturer = u"Velmaro";
    options.product = u"VELMARO PRO Headset";
    options.renderFormats = {AudioStreamFormat{2, 2, 16}};
    options.captureFormats = {AudioStreamFormat{1, 2, 16}};
    options.rates = {48000};
    options.renderTerminalType = USB_AUDIO_TERMINAL_HEADPHONES;
    options.captureTerminalType = USB_AUDIO_TERMINAL_MICROPHONE;
    options.hid = true;
    // The audio chip's identification string, read by the driver when it picks its streaming HAL.
    options.extraStrings[0x32] = u"K4210 USB Audio";
    return options;
}

std::unique_ptr<CSimUsbDevice> CreateVelmaroProHeadset()
{
    return CreateUac1Device(VelmaroProHeadsetOptions());
}

}  // namespace host
