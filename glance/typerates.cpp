/*
 * Keeps timed samples of cumulative counts per type and turns them into rates. Sample appends one
 * sample and drops those the window no longer needs; Rates subtracts the counts at the window's
 * start from the latest ones.
 */
#include "glance/typerates.h"

#include <algorithm>

namespace kx4::glance {

void TypeRates::Sample(qint64 atMs, const std::map<std::string, nmea::TypeCount> &types)
{
    Counts counts;
    for (const auto &[address, count] : types)
        counts.emplace(address, count.count);
    m_samples.emplace_back(atMs, std::move(counts));
    // Kept: one sample at or before the window's start, for the counts it begins with.
    while (m_samples.size() > 1 && m_samples[1].first <= atMs - kWindowMs)
        m_samples.pop_front();
}

std::vector<TypeRate> TypeRates::Rates(qint64 nowMs) const
{
    std::vector<TypeRate> rates;
    if (m_samples.empty())
        return rates;
    const Counts &latest = m_samples.back().second;
    static const Counts kNone;
    const Counts *base = &kNone;
    // The base is the latest sample at or before the window's start; without one, counting starts
    // from zero, so every count so far falls in the window.
    for (const auto &[at, counts] : m_samples)
        if (at <= nowMs - kWindowMs)
            base = &counts;
    const double seconds = double(std::clamp(nowMs - m_startMs, qint64(1000), kWindowMs)) / 1000.0;
    for (const auto &[address, count] : latest) {
        const auto before = base->find(address);
        // Types whose count did not rise are left out; 50 more counts over a 10 s window give 5 a
        // second.
        const qint64 inWindow = count - (before == base->end() ? 0 : before->second);
        if (inWindow > 0)
            rates.push_back({address, double(inWindow) / seconds});
    }
    return rates;
}

} // namespace kx4::glance
