// What the frame benchmarks print beside their measured times: percentiles, and the machine's
// load, without which frame times on a shared machine do not compare. Standard C++ alone, for
// bench_limit, which links none of the engine.
#pragma once
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace bench_support {

/// The p-th percentile (p from 0 to 100) by nearest rank: the smallest value that at least p % of
/// the values do not exceed (100 gives the largest); 0 for no values.
inline double percentile(std::vector<double> values, double p) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const double rank = std::ceil(p / 100.0 * static_cast<double>(values.size()));
    const size_t i = rank < 1 ? 0 : static_cast<size_t>(rank) - 1;
    return values[std::min(i, values.size() - 1)];
}

/// The 1-minute load average, from /proc/loadavg (negative where there is none).
inline double loadAverage() {
    double load = -1;
    if (FILE* f = std::fopen("/proc/loadavg", "r")) {
        if (std::fscanf(f, "%lf", &load) != 1) load = -1;
        std::fclose(f);
    }
    return load;
}

}  // namespace bench_support
