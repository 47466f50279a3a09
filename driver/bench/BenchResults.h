// What the benchmarks share with the ratio report of BenchMain.cpp.
#pragma once

#include <map>
#include <string>

namespace bench {

// Arithmetic operations per frame of each stage, counted as multiply-adds; filled when a benchmark runs.
std::map<std::string, double>& OpsPerFrame();

const int kFrames = 512;    // frames per block
const int kChannels = 8;
const unsigned kRate = 48000;

}  // namespace bench
