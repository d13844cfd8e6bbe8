#pragma once
// What every benchmark reports about its samples.

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <vector>

namespace zv::bench {

// The sample at quantile `p` (0 … 1) by nearest rank; 0 without samples.
inline double percentile(std::vector<double> values, double p) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const std::size_t index = std::min(values.size() - 1, std::size_t(p * double(values.size() - 1) + 0.5));
    return values[index];
}

inline double millisecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

} // namespace zv::bench
