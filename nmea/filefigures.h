#pragma once
// The whole-stream figures of the closed epochs: fix, satellites, DOPs and the last fix, each
// a running count, maximum or sum, so that nothing grows with the stream.

#include "nmea/epoch.h"
#include "nmea/summary.h"
#include "nmea/timeline.h"

#include <array>
#include <cstdint>
#include <optional>

namespace kx4::nmea {

struct InViewCounts {
    bool known = false;
    std::int64_t total = 0;
    std::array<std::int64_t, kSystemCount> perSystem{};
    std::int64_t filled = 0; // in the used set and heard
};

class FileFigures final {
public:
    void Add(const EpochFigures &epoch, std::int64_t t, const InViewCounts &inView,
             std::int64_t hostMs);
    void Fill(Summary &summary, const TimeLineCount &timeLine) const;
    std::int64_t Epochs() const { return epochs_; }
    // The host time of the epoch where the fix state last changed.
    std::optional<std::int64_t> FixChangedHostMs() const { return changedHostMs_; }

private:
    struct MaxMean {
        std::optional<std::int64_t> max;
        double sum = 0;
        std::int64_t count = 0;
        void Add(std::int64_t value);
        void Fill(std::optional<std::int64_t> &maxOut, std::optional<double> &meanOut) const;
    };
    struct DopRange {
        double min = 0;
        double max = 0;
        double sum = 0;
        std::int64_t count = 0;
        void Add(std::optional<double> value);
        std::optional<Range> Figures() const;
    };
    void AddFixState(const EpochFigures &epoch, std::int64_t hostMs);
    void AddFixRun(bool fix, std::int64_t t);

    std::int64_t epochs_ = 0;
    std::array<std::int64_t, kFixKindCount> byKind_{};
    std::array<std::int64_t, kDimensionCount> byDimension_{};
    std::int64_t withFix_ = 0;
    std::optional<std::int64_t> firstFixT_;
    std::int64_t firstT_ = 0;
    std::optional<std::int64_t> runStartT_; // the run of epochs without a fix now open
    std::int64_t runLastT_ = 0;
    std::int64_t longestWithout_ = 0;
    FixKind stateKind_ = FixKind::Unknown;
    Dimension stateDimension_ = Dimension::Unknown;
    std::int64_t changes_ = 0;
    std::optional<std::int64_t> changedHostMs_;

    std::array<std::int64_t, kUsedSourceCount> usedSource_{};
    std::int64_t ggaCapped_ = 0;
    MaxMean used_;
    MaxMean inView_;
    MaxMean filled_;
    std::array<MaxMean, kSystemCount> usedPerSystem_;
    std::array<MaxMean, kSystemCount> inViewPerSystem_;
    DopRange pdop_;
    DopRange hdop_;
    DopRange vdop_;

    std::optional<EpochFigures> lastFix_;
    std::int64_t lastFixT_ = 0;
};

} // namespace kx4::nmea
