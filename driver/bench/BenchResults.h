// What the benchmarks hand to the summary that BenchMain.cpp prints after the run.
#pragma once

#include <map>
#include <string>

namespace bench {

const int kFrames = 512;  // frames per block
const int kChannels = 8;
const unsigned kRate = 48000;

// A stage against its arithmetic lower bound, or a kit transform against FFTW (then bound is FFTW's time).
struct StageResult
{
    double ns;          // per frame, or per transform
    double bound;       // lower bound per frame, or FFTW's time per transform
    double ratio;       // ns / bound
    double ratioKit;    // against the kit's streaming multiply-add rate (stages only)
    double ops;         // operations per frame (stages only)
    double maddPerNs;
    double kitMaddPerNs;
};
std::map<std::string, StageResult>& Results();

}  // namespace bench
