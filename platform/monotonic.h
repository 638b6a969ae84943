#pragma once
// The host's monotonic clock in milliseconds: for intervals and ages, which a wall clock set
// back or forward must not move. Parts that age things take it as a function, so tests can
// drive the time.

#include <QtGlobal>

#include <chrono>
#include <functional>

namespace kx4 {

inline qint64 MonotonicMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

using MonotonicClock = std::function<qint64()>;

} // namespace kx4
