// The Audio Class 1.0 streaming-interface parser: one stream engine per AudioStreaming interface, its format
// records (one per rate and alternate setting) and the controls on its signal path.
#pragma once

#include "driver/core/AudioHal.h"
#include "driver/core/CyclicStreamEngine.h"

// Entity kinds of the AudioControl parser that the streaming parser asks about.
inline constexpr ULONG Uac1EntityInputTerminal = 2;
inline constexpr ULONG Uac1EntityOutputTerminal = 3;
inline constexpr ULONG kUac1RateTableSize = 9;
extern const ULONG kUac1ContinuousRates[kUac1RateTableSize];

// What the parser needs of the HAL beyond its lists: the AudioControl entities, the engine classes and the
// soft controls of the generic-control layer.
class IUac1StreamingSite
{
public:
    // The entity with that terminal id: its kind and the id of its output control.
    virtual NTSTATUS FindTerminal(UCHAR terminalId, PULONG entityKind, PULONG controlId) = 0;
    // A new engine (one reference) for the interface; render engines for input terminals.
    virtual NTSTATUS CreateEngine(bool capture, UCHAR interfaceNumber, ULONG controlId,
                                  CCyclicStreamEngine** engine) = 0;
    // Soft mute and selector controls for a path without them, at the end of an interface.
    virtual NTSTATUS AddSoftControls(CCyclicStreamEngine* engine, ULONG pathControls) = 0;
    // After every interface: terminal type controls tell the channel controls upstream their output type.
    virtual NTSTATUS LinkTerminalTypes() = 0;

protected:
    ~IUac1StreamingSite() = default;
};

namespace uac1 {

// The format record of one FORMAT_TYPE descriptor at one rate; false for a format that cannot be streamed or
// whose bytes per second do not fit 32 bits.
bool MakeFormatRecord(UCHAR channels, UCHAR subframeSize, UCHAR bitResolution, ULONG rate, bool capture,
                      WAVEFORMATEXTENSIBLE* format);
// Whether the largest packet of the format, ceil(rate / packets per second) frames of channels x subframeSize
// bytes, fits wMaxPacketSize (bits 0-10, times 1 + bits 11-12).
bool LargestPacketFits(UCHAR channels, UCHAR subframeSize, ULONG rate, ULONG packetsPerMs, USHORT maxPacketSize);
// The rates of a FORMAT_TYPE descriptor (bLength bytes at descriptor), at most capacity of them.
NTSTATUS ReadRates(const UCHAR* descriptor, ULONG* rates, ULONG capacity, ULONG* count);

}  // namespace uac1

// Walks the AudioStreaming interfaces from first to the end of the configuration; the engines go to the HAL.
NTSTATUS ParseUac1StreamingInterfaces(CAudioHal* hal, IUac1StreamingSite* site,
                                      PUSB_CONFIGURATION_DESCRIPTOR configuration, PUSB_INTERFACE_DESCRIPTOR first,
                                      ULONG remaining);
