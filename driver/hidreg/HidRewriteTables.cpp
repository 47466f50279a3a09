// The fixed layout of the HID-register devices' configuration descriptor, and their settings.
#include "driver/hidreg/HidRewriteTables.h"

const HidPieceRow kHidPieces[PieceCount] = {
    {0, 9, 9, 0x02, 0, DropNever, HidSettingCount, 0},                                 // configuration
    {9, 9, 9, 0x04, 0, DropNever, HidSettingCount, 0},                                 // AudioControl interface
    {18, 10, 10, 0x24, 1, DropNever, HidSettingCount, 0},                              // header
    {28, 12, 12, 0x24, 2, DropNever, HidSettingCount, 0},                              // render input terminal
    {40, 12, 12, 0x24, 2, DropBySetting, DisableMicInTerminal, 0},                     // microphone input
    {52, 10, 10, 0x24, 6, DropBySetting, DisableMicInRecUnit, 8},                      // microphone record unit
    {62, 10, 10, 0x24, 6, DropBySetting, DisableMicInAAUnit, 0},                       // microphone analog path
    {72, 25, 25, 0x24, 4, DropWithBothAnalogPaths, HidSettingCount, 0},                // render mixer
    {97, 16, 16, 0x24, 6, DropNever, HidSettingCount, 0},                              // unit after the mixer
    {113, 9, 9, 0x24, 3, DropNever, HidSettingCount, 0},                               // output terminal
    {122, 13, 13, 0x24, 4, DropBySetting, DisableStereoMixRecUnit, 0},                 // stereo-mix mixer
    {135, 9, 9, 0x24, 3, DropWithAllCaptureInputs, HidSettingCount, 0},                // capture output terminal
    {144, 10, 10, 0x24, 5, DropBelowTwoRecordSources, HidSettingCount, 0},             // record selector
    {154, 12, 12, 0x24, 2, DropBySetting, DisableLineInTerminal, 0},                   // line-in input
    {166, 10, 10, 0x24, 6, DropBySetting, DisableLineInRecUnit, 15},                   // line-in record unit
    {176, 10, 10, 0x24, 6, DropBySetting, DisableLineInAAUnit, 0},                     // line-in analog path
    {186, 12, 12, 0x24, 2, DropBySetting, DisableSpdifInTerminal, 0},                  // S/PDIF input
    {198, 10, 10, 0x24, 6, DropBySetting, DisableStereoMixRecUnit, 2},                 // stereo-mix record unit
    {208, 10, 10, 0x24, 6, DropBySetting, DisableSpdifInTerminal, 16},                 // S/PDIF record unit
    {218, 9, 9, 0x04, 0, DropNever, HidSettingCount, 0},                               // render alternate 0
    {227, 46, 9, 0x04, 0, DropBySetting, Disable8ChOutSupported, 0},                   // render, 8 channels
    {273, 46, 9, 0x04, 0, DropBySetting, Disable2ChOutSupported, 0},                   // render, 2 channels
    {319, 46, 9, 0x04, 0, DropBySetting, Disable4ChOutSupported, 0},                   // render, 4 channels
    {365, 46, 9, 0x04, 0, DropBySetting, Disable6ChOutSupported, 0},                   // render, 6 channels
    {411, 43, 9, 0x04, 0, DropNever, HidSettingCount, 0},                              // render, last setting
    {454, 55, 9, 0x04, 0, DropWithAllCaptureInputs, HidSettingCount, 0},               // capture interface
};

const UCHAR kHidRecordSources[4] = {8, 15, 16, 2};

const HidSettingRow kHidSettingRows[HidSettingCount] = {
    {DisableMicInAAUnit, L"DisableMicInAAUnit", 0},
    {DisableLineInAAUnit, L"DisableLineInAAUnit", 0},
    {DisableMicInRecUnit, L"DisableMicInRecUnit", 0},
    {DisableLineInRecUnit, L"DisableLineInRecUnit", 0},
    {DisableStereoMixRecUnit, L"DisableStereoMixRecUnit", 1},
    {DisableLineInTerminal, L"DisableLineInTerminal", 0},
    {DisableMicInTerminal, L"DisableMicInTerminal", 0},
    {DisableSpdifInTerminal, L"DisableSpdifInTerminal", 0},
    {SupportHPOut, L"SupportHPOut", 1},
    {SupportSpdifOut, L"SupportSpdifOut", 1},
    {Disable2ChOutSupported, L"Disable2ChOutSupported", 0},
    {Disable4ChOutSupported, L"Disable4ChOutSupported", 0},
    {Disable6ChOutSupported, L"Disable6ChOutSupported", 0},
    {Disable8ChOutSupported, L"Disable8ChOutSupported", 0},
};
