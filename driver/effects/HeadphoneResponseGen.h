// The generator of the headphone response tables: loudspeakers in a room heard through a spherical head.
// Host code only (the build runs it; tests compare its output with the tables compiled into the driver).
#pragma once

#include <vector>

struct HeadphoneResponseSet
{
    std::vector<float> head;       // kHeadSets x kHeadSetFloats
    std::vector<float> tails;      // kTailFloats
    std::vector<float> crosstalk;  // kCrosstalkFloats
};

// The same seed gives the same tables, bit for bit.
HeadphoneResponseSet GenerateHeadphoneResponses(unsigned seed);
