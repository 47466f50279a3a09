// The Audio Class 1.0 tables.
#include "driver/uac1/Uac1Tables.h"

const DescriptorLengthRule kUac1LengthRules[] = {
    {0x0100, 1, 3, 0},  // header: only its subtype is read
    {0x0100, 2, 6, 0},  // input terminal: up to wTerminalType
    {0x0100, 3, 8, 0},  // output terminal: up to bSourceID
    {0x0100, 4, 5, 4},  // mixer unit: baSourceID[bNrInPins]
    {0x0100, 5, 5, 4},  // selector unit: baSourceID[bNrInPins]
    {0x0100, 6, 7, 0},  // feature unit: bControlSize and one byte beyond
};
const size_t kUac1LengthRuleCount = sizeof(kUac1LengthRules) / sizeof(kUac1LengthRules[0]);

const TerminalTypeRow kInputPinKinds[] = {
    {0x0101, 0x0101, 0},   // USB streaming
    {0x0201, 0x0206, 7},   // microphones
    {0x0401, 0x0401, 13},  // handset
    {0x0402, 0x0402, 14},  // headset
    {0x0403, 0x0405, 15},  // speakerphones
    {0x0603, 0x0603, 6},   // line connector
    {0x0605, 0x0605, 3},   // S/PDIF
    {0x0000, 0xFFFF, 8},   // any other: auxiliary
};
const size_t kInputPinKindCount = sizeof(kInputPinKinds) / sizeof(kInputPinKinds[0]);
