// The response tables of the headphone convolution engine: their layout, and the tables themselves (generated at
// build time by make_headphone_responses from HeadphoneResponseGen with a fixed seed).
#pragma once

namespace headphone {

const int kSampleRate = 44100;

// Head sets: 10 responses of 1024 taps, response index = 2 x source + ear (sources L, R, C, BL, BR; ears left,
// right). Set index = angle index x 3 + room code - 1, the angle index being the code's place in kAngleCodes.
const int kHeadResponses = 10;
const int kHeadTaps = 1024;
const int kHeadSetFloats = kHeadResponses * kHeadTaps;
const int kAngleCodeCount = 9;
const int kAngleCodes[kAngleCodeCount] = {24, 29, 34, 39, 25, 30, 35, 40, 31};
const int kRoomCodes = 3;
const int kHeadSets = kAngleCodeCount * kRoomCodes;

// Tail sets, each a left-ear tail then a right-ear tail of the set's length: family x 3 + room code - 1, the
// families being A (angle codes without the variant flag), B (with it) and C (code 31).
const int kTailSets = 9;
const int kTailLengths[kTailSets] = {3072, 3072, 7168, 3072, 5120, 7168, 6144, 6144, 6144};
const int kMaxTailLength = 7168;
constexpr int TailOffset(int set)
{
    return set == 0 ? 0 : TailOffset(set - 1) + 2 * kTailLengths[set - 1];
}
const int kTailFloats = TailOffset(kTailSets);

// Crosstalk pairs: a direct then a cross filter of 256 taps per angle (degrees).
const int kCrosstalkAngleCount = 5;
const int kCrosstalkAngles[kCrosstalkAngleCount] = {5, 10, 15, 20, 30};
const int kCrosstalkTaps = 256;
const int kCrosstalkFloats = kCrosstalkAngleCount * 2 * kCrosstalkTaps;

const unsigned kSeed = 0x4B313231u;

}  // namespace headphone

extern const float g_headphoneHeadSets[headphone::kHeadSets][headphone::kHeadSetFloats];
extern const float g_headphoneTails[headphone::kTailFloats];
extern const float g_headphoneCrosstalk[headphone::kCrosstalkAngleCount][2][headphone::kCrosstalkTaps];
