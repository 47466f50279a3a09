// What the benchmarks hand to the summaries printed after the run, and the command line they share.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace bench {

const int kFrames = 512;  // frames per block
const int kChannels = 8;
const unsigned kRate = 48000;
const int kRepetitions = 5;  // runs of each benchmark unless the command line says otherwise

// A stage against its arithmetic lower bound, or a kit transform against FFTW (then bound is FFTW's time): one
// repetition.
struct StageResult
{
    double ns;        // per frame, or per transform
    double bound;     // lower bound per frame, or FFTW's time per transform
    double ratio;     // ns / bound
    double ratioKit;  // against the kit's streaming multiply-add rate (stages only)
    double ops;       // operations per frame (stages only)
    double maddPerNs;
    double kitMaddPerNs;
};
// Every repetition of each benchmark, in the order run.
std::map<std::string, std::vector<StageResult>>& Results();

// argv with --benchmark_repetitions=kRepetitions ahead of the caller's arguments (a later one wins), for
// benchmark::Initialize; *argc is updated. The strings stay argv's.
std::vector<char*> WithRepetitions(int* argc, char** argv);

// The smallest and largest of a[i] / b[i] over the repetitions both have.
struct Spread
{
    double least, most;
    int runs;
};
Spread RatioSpread(const std::vector<double>& a, const std::vector<double>& b);

}  // namespace bench
