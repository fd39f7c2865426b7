#pragma once

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

namespace banding {

/**
 * The bands that the rows (or columns) from..to, both included, meet, as [first, last) indices:
 * band i runs from tops[i] (ascending) to the next band's start, the last one to `end`
 * (exclusive); what starts before the first band and reaches it counts in it.
 */
inline std::pair<std::size_t, std::size_t>
meetingRange(int from, int to, const std::vector<int> &tops, int end)
{
    if (tops.empty() || from >= end)
        return {0, 0};
    const auto first = std::size_t(std::max<std::ptrdiff_t>(
        std::upper_bound(tops.begin(), tops.end(), from) - tops.begin() - 1, 0));
    const auto last = std::size_t(std::upper_bound(tops.begin(), tops.end(), to) - tops.begin());
    return {first, std::max(first, last)};
}

} // namespace banding
