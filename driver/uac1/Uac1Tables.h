// The Audio Class 1.0 tables: minimum descriptor lengths, terminal-type mappings, jack colours and device quirks.
#pragma once

#include "driver/audioclass/UacFamily.h"

#include <cstddef>

extern const DescriptorLengthRule kUac1LengthRules[];
extern const size_t kUac1LengthRuleCount;

extern const TerminalTypeRow kInputPinKinds[];
extern const size_t kInputPinKindCount;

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
