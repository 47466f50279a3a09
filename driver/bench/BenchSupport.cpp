// The command line and the ratio spread shared by the benchmark programs.
#include "driver/bench/BenchResults.h"

#include <algorithm>

namespace bench {

std::vector<char*> WithRepetitions(int* argc, char** argv)
{
    static char repetitions[] = "--benchmark_repetitions=5";
    static_assert(kRepetitions == 5, "the flag spells the count");
    std::vector<char*> args(argv, argv + *argc);
    args.insert(args.begin() + (args.empty() ? 0 : 1), repetitions);
    *argc = (int)args.size();
    args.push_back(nullptr);
    return args;
}

Spread RatioSpread(const std::vector<double>& a, const std::vector<double>& b)
{
    Spread s = {0.0, 0.0, 0};
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        if (b[i] <= 0.0)
            continue;
        const double r = a[i] / b[i];
        s.least = s.runs == 0 ? r : std::min(s.least, r);
        s.most = s.runs == 0 ? r : std::max(s.most, r);
        ++s.runs;
    }
    return s;
}

}  // namespace bench
