/*
 * Places each closed epoch on one millisecond time line by adding its step from the previous epoch
 * to the previous place. The first epoch sits at its time of day, and later places may run past a
 * day or below zero. Step counts, gaps and extremes are gathered along the way. The first dated
 * epoch fixes offsetMs_, which turns any place back into calendar UTC for Text and DateOf.
 */
#include "nmea/timeline.h"

#include "nmea/calendar.h"

#include <algorithm>

namespace kx4::nmea {

namespace {

constexpr std::int64_t kHalfDayMs = kDayMs / 2;
constexpr std::int64_t kGapMs = 3000;

// Folds a step into (−12 h, +12 h]. For example, 23:59:59.000 to 00:00:01.000 gives −86398000 ms,
// which becomes +2000.
std::int64_t TimeOfDayStep(std::int64_t from, std::int64_t to)
{
    std::int64_t step = to - from;
    if (step > kHalfDayMs)
        step -= kDayMs;
    else if (step <= -kHalfDayMs)
        step += kDayMs;
    return step;
}

double Seconds(std::int64_t ms)
{
    return static_cast<double>(ms) / 1000.0;
}

} // namespace

std::int64_t TimeLineCount::Add(std::int64_t timeOfDayMs, std::optional<std::int64_t> dateDays)
{
    std::int64_t t = timeOfDayMs;
    if (epochs_ > 0) {
        // Only when both epochs carry a date is the step taken over the calendar, where it may
        // exceed 12 h.
        const std::int64_t step =
            (dateDays && previousDate_)
                ? (*dateDays * kDayMs + timeOfDayMs) - (*previousDate_ * kDayMs + previousTimeOfDay_)
                : TimeOfDayStep(previousTimeOfDay_, timeOfDayMs);
        t = previousT_ + step;
        stepsBack_ += step < 0 ? 1 : 0;
        gaps_ += step > kGapMs ? 1 : 0;
        // The first step seeds the maximum, so a stream whose steps all go back reports its least
        // negative step.
        largestStep_ = std::max(largestStep_.value_or(step), step);
        minT_ = std::min(minT_, t);
        maxT_ = std::max(maxT_, t);
    } else {
        firstT_ = minT_ = maxT_ = t;
    }
    if (dateDays) {
        if (!offsetMs_)
            offsetMs_ = *dateDays * kDayMs + timeOfDayMs - t;
        if (!firstDate_)
            firstDate_ = dateDays;
        lastDate_ = dateDays;
    }
    ++epochs_;
    previousT_ = t;
    previousTimeOfDay_ = timeOfDayMs;
    previousDate_ = dateDays;
    return t;
}

std::string TimeLineCount::Text(std::int64_t t) const
{
    return offsetMs_ ? UtcText(t + *offsetMs_) : TimeText(t, true);
}

std::optional<std::string> TimeLineCount::DateOf(std::int64_t t) const
{
    if (!offsetMs_)
        return std::nullopt;
    return DateText(FloorDiv(t + *offsetMs_, kDayMs));
}

void TimeLineCount::Fill(TimeLine &figures) const
{
    figures.epochs = epochs_;
    figures.dated = offsetMs_.has_value();
    figures.stepsBack = stepsBack_;
    figures.gaps = gaps_;
    // With no epochs, start, end, duration and dates are left as they were.
    if (epochs_ == 0)
        return;
    figures.start = Text(minT_);
    figures.end = Text(maxT_);
    figures.durationS = Seconds(maxT_ - minT_);
    if (largestStep_)
        figures.largestStepS = Seconds(*largestStep_);
    if (firstDate_)
        figures.firstDate = DateText(*firstDate_);
    if (lastDate_)
        figures.lastDate = DateText(*lastDate_);
}

} // namespace kx4::nmea
