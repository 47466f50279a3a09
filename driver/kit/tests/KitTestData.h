// Test data for the kit's tests: uniform random floats, the same for a seed on every run.
#pragma once

#include <random>
#include <vector>

namespace kittest {

inline std::vector<float> Random(int n, unsigned seed, float lo = -1.0f, float hi = 1.0f)
{
    std::mt19937 gen(seed);
    std::uniform_real_distribution<float> dist(lo, hi);
    std::vector<float> v(n);
    for (float& x : v)
        x = dist(gen);
    return v;
}

}  // namespace kittest
