// CUac1DspHal: the streaming HAL of the chip with the effects engine. It is the Audio Class 1.0 HAL with the
// effects parser (the effect controls), fixed device information instead of the chip's identification, stereo
// render endpoints offered as 8-channel streams through CDspRenderEngine, and no streaming face for the device
// object (so endpoints are not re-installed on this device).
#pragma once

#include "driver/uac1/Uac1Hal.h"
#include "driver/uac1/Uac1Parser.h"

inline constexpr ULONG kUac1DspHalTag = '0124';  // "4210"

// The effects parser's classes: subtype 6 makes the effects feature unit; no corrections, no required terminals.
extern const Uac1Family kUac1DspFamily;

class CUac1DspHal : public CUac1Hal
{
public:
    using CUac1Hal::CUac1Hal;

    NTSTATUS NonDelegatingQueryInterface(REFIID iid, PVOID* object) override;

    NTSTATUS ParseControlDescriptors(PUCHAR descriptor, ULONG length) override;
    NTSTATUS BuildDevice() override;
    NTSTATUS CreateEngine(bool capture, UCHAR interfaceNumber, ULONG controlId, CCyclicStreamEngine** engine) override;
    NTSTATUS AddFormats(CCyclicStreamEngine* engine, const UCHAR* descriptor, const UacStreamGeneral& general,
                        UCHAR setting, const USB_ENDPOINT_DESCRIPTOR* endpoint) override;
};

NTSTATUS CreateUac1DspHal(PUNKNOWN* hal, PUNKNOWN outer, USHORT vendorId, USHORT productId);
