#pragma once
// Good sentences per second of each type over the last 10 s of host time (over the time since
// counting began when that is shorter, at least 1 s), from the running counts sampled now and
// then.

#include "nmea/summary.h"

#include <QtGlobal>

#include <deque>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace kx4::glance {

struct TypeRate {
    std::string address;
    double perSecond = 0;
    bool operator==(const TypeRate &) const = default;
};

class TypeRates final {
public:
    static constexpr qint64 kWindowMs = 10'000;

    explicit TypeRates(qint64 startMs) : m_startMs(startMs) {}

    // The counts of every type so far, at `atMs`.
    void Sample(qint64 atMs, const std::map<std::string, nmea::TypeCount> &types);
    // The types seen in the window, by address.
    std::vector<TypeRate> Rates(qint64 nowMs) const;

private:
    using Counts = std::map<std::string, qint64>;
    qint64 m_startMs;
    std::deque<std::pair<qint64, Counts>> m_samples; // the oldest is at or before the window
};

} // namespace kx4::glance
