// The Audio Class 2.0 device of the simulated bus: clock entities, 2-bit feature-unit controls with the unit
// memory, connector-control terminals, the interrupt and bulk endpoints of the control interface, and the
// streaming interfaces with their valid-settings bitmaps.
#include "driver/host/usb/AudioFixturesShared.h"
#include "driver/host/usb/UsbAudio.h"

#include <algorithm>

namespace host {

using namespace fixture;
using namespace fixturedetail;

namespace {

constexpr UCHAR kBassSelector = 3;
constexpr UCHAR kVendorVolumeSelector = 0x82;
constexpr UCHAR kVendorSwitchSelector = 0x90;
constexpr USHORT kMemoryLengthValue = 0x0010;  // offset 16 of the memory block: its length
constexpr USHORT kMemoryBytes = 30;
constexpr ULONG kMemoryMasterEntry = 18;  // the master channel's 32-bit control entry
constexpr USHORT kConnectorValue = 0x0200;
constexpr USHORT kJacksValue = 0x02FF;
constexpr USHORT kOutputTypeValue = 0x0800;
constexpr UCHAR kConnectorControlBits = 0x04;  // bmControls bits 2-3: connector, read-only
// Bass range of every channel: -24 to +24 dB in 1 dB steps (1-byte values).
constexpr UCHAR kBassMinimum = 0xE8;
constexpr UCHAR kBassMaximum = 0x18;
constexpr UCHAR kBassResolution = 0x01;

void Append(UsbBytes& to, const UsbBytes& bytes)
{
    to.insert(to.end(), bytes.begin(), bytes.end());
}

// The clock entity the terminals name: the selector, else the multiplier, else the source.
UCHAR TerminalClock(const AudioFixtureOptions& options)
{
    return options.clockSelector ? kClockSelector : options.clockMultiplier ? kClockMultiplier : kClockSource;
}

// The control entry of a 2-bit control (readable, and host programmable when programmable is set).
ULONG ControlEntry(UCHAR selector, bool programmable)
{
    return (programmable ? 3u : 1u) << (2 * ((selector & 0x7F) - 1));
}

void AddUac2Path(CUsbDescriptorBuilder& builder, const AudioFixtureOptions& options, UCHAR inputId, USHORT inputType,
                 UCHAR unitId, UCHAR outputId, USHORT outputType, UCHAR channels)
{
    const UCHAR clock = TerminalClock(options);
    builder.Descriptor(USB_AUDIO_CS_INTERFACE, [&] {
        // bTerminalID, wTerminalType, bAssocTerminal, bCSourceID, bNrChannels
        UsbBytes it = {USB_AUDIO_AC_INPUT_TERMINAL, inputId, static_cast<UCHAR>(inputType)};
        it.insert(it.end(), {static_cast<UCHAR>(inputType >> 8), 0, clock, channels});
        Append(it, Le32(ChannelConfig(channels)));
        it.insert(it.end(), {0, 0, 0, 0});  // iChannelNames, bmControls, iTerminal
        return it;
    }());
    UsbBytes unit = {USB_AUDIO_AC_FEATURE_UNIT, unitId, inputId};
    Append(unit, Le32(ControlEntry(USB_AUDIO_FU_MUTE_CONTROL, !options.readOnlyMute)));
    ULONG channel = ControlEntry(USB_AUDIO_FU_VOLUME_CONTROL, true);
    if (options.bass)
        channel |= ControlEntry(kBassSelector, true);
    for (UCHAR c = 0; c < channels; ++c) {
        Append(unit, Le32(channel));
    }
    unit.push_back(0);
    builder.Descriptor(USB_AUDIO_CS_INTERFACE, unit);
    const bool connector = outputId == kRenderOutputTerminal && !options.renderOutputTypes.empty();
    builder.Descriptor(USB_AUDIO_CS_INTERFACE,
                       {USB_AUDIO_AC_OUTPUT_TERMINAL, outputId, static_cast<UCHAR>(outputType),
                        static_cast<UCHAR>(outputType >> 8), 0, unitId, clock,
                        static_cast<UCHAR>(connector ? kConnectorControlBits : 0), 0, 0});
}

}  // namespace

UsbDescriptorSet MakeUac2Descriptors(const AudioFixtureOptions& options)
{
    CUsbDescriptorBuilder b;
    b.Device(options.idVendor, options.idProduct, 0x0200);
    AddStrings(b, options);
    b.Configuration();

    b.InterfaceAssociation(kControlInterface, InterfaceCount(options), USB_DEVICE_CLASS_AUDIO, 0,
                           USB_AUDIO_PROTOCOL_VERSION_2);
    b.Interface(kControlInterface, 0, USB_DEVICE_CLASS_AUDIO, USB_AUDIO_SUBCLASS_AUDIOCONTROL,
                USB_AUDIO_PROTOCOL_VERSION_2);
    // bCategory 0x04: headset.
    b.BeginTotal(USB_AUDIO_CS_INTERFACE, {USB_AUDIO_AC_HEADER, 0x00, 0x02, 0x04, 0, 0, 0},
                 offsetof(USB_AUDIO2_AC_HEADER_DESCRIPTOR, wTotalLength));
    // Internal programmable clock; frequency read-write, validity read-only.
    b.Descriptor(USB_AUDIO_CS_INTERFACE, {USB_AUDIO2_AC_CLOCK_SOURCE, kClockSource, 0x03, 0x07, 0, 0});
    if (options.clockMultiplier) {
        b.Descriptor(USB_AUDIO_CS_INTERFACE, {USB_AUDIO2_AC_CLOCK_MULTIPLIER, kClockMultiplier, kClockSource, 0, 0});
    }
    if (options.clockSelector) {
        const UCHAR input = options.clockMultiplier ? kClockMultiplier : kClockSource;
        b.Descriptor(USB_AUDIO_CS_INTERFACE, {USB_AUDIO2_AC_CLOCK_SELECTOR, kClockSelector, 1, input, 0, 0});
    }
    AddPaths(b, options, AddUac2Path);
    b.EndTotal();
    if (options.interruptEndpoint) {
        b.Endpoint(kInterruptEndpoint, USB_ENDPOINT_TYPE_INTERRUPT, sizeof(USB_AUDIO2_INTERRUPT_DATA),
                   options.highSpeed ? 4 : 1);
    }
    if (options.bulkEndpoint) {
        b.Endpoint(kBulkEndpoint, USB_ENDPOINT_TYPE_BULK, options.highSpeed ? 512 : 64, 0);
    }

    auto addStreaming = [&](UCHAR number, UCHAR link, const std::vector<AudioStreamFormat>& formats, bool in) {
        b.Interface(number, 0, USB_DEVICE_CLASS_AUDIO, USB_AUDIO_SUBCLASS_AUDIOSTREAMING, USB_AUDIO_PROTOCOL_VERSION_2);
        for (size_t k = 0; k < formats.size(); ++k) {
            const AudioStreamFormat& f = formats[k];
            b.Interface(number, static_cast<UCHAR>(k + 1), USB_DEVICE_CLASS_AUDIO, USB_AUDIO_SUBCLASS_AUDIOSTREAMING,
                        USB_AUDIO_PROTOCOL_VERSION_2);
            UsbBytes general = {USB_AUDIO_AS_GENERAL, link, 0, f.formatType};
            Append(general, Le32(f.formats));
            general.push_back(f.channels);
            Append(general, Le32(ChannelConfig(f.channels)));
            general.push_back(0);
            b.Descriptor(USB_AUDIO_CS_INTERFACE, general);
            b.Descriptor(USB_AUDIO_CS_INTERFACE,
                         {USB_AUDIO_AS_FORMAT_TYPE, f.formatType, f.subframeSize, f.bitResolution});
            const bool feedback = !in && options.feedback;
            const UCHAR attributes = DataEndpointAttributes(in, feedback);
            b.Endpoint(in ? kCaptureEndpoint : kRenderEndpoint, attributes, MaxPacket(options, f, true), 1);
            b.Descriptor(USB_AUDIO_CS_ENDPOINT, {USB_AUDIO_EP_GENERAL, 0, 0, 0, 0, 0});
            if (feedback) {
                // One feedback value per millisecond at either speed.
                b.Endpoint(kFeedbackEndpoint, USB_ENDPOINT_TYPE_ISOCHRONOUS | USB_ENDPOINT_USAGE_FEEDBACK,
                           options.highSpeed ? 4 : 3, options.highSpeed ? 4 : 1);
            }
        }
    };
    return FinishDescriptors(b, options, addStreaming);
}

namespace {

// A RANGE reply of one subrange of width-byte values.
UsbBytes OneRange(ULONG width, LONG minimum, LONG maximum, LONG resolution)
{
    UsbBytes range = Le16(1);
    for (LONG v : {minimum, maximum, resolution}) {
        const UsbBytes value = width == 1 ? UsbBytes{static_cast<UCHAR>(v)} : Le16(static_cast<USHORT>(v));
        Append(range, value);
    }
    return range;
}

void InstallUnit(CSimUsbDevice& device, const AudioFixtureOptions& options, UCHAR unit, UCHAR channels)
{
    const USHORT index = EntityIndex(unit);
    device.AddControlValue(kClassInterface, USB_AUDIO2_CUR, options.readOnlyMute ? -1 : USB_AUDIO2_CUR,
                           ControlValue(USB_AUDIO_FU_MUTE_CONTROL, 0), index, {0});
    // ULONG: a UCHAR counter never passes 255.
    for (ULONG c = 1; c <= channels; ++c) {
        const USHORT value = ControlValue(USB_AUDIO_FU_VOLUME_CONTROL, static_cast<UCHAR>(c));
        device.AddControlValue(kClassInterface, USB_AUDIO2_CUR, USB_AUDIO2_CUR, value, index,
                               Le16(static_cast<USHORT>(kVolumeDefault)));
        device.AddControlValue(kClassInterface, USB_AUDIO2_RANGE, -1, value, index,
                               OneRange(2, kVolumeMinimum, kVolumeMaximum, kVolumeResolution));
        if (options.bass) {
            const USHORT bass = ControlValue(kBassSelector, static_cast<UCHAR>(c));
            device.AddControlValue(kClassInterface, USB_AUDIO2_CUR, USB_AUDIO2_CUR, bass, index, {0});
            device.AddControlValue(kClassInterface, USB_AUDIO2_RANGE, -1, bass, index,
                                   OneRange(1, static_cast<signed char>(kBassMinimum), kBassMaximum, kBassResolution));
        }
    }
    if (options.vendorControls) {
        // The memory block's master entry announces the vendor volume and switch.
        UsbBytes block(kMemoryBytes, 0);
        block[kMemoryLengthValue] = static_cast<UCHAR>(kMemoryBytes);
        const UsbBytes entry =
            Le32(ControlEntry(kVendorVolumeSelector, true) | ControlEntry(kVendorSwitchSelector, true));
        std::copy(entry.begin(), entry.end(), block.begin() + kMemoryMasterEntry);
        device.AddControlValue(kClassInterface, USB_AUDIO2_MEM, -1, kMemoryLengthValue, index, Le16(kMemoryBytes));
        device.AddControlValue(kClassInterface, USB_AUDIO2_MEM, -1, 0x0000, index, block);
        const USHORT volume = ControlValue(kVendorVolumeSelector, 0);
        device.AddControlValue(kClassInterface, USB_AUDIO2_CUR, USB_AUDIO2_CUR, volume, index,
                               Le16(static_cast<USHORT>(kVolumeDefault)));
        device.AddControlValue(kClassInterface, USB_AUDIO2_RANGE, -1, volume, index,
                               OneRange(2, kVolumeMinimum, kVolumeMaximum, kVolumeResolution));
        device.AddControlValue(kClassInterface, USB_AUDIO2_CUR, USB_AUDIO2_CUR, ControlValue(kVendorSwitchSelector, 0),
                               index, {0});
    }
}

// The render output terminal's output types: the list, the current type (a SET selects one of the list), the
// jacks of the current type and the connector mask.
void InstallConnectors(CSimUsbDevice& device, const AudioFixtureOptions& options)
{
    const std::vector<Uac2OutputType>& types = options.renderOutputTypes;
    const USHORT index = EntityIndex(kRenderOutputTerminal);
    UsbBytes list = Le16(static_cast<ULONG>(types.size()));
    std::vector<UsbBytes> accepted;
    for (const Uac2OutputType& type : types) {
        for (ULONG v : {ULONG{type.terminalType}, ULONG{type.terminalType}, ULONG{0}}) {
            Append(list, Le16(v));
        }
        accepted.push_back(Le16(type.terminalType));
    }
    device.AddControlValue(kClassInterface, USB_AUDIO2_RANGE, -1, kOutputTypeValue, index, list);
    device.AddControlValue(kClassInterface, USB_AUDIO2_CUR, USB_AUDIO2_CUR, kOutputTypeValue, index,
                           Le16(types.front().terminalType), accepted);
    UsbBytes mask = {2};
    Append(mask, Le32(options.connectorMask));
    mask.push_back(0);
    device.AddControlValue(kClassInterface, USB_AUDIO2_CUR, -1, kConnectorValue, index, mask);
    // The jacks follow the current type, which the handler notes from every accepted SET.
    auto current = std::make_shared<USHORT>(types.front().terminalType);
    device.AddControlHandler([types, index, current](const USB_DEFAULT_PIPE_SETUP_PACKET& setup,
                                                     const UsbBytes& outData) -> std::optional<ControlReply> {
        if ((setup.bmRequestType & 0x7F) != kClassInterface || setup.wIndex != index
            || setup.bRequest != USB_AUDIO2_CUR)
            return std::nullopt;
        const bool in = (setup.bmRequestType & 0x80) != 0;
        if (!in && setup.wValue == kOutputTypeValue && outData.size() == 2) {
            const USHORT selected = static_cast<USHORT>(outData[0] | outData[1] << 8);
            if (std::any_of(types.begin(), types.end(),
                            [&](const Uac2OutputType& t) { return t.terminalType == selected; }))
                *current = selected;
            return std::nullopt;
        }
        if (!in || setup.wValue != kJacksValue)
            return std::nullopt;
        UsbBytes jacks = {0};
        for (const Uac2OutputType& type : types) {
            if (type.terminalType != *current)
                continue;
            jacks[0] = static_cast<UCHAR>(type.jacks.size());
            for (const auto& [mapping, configuration] : type.jacks) {
                Append(jacks, Le32(mapping));
                Append(jacks, Le32(configuration));
            }
        }
        return ControlReply::Value(jacks);
    });
}

}  // namespace

void InstallUac2Model(CSimUsbDevice& device, const AudioFixtureOptions& options)
{
    if (!options.renderFormats.empty()) {
        InstallUnit(device, options, kRenderFeatureUnit, options.renderFormats.front().channels);
    }
    if (!options.captureFormats.empty()) {
        InstallUnit(device, options, kCaptureFeatureUnit, options.captureFormats.front().channels);
    }
    if (!options.renderOutputTypes.empty()) {
        InstallConnectors(device, options);
    }
    // Valid alternate settings of each streaming interface: bControlSize 1, then a bit per setting (0 included).
    auto addValidSettings = [&](UCHAR number, size_t formats, UCHAR bitmap) {
        const UCHAR all = static_cast<UCHAR>((1u << std::min<size_t>(formats + 1, 8)) - 1);
        device.AddControlValue(kClassInterface, USB_AUDIO2_CUR, -1, USB_AUDIO2_AS_VAL_ALT_SETTINGS_CONTROL << 8, number,
                               {1, bitmap ? bitmap : all});
    };
    if (!options.renderFormats.empty()) {
        addValidSettings(kRenderInterface, options.renderFormats.size(), options.renderValidSettings);
    }
    if (!options.captureFormats.empty()) {
        addValidSettings(kCaptureInterface, options.captureFormats.size(), options.captureValidSettings);
    }
    const USHORT clock = EntityIndex(kClockSource);
    const ULONG rate = options.rates.empty() ? 48000 : options.rates.front();
    std::vector<UsbBytes> accepted;
    for (ULONG r : options.rates) {
        accepted.push_back(Le32(r));
    }
    device.AddControlValue(kClassInterface, USB_AUDIO2_CUR, USB_AUDIO2_CUR, USB_AUDIO2_CS_SAM_FREQ_CONTROL << 8, clock,
                           Le32(rate), accepted);
    // Each rate a subrange of its own: minimum = maximum = the rate, resolution 0; then the continuous one.
    std::vector<std::vector<ULONG>> subranges;
    for (ULONG r : options.rates) {
        subranges.push_back({r, r, 0});
    }
    if (options.continuousRateLow) {
        subranges.push_back({options.continuousRateLow, options.continuousRateHigh, 1});
    }
    UsbBytes rates = Le16(static_cast<ULONG>(subranges.size()));
    for (const std::vector<ULONG>& subrange : subranges) {
        for (ULONG v : subrange) {
            Append(rates, Le32(v));
        }
    }
    device.AddControlValue(kClassInterface, USB_AUDIO2_RANGE, -1, USB_AUDIO2_CS_SAM_FREQ_CONTROL << 8, clock, rates);
    device.AddControlValue(kClassInterface, USB_AUDIO2_CUR, -1, USB_AUDIO2_CS_CLOCK_VALID_CONTROL << 8, clock, {1});
    InstallSignals(device, options, true);
}

std::unique_ptr<CSimUsbDevice> CreateUac2Device(const AudioFixtureOptions& options)
{
    auto device = std::make_unique<CSimUsbDevice>(MakeUac2Descriptors(options));
    InstallUac2Model(*device, options);
    return device;
}

}  // namespace host
