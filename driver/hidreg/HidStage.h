// CHidStage: the base of the HID-register HAL's own stream stages, an object that offers only IDspProcessor;
// the format code (the tag, or for 0xFFFE the first 16 bits of the sub-format) picks planar float (1) or not.
#pragma once

#include "driver/core/EngineInterfaces.h"
#include "driver/host/Unknown.h"

inline constexpr ULONG kHidRegTag = '2648';  // "8462"

class CHidStage : public CUnknown, public IDspProcessor
{
public:
    explicit CHidStage(PUNKNOWN outer) : CUnknown(outer) {}
    DECLARE_STD_UNKNOWN()

    NTSTATUS Reserved1() override { return STATUS_NOT_IMPLEMENTED; }
    NTSTATUS Reserved2() override { return STATUS_NOT_IMPLEMENTED; }
    NTSTATUS SetFormat(PWAVEFORMATEXTENSIBLE) override { return STATUS_SUCCESS; }
    NTSTATUS Reset() override { return STATUS_SUCCESS; }
    NTSTATUS Stop() override { return STATUS_SUCCESS; }

    static USHORT FormatCode(const WAVEFORMATEXTENSIBLE* format);
};
