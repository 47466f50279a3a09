// The plain Audio Class 1.0 family: which class each AudioControl descriptor becomes, and its device quirks.
#include "driver/uac1/Uac1Entities.h"
#include "driver/uac1/Uac1Parser.h"

namespace {

const Uac1ClassChoice kUac1Classes[] = {
    {2, 0, 0, 0, BuildUac1Entity<CUac1InputTerminal>},
    {3, 0, 0, 0, BuildUac1Entity<CUac1OutputTerminal>},
    {4, 0, 0, 0, BuildUac1Entity<CUac1MixerUnit>},
    {5, 0, 0, 0, BuildUac1Entity<CUac1SelectorUnit>},
    {6, 0, 0, 0, BuildUac1Entity<CUac1FeatureUnit>},
};

const TerminalTypeQuirk kUac1TerminalCorrections[] = {
    {0x1B1C, 0, 16, 0x0301, 0x0302},  // headphones reported as a speaker
};

const RequiredTerminalsQuirk kUac1RequiredTerminals[] = {
    {0x1B1C, 0x0A04, {16, 64}},  // two output terminals, both needed
};

}  // namespace

const Uac1Family kUac1Family = {
    kUac1EntityTag,
    kUac1Classes,
    ARRAYSIZE(kUac1Classes),
    kUac1TerminalCorrections,
    ARRAYSIZE(kUac1TerminalCorrections),
    kUac1RequiredTerminals,
    ARRAYSIZE(kUac1RequiredTerminals),
};
