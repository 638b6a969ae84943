/*
 * Counts bytes per whole second of the time line and derives the peak and mean rate and the link
 * use for a baud. AddEpoch adds bytes to a second still in the ring of open seconds, or starts a
 * new one, closing the oldest once the ring is full. Close folds a second into max_, total_ and
 * seconds_. Fill works on a copy, so open seconds are counted without being closed.
 */
#include "nmea/linkrate.h"

#include "nmea/calendar.h"

#include <algorithm>

namespace kx4::nmea {

void LinkRate::AddEpoch(std::int64_t t, std::int64_t bytes)
{
    // For example, t = 2500 falls in second 2.
    const std::int64_t second = FloorDiv(t, 1000);
    for (std::size_t i = 0; i < openCount_; ++i)
        if (open_[i].second == second) {
            open_[i].bytes += bytes;
            return;
        }
    // When the ring is full, next_ is the oldest slot; it is closed before it is overwritten.
    if (openCount_ == kOpenSeconds)
        Close(open_[next_]);
    else
        ++openCount_;
    open_[next_] = {second, bytes};
    next_ = (next_ + 1) % kOpenSeconds;
}

void LinkRate::Close(const Second &second)
{
    // value_or lets the first closed second set the max.
    max_ = std::max(max_.value_or(second.bytes), second.bytes);
    total_ += second.bytes;
    ++seconds_;
}

void LinkRate::Fill(LinkFigures &figures, std::optional<std::int64_t> baud) const
{
    LinkRate closed = *this;
    for (std::size_t i = 0; i < openCount_; ++i)
        closed.Close(open_[(next_ + kOpenSeconds - openCount_ + i) % kOpenSeconds]);
    figures.baud = baud;
    figures.bytesPerSMax = closed.max_;
    if (closed.seconds_ > 0)
        figures.bytesPerSMean =
            static_cast<double>(closed.total_) / static_cast<double>(closed.seconds_);
    if (baud && *baud > 0) {
        // Takes ten bit times per byte: 9600 baud gives 960 bytes/s, so a peak of 480 bytes/s is
        // 50%.
        const double bytesPerS = static_cast<double>(*baud) / 10.0;
        if (figures.bytesPerSMax)
            figures.usePercentMax = 100.0 * static_cast<double>(*figures.bytesPerSMax) / bytesPerS;
        if (figures.bytesPerSMean)
            figures.usePercentMean = 100.0 * *figures.bytesPerSMean / bytesPerS;
    }
}

} // namespace kx4::nmea
