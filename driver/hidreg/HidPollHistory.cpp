// The status history of the polled HID-register device.
#include "driver/hidreg/HidPollHistory.h"

namespace {

constexpr UCHAR kStatusBit = 0x10;

UCHAR Sample(UCHAR reportByte)
{
    return (reportByte & kStatusBit) ? 0 : 1;
}

}  // namespace

HidPollHistory StartHidPollHistory(UCHAR firstReportByte)
{
    HidPollHistory history = {};
    history.samples[0] = Sample(firstReportByte);
    history.next = 1;
    return history;
}

HidPollAction StepHidPollHistory(HidPollHistory& history, UCHAR reportByte)
{
    history.samples[history.next] = Sample(reportByte);
    history.next = (history.next + 1) % kHidPollSamples;
    ULONG clear = 0;
    for (UCHAR sample : history.samples) {
        clear += sample;
    }
    if (clear == 0 && history.state != 0) {
        history.state = 0;
        return {true, 1, AttenuationPass};
    }
    if (clear == kHidPollSamples && history.state != 2) {
        history.state = 2;
        return {true, 0, AttenuationSilence};
    }
    if (clear != 0 && clear != kHidPollSamples && history.state == 0) {
        history.state = 1;
        return {true, 0, AttenuationQuarter};
    }
    return {false, 0, AttenuationPass};
}
