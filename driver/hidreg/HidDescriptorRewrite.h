// The rewrite of the HID-register devices' configuration descriptor: the terminals, units and render alternate
// settings the settings turn off are cut out, the mixer and record selector rebuilt to match, and the lengths fixed.
#pragma once

#include "driver/hidreg/HidSettings.h"

// What the device reports: every piece at its fixed offset.
inline constexpr ULONG kHidSourceLayoutLength = 509;

// The flags the rewrite implies (a disabled terminal takes its units and the stereo mix with it); changes flags.
void ApplyHidSettingImplications(HidSettingFlags& flags);

// True when source has the fixed layout: at least kHidSourceLayoutLength bytes, and every piece starts with its
// tabled bLength, type and subtype.
bool IsHidSourceLayout(const UCHAR* source, ULONG length);

// Writes the rewritten descriptor into out (room for capacity bytes; kHidSourceLayoutLength always suffices) and
// its length into written. flags must have their implications applied. STATUS_UNSUCCESSFUL, nothing written, when
// the 6- and 8-channel layouts are both disabled; STATUS_INVALID_PARAMETER when source is not of the layout or out
// is too small.
NTSTATUS RewriteHidConfiguration(const UCHAR* source, ULONG length, const HidSettingFlags& flags, PUCHAR out,
                                 ULONG capacity, PULONG written);
