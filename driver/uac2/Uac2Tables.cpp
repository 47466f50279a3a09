// The Audio Class 2.0 tables.
#include "driver/uac2/Uac2Tables.h"

// Each length covers the fields the entity reads.
const DescriptorLengthRule kUac2LengthRules[] = {
    {0x0200, 1, 3, 0},    // header: only its subtype is read
    {0x0200, 2, 15, 0},   // input terminal: up to bmControls
    {0x0200, 3, 10, 0},   // output terminal: up to bmControls
    {0x0200, 4, 5, 4},    // mixer unit: baSourceID[bNrInPins]
    {0x0200, 5, 5, 4},    // selector unit: baSourceID[bNrInPins]
    {0x0200, 6, 10, 0},   // feature unit: the master entry and iFeature
    {0x0200, 9, 7, 6},    // extension unit: baSourceID[bNrInPins]
    {0x0200, 10, 4, 0},   // clock source: bClockID
};
const size_t kUac2LengthRuleCount = sizeof(kUac2LengthRules) / sizeof(kUac2LengthRules[0]);

const TerminalTypeRow kUac2InputPinKinds[] = {
    {0x0101, 0x0101, 0},   // USB streaming
    {0x0201, 0x0206, 7},   // microphones
    {0x0401, 0x0402, 13},  // handset, headset
    {0x0403, 0x0405, 15},  // speakerphones
    {0x0603, 0x0603, 6},   // line connector
    {0x0605, 0x0605, 3},   // S/PDIF
    {0x0000, 0xFFFF, 8},   // any other: auxiliary
};
const size_t kUac2InputPinKindCount = sizeof(kUac2InputPinKinds) / sizeof(kUac2InputPinKinds[0]);
