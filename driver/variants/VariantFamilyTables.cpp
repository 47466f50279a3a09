// The variant chips' AudioControl classes: which class each descriptor becomes, and variant B's correction.
#include "driver/uac1/Uac1Parser.h"
#include "driver/variants/VariantEntities.h"

namespace {

const Uac1ClassChoice kVariantAClasses[] = {
    {2, 0, 0, 0, BuildUac1Entity<CUac1InputTerminalVariantA>},
    {3, 0, 0, 0, BuildUac1Entity<CUac1OutputTerminalVariantA>},
    {4, 0, 0, 0, BuildUac1Entity<CUac1MixerUnit>},
    {5, 0, 0, 0, BuildUac1Entity<CUac1SelectorUnit>},
    {6, 9, 0, 0, BuildUac1Entity<CUac1FeatureUnitVariantA>},
    {6, 10, 0, 0, BuildUac1Entity<CUac1FeatureUnitVariantA>},
    {6, 11, 0, 0, BuildUac1Entity<CUac1FeatureUnitVariantA>},
    {6, 12, 0, 0, BuildUac1Entity<CUac1FeatureUnitVariantA>},
    {6, 13, 0, 0, BuildUac1Entity<CUac1FeatureUnitVariantA>},
    {6, 14, 0, 0, BuildUac1Entity<CUac1FeatureUnitVariantA>},
    {6, 0, 0, 0, BuildUac1Entity<CUac1FeatureUnit>},
};

const Uac1ClassChoice kVariantBClasses[] = {
    {2, 0, 0, 0, BuildUac1Entity<CUac1InputTerminalVariantB>},
    {3, 0, 0, 0, BuildUac1Entity<CUac1OutputTerminalVariantB>},
    {4, 0, 0, 0, BuildUac1Entity<CUac1MixerUnit>},
    {5, 0, 0, 0, BuildUac1Entity<CUac1SelectorUnit>},
    {6, 9, 0, 0, BuildUac1Entity<CUac1FeatureUnitVariantB>},
    {6, 10, 0, 0, BuildUac1Entity<CUac1FeatureUnitVariantB>},
    {6, 13, 0, 0, BuildUac1Entity<CUac1FeatureUnitVariantB>},
    {6, 0, 0, 0, BuildUac1Entity<CUac1FeatureUnit>},
};

const TerminalTypeQuirk kVariantBCorrections[] = {
    {0x1B1C, 0, 6, 0x0301, 0x0302},  // headphones reported as a speaker
};

}  // namespace

const Uac1Family kVariantAFamily = {kVariantATag, kVariantAClasses, ARRAYSIZE(kVariantAClasses), nullptr, 0,
                                    nullptr,      0};
const Uac1Family kVariantBFamily = {kVariantBTag,         kVariantBClasses, ARRAYSIZE(kVariantBClasses),
                                    kVariantBCorrections, ARRAYSIZE(kVariantBCorrections), nullptr, 0};
