// What the Audio Class 1.0 and 2.0 fixtures share: packet sizes, strings, the paths of the control interface,
// the streaming interfaces and the HID interfaces, and the signals of the IN endpoints.
#pragma once

#include "driver/host/usb/AudioFixtures.h"

namespace host::fixturedetail {

constexpr UCHAR kClassInterface = BMREQUEST_CLASS << 5 | BMREQUEST_TO_INTERFACE;
constexpr UCHAR kClassEndpoint = BMREQUEST_CLASS << 5 | BMREQUEST_TO_ENDPOINT;

// Room for one frame more than the nominal packet, as the rate may run fast.
USHORT MaxPacket(const AudioFixtureOptions& options, const AudioStreamFormat& format, bool version2);
ULONG ChannelConfig(UCHAR channels);
void AddStrings(CUsbDescriptorBuilder& builder, const AudioFixtureOptions& options);
void AddHid(CUsbDescriptorBuilder& builder);
UCHAR InterfaceCount(const AudioFixtureOptions& options);

typedef void (*AddPathFunction)(CUsbDescriptorBuilder& builder, const AudioFixtureOptions& options, UCHAR inputId,
                                USHORT inputType, UCHAR unitId, UCHAR outputId, USHORT outputType, UCHAR channels);
// The render and capture paths the options ask for, each in the layout addPath writes.
void AddPaths(CUsbDescriptorBuilder& builder, const AudioFixtureOptions& options, AddPathFunction addPath);

// An isochronous data endpoint: capture, and render with a feedback endpoint, asynchronous; render without one
// adaptive.
UCHAR DataEndpointAttributes(bool in, bool feedback);

// The streaming interfaces the options ask for, render then capture, each written by addStreaming(number, link,
// formats, in); then the HID interface when asked for; the finished set.
template <class AddStreaming>
UsbDescriptorSet FinishDescriptors(CUsbDescriptorBuilder& b, const AudioFixtureOptions& options,
                                   AddStreaming addStreaming)
{
    if (!options.renderFormats.empty()) {
        addStreaming(fixture::kRenderInterface, fixture::kRenderInputTerminal, options.renderFormats, false);
    }
    if (!options.captureFormats.empty()) {
        addStreaming(fixture::kCaptureInterface, fixture::kCaptureOutputTerminal, options.captureFormats, true);
    }
    if (options.hid) {
        AddHid(b);
    }
    return b.Build();
}

USHORT EntityIndex(UCHAR entity);
USHORT ControlValue(UCHAR selector, UCHAR channel);
// The capture signal and the feedback value.
void InstallSignals(CSimUsbDevice& device, const AudioFixtureOptions& options, bool version2);

}  // namespace host::fixturedetail
