// The Audio Class 1.0 streaming-interface parser: one stream engine per AudioStreaming interface, its format
// records (one per rate and alternate setting) and the controls on its signal path.
#pragma once

#include "driver/audioclass/UacStreamingSite.h"
#include "driver/core/AudioHal.h"
#include "driver/core/CyclicStreamEngine.h"

// Entity kinds of the AudioControl parser that the streaming parser asks about.
inline constexpr ULONG Uac1EntityInputTerminal = 2;
inline constexpr ULONG Uac1EntityOutputTerminal = 3;
inline constexpr ULONG kUac1RateTableSize = 9;
extern const ULONG kUac1ContinuousRates[kUac1RateTableSize];

namespace uac1 {

// KSDATAFORMAT_SUBTYPE_PCM and the IEC 61937 Dolby Digital and WMA Pro subtypes.
extern const GUID kSubtypePcm;
extern const GUID kSubtypeDolbyDigital;
extern const GUID kSubtypeWmaPro;

// The format record of one FORMAT_TYPE descriptor at one rate; false for a format that cannot be streamed or
// whose bytes per second do not fit 32 bits.
bool MakeFormatRecord(UCHAR channels, UCHAR subframeSize, UCHAR bitResolution, ULONG rate, bool capture,
                      WAVEFORMATEXTENSIBLE* format);
// Whether the largest packet of the format, ceil(rate / packets per second) frames of channels x subframeSize
// bytes, fits wMaxPacketSize (bits 0-10, times 1 + bits 11-12).
bool LargestPacketFits(UCHAR channels, UCHAR subframeSize, ULONG rate, ULONG packetsPerMs, USHORT maxPacketSize);
// The rates of a FORMAT_TYPE descriptor (bLength bytes at descriptor), at most capacity of them.
NTSTATUS ReadRates(const UCHAR* descriptor, ULONG* rates, ULONG capacity, ULONG* count);

// The Audio Class 1.0 format reader of the streaming site: class descriptor minimum lengths (AS_GENERAL 7 bytes,
// FORMAT_TYPE 8 plus its rates), the AS_GENERAL fields, and the records of a type I or III FORMAT_TYPE.
ULONG ClassMinimum(const USB_COMMON_DESCRIPTOR* descriptor);
void ReadGeneral(const UCHAR* descriptor, UacStreamGeneral* general);
// rewrite, when given, changes each record after the packet-size check (which uses the descriptor's own frame).
typedef void (*FormatRewrite)(WAVEFORMATEXTENSIBLE* format);
NTSTATUS AddFormats(CCyclicStreamEngine* engine, const UCHAR* descriptor, const UacStreamGeneral& general,
                    UCHAR setting, const USB_ENDPOINT_DESCRIPTOR* endpoint, FormatRewrite rewrite = nullptr);

}  // namespace uac1

// Walks the AudioStreaming interfaces from first to the end of the configuration; the engines go to the HAL. The
// site's version reads the class descriptors.
NTSTATUS ParseUac1StreamingInterfaces(CAudioHal* hal, IUac1StreamingSite* site,
                                      PUSB_CONFIGURATION_DESCRIPTOR configuration, PUSB_INTERFACE_DESCRIPTOR first,
                                      ULONG remaining);
