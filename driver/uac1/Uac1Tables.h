// The Audio Class 1.0 tables: minimum descriptor lengths, terminal-type mappings, jack colours and device quirks.
#pragma once

#include "driver/host/HostTypes.h"

#include <cstddef>

// The least bLength of a class-specific AudioControl descriptor: minimum, plus the count byte at countOffset
// when countOffset is not 0 (the variable tail of source ids).
struct DescriptorLengthRule
{
    USHORT classVersion;  // bcdADC family: 0x0100
    UCHAR subtype;
    UCHAR minimum;
    UCHAR countOffset;
};
extern const DescriptorLengthRule kUac1LengthRules[];
extern const size_t kUac1LengthRuleCount;

// A range of USB terminal types and what it maps to; the first matching row wins, the last row is the default.
struct TerminalTypeRow
{
    USHORT first;
    USHORT last;
    ULONG value;
};
extern const TerminalTypeRow kInputPinKinds[];
extern const size_t kInputPinKindCount;
extern const TerminalTypeRow kInputEndpointTypes[];
extern const size_t kInputEndpointTypeCount;
extern const TerminalTypeRow kOutputTypes[];
extern const size_t kOutputTypeCount;
// Input terminal types whose jacks the device reports.
extern const TerminalTypeRow kJackedInputTypes[];
extern const size_t kJackedInputTypeCount;

extern const ULONG kJackColours[16];

// Devices that report an output terminal's type wrongly (by vendor, product 0 for any, and terminal id).
struct TerminalTypeQuirk
{
    USHORT idVendor;
    USHORT idProduct;
    UCHAR terminalId;
    USHORT reported;
    USHORT actual;
};
extern const TerminalTypeQuirk kTerminalTypeQuirks[];
extern const size_t kTerminalTypeQuirkCount;

// Devices whose two output terminals must both be present.
struct RequiredTerminalsQuirk
{
    USHORT idVendor;
    USHORT idProduct;
    UCHAR terminals[2];
};
extern const RequiredTerminalsQuirk kRequiredTerminalsQuirks[];
extern const size_t kRequiredTerminalsQuirkCount;
