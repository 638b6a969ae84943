#pragma once
// The epochs' places on one time line in milliseconds: steps over the calendar when both
// epochs carry a date, else over the time of day within ±12 h; the calendar fixed by the first
// dated epoch.

#include "nmea/summary.h"

#include <cstdint>
#include <optional>
#include <string>

namespace kx4::nmea {

class TimeLineCount final {
public:
    // The next closed epoch; returns its t.
    std::int64_t Add(std::int64_t timeOfDayMs, std::optional<std::int64_t> dateDays);

    bool Any() const { return epochs_ > 0; }
    std::int64_t First() const { return firstT_; }
    // An epoch's time as the figures print it: the calendar's UTC when the stream is dated.
    std::string Text(std::int64_t t) const;
    // The date and time of day of t: the date unknown while the stream is undated.
    std::optional<std::string> DateOf(std::int64_t t) const;
    void Fill(TimeLine &figures) const;

private:
    std::int64_t epochs_ = 0;
    std::int64_t previousT_ = 0;
    std::int64_t previousTimeOfDay_ = 0;
    std::optional<std::int64_t> previousDate_;
    std::int64_t firstT_ = 0;
    std::int64_t minT_ = 0;
    std::int64_t maxT_ = 0;
    std::optional<std::int64_t> offsetMs_; // UTC − t, once dated
    std::int64_t stepsBack_ = 0;
    std::int64_t gaps_ = 0;
    std::optional<std::int64_t> largestStep_;
    std::optional<std::int64_t> firstDate_;
    std::optional<std::int64_t> lastDate_;
};

} // namespace kx4::nmea
