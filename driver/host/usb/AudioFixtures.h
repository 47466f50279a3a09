// Audio Class 1.0 and 2.0 devices for the simulated bus, and the VELMARO PRO-like headset.
//
// Layout of every fixture (ids and addresses below):
//   interface 0  AudioControl: render path IT 1 (USB streaming) -> FU 2 -> OT 3 (headphones),
//                capture path IT 4 (microphone) -> FU 5 -> OT 6 (USB streaming), clock source 9 (2.0 only),
//                interrupt IN endpoint 0x83 (1.0: 2-byte status words, 2.0: 6-byte interrupt messages)
//   interface 1  AudioStreaming render: alternate 0 empty, 1.. one per format, isochronous OUT 0x01
//                (+ feedback IN 0x81 when the data endpoint is asynchronous)
//   interface 2  AudioStreaming capture: alternate 0 empty, 1.. one per format, isochronous IN 0x82
//   interfaces 3, 4  HID (optional): vendor pages 0xFF00 and 0xFF01, interrupt IN 0x84 and 0x85
// Feature units carry mute on the master channel and volume on every logical channel.
#pragma once

#include "driver/host/usb/SimUsbDevice.h"

namespace host {

namespace fixture {
constexpr UCHAR kControlInterface = 0;
constexpr UCHAR kRenderInterface = 1;
constexpr UCHAR kCaptureInterface = 2;
constexpr UCHAR kFirstHidInterface = 3;
constexpr UCHAR kRenderInputTerminal = 1;
constexpr UCHAR kRenderFeatureUnit = 2;
constexpr UCHAR kRenderOutputTerminal = 3;
constexpr UCHAR kCaptureInputTerminal = 4;
constexpr UCHAR kCaptureFeatureUnit = 5;
constexpr UCHAR kCaptureOutputTerminal = 6;
constexpr UCHAR kClockSource = 9;
constexpr UCHAR kClockSelector = 10;
constexpr UCHAR kClockMultiplier = 11;
constexpr UCHAR kRenderEndpoint = 0x01;
constexpr UCHAR kFeedbackEndpoint = 0x81;
constexpr UCHAR kCaptureEndpoint = 0x82;
constexpr UCHAR kInterruptEndpoint = 0x83;
constexpr UCHAR kHidEndpoint = 0x84;
constexpr UCHAR kBulkEndpoint = 0x86;
// Volume range of every feature unit, in 1/256 dB.
constexpr SHORT kVolumeMinimum = -60 * 256;
constexpr SHORT kVolumeMaximum = 0;
constexpr SHORT kVolumeResolution = 256;
constexpr SHORT kVolumeDefault = -10 * 256;
}  // namespace fixture

struct AudioStreamFormat
{
    UCHAR channels = 2;
    UCHAR subframeSize = 2;  // bytes per sample
    UCHAR bitResolution = 16;
    // 2.0: bFormatType and bmFormats of the alternate setting (bit 31 or 15 of a type I: DSD).
    UCHAR formatType = 1;
    ULONG formats = 1;
};

// 2.0: one output type of a connector-control output terminal and the jacks the device lists while it is current:
// bmChannelMapping and the jack configuration word of each.
struct Uac2OutputType
{
    USHORT terminalType = 0x0302;
    std::vector<std::pair<ULONG, ULONG>> jacks;
};

struct AudioFixtureOptions
{
    USHORT idVendor = 0x7A7A;
    USHORT idProduct = 0x0001;
    std::u16string manufacturer = u"Simulated Audio";
    std::u16string product = u"Simulated USB Audio";
    bool highSpeed = false;
    // Empty: no streaming interface for that direction. One alternate setting per format.
    std::vector<AudioStreamFormat> renderFormats = {AudioStreamFormat{2, 2, 16}};
    std::vector<AudioStreamFormat> captureFormats = {AudioStreamFormat{1, 2, 16}};
    std::vector<ULONG> rates = {48000};
    USHORT renderTerminalType = 0x0302;   // headphones
    USHORT captureTerminalType = 0x0201;  // microphone
    // The render data endpoint is asynchronous with an explicit feedback endpoint (else adaptive, no feedback).
    bool feedback = false;
    bool interruptEndpoint = true;
    bool hid = false;
    // More strings by index (a chip identification string, for example).
    std::map<UCHAR, std::u16string> extraStrings;
    // The chip with the effects engine (EffectsFixtures.h): its unit memory and the effect selectors.
    bool effectsChip = false;

    // ---- Audio Class 2.0 only ----
    // A continuous subrange [low, high] in 1 Hz steps after the clock source's discrete rates; 0: none.
    ULONG continuousRateLow = 0;
    ULONG continuousRateHigh = 0;
    // A clock selector (kClockSelector) and a clock multiplier (kClockMultiplier) between the clock source and the
    // terminals: source -> multiplier -> selector -> terminals, as far as present.
    bool clockSelector = false;
    bool clockMultiplier = false;
    // Feature units: bass (1-byte, every channel), a mute the host cannot change, and the vendor 0x82 volume and
    // 0x90 switch on the master channel, announced through the unit's memory block.
    bool bass = false;
    bool readOnlyMute = false;
    bool vendorControls = false;
    // Connector controls on the render output terminal: its output types (the first one current, a SET selects)
    // and their jacks; the connector mask tells which channel mappings have something plugged in.
    std::vector<Uac2OutputType> renderOutputTypes;
    ULONG connectorMask = 0xFFFFFFFF;
    // A bulk IN endpoint (kBulkEndpoint) on the control interface.
    bool bulkEndpoint = false;
    // Valid-alternate-settings bitmaps (bit n: setting n); 0: every setting of the interface.
    UCHAR renderValidSettings = 0;
    UCHAR captureValidSettings = 0;
};

// The descriptors alone.
UsbDescriptorSet MakeUac1Descriptors(const AudioFixtureOptions& options);
UsbDescriptorSet MakeUac2Descriptors(const AudioFixtureOptions& options);

// The device's control model: mute, volume and its range per feature-unit channel, the sampling frequency of each
// data endpoint (1.0) or of the clock source (2.0), the capture signal (a 1 kHz sine) and the feedback value.
void InstallUac1Model(CSimUsbDevice& device, const AudioFixtureOptions& options);
void InstallUac2Model(CSimUsbDevice& device, const AudioFixtureOptions& options);

std::unique_ptr<CSimUsbDevice> CreateUac1Device(const AudioFixtureOptions& options);
std::unique_ptr<CSimUsbDevice> CreateUac2Device(const AudioFixtureOptions& options);

// A full-speed Audio Class 1.0 gaming headset: stereo 48 kHz 16-bit render to headphones, mono 48 kHz 16-bit
// capture from a microphone, mute and volume on both paths, a status interrupt endpoint and two HID interfaces.
AudioFixtureOptions VelmaroProHeadsetOptions();
std::unique_ptr<CSimUsbDevice> CreateVelmaroProHeadset();

}  // namespace host
