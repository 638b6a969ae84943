/*
 * Accumulates whole-stream statistics one closed epoch at a time and writes them into a Summary on
 * demand. Add takes each epoch's figures, its time-line position t, its in-view counts and its
 * host time, and updates counters, running max/mean/sum pairs and the open run without a fix.
 * Nothing is stored per epoch except a copy of the latest fixed epoch. Fill only reads this state,
 * so it may be called between any two Adds, and it measures a still-open run up to the last epoch
 * seen.
 */
#include "nmea/filefigures.h"

#include <algorithm>

namespace kx4::nmea {

namespace {

double Seconds(std::int64_t ms)
{
    return static_cast<double>(ms) / 1000.0;
}

} // namespace

void FileFigures::MaxMean::Add(std::int64_t value)
{
    // value_or(value) makes the first value its own maximum, so no sentinel is needed.
    max = std::max(max.value_or(value), value);
    sum += static_cast<double>(value);
    ++count;
}

void FileFigures::MaxMean::Fill(std::optional<std::int64_t> &maxOut,
                                std::optional<double> &meanOut) const
{
    // The max is copied even when empty, while meanOut is left untouched when there are no values,
    // keeping whatever the caller set.
    maxOut = max;
    if (count > 0)
        meanOut = sum / static_cast<double>(count);
}

void FileFigures::DopRange::Add(std::optional<double> value)
{
    if (!value)
        return;
    // The first value sets both bounds, because the default of 0 is not a real reading.
    min = count == 0 ? *value : std::min(min, *value);
    max = count == 0 ? *value : std::max(max, *value);
    sum += *value;
    ++count;
}

std::optional<Range> FileFigures::DopRange::Figures() const
{
    if (count == 0)
        return std::nullopt;
    return Range{min, sum / static_cast<double>(count), max};
}

void FileFigures::Add(const EpochFigures &epoch, std::int64_t t, const InViewCounts &inView,
                      std::int64_t hostMs)
{
    // firstT_ anchors firstFixS and is taken from the first epoch, whether or not it has a fix.
    if (epochs_ == 0)
        firstT_ = t;
    ++epochs_;
    ++byKind_[static_cast<std::size_t>(epoch.kind)];
    ++byDimension_[static_cast<std::size_t>(epoch.dimension)];
    // Called after epochs_ is incremented; AddFixState relies on this to avoid counting a change
    // on the first epoch.
    AddFixState(epoch, hostMs);
    AddFixRun(epoch.HasFix(), t);

    ++usedSource_[static_cast<std::size_t>(epoch.usedSource)];
    ggaCapped_ += epoch.ggaCapped ? 1 : 0;
    if (epoch.used)
        used_.Add(*epoch.used);
    const bool gsa = epoch.usedSource == UsedSource::Gsa;
    // Per-system used counts come only from GSA epochs, so epochs with another used source do not
    // pull down the per-system means.
    if (gsa)
        for (std::size_t system = 0; system < kSystemCount; ++system)
            usedPerSystem_[system].Add(epoch.usedPerSystem[system]);
    if (inView.known) {
        inView_.Add(inView.total);
        for (std::size_t system = 0; system < kSystemCount; ++system)
            inViewPerSystem_[system].Add(inView.perSystem[system]);
        // The filled count needs both a GSA used set and a known in-view set.
        if (gsa)
            filled_.Add(inView.filled);
    }
    if (epoch.HasFix()) {
        ++withFix_;
        if (!firstFixT_)
            firstFixT_ = t;
        // DOPs are averaged over fixed epochs only, and DopRange skips absent DOPs.
        pdop_.Add(epoch.pdop);
        hdop_.Add(epoch.hdop);
        vdop_.Add(epoch.vdop);
        lastFix_ = epoch;
        lastFixT_ = t;
    }
}

void FileFigures::AddFixState(const EpochFigures &epoch, std::int64_t hostMs)
{
    // An Unknown kind or dimension keeps the previous state, so an epoch that lacks this
    // information is not a change. For example, 3D, then Unknown, then 2D counts one change, at
    // the third epoch.
    const FixKind kind = epoch.kind == FixKind::Unknown ? stateKind_ : epoch.kind;
    const Dimension dimension =
        epoch.dimension == Dimension::Unknown ? stateDimension_ : epoch.dimension;
    if (epochs_ > 1 && (kind != stateKind_ || dimension != stateDimension_)) {
        ++changes_;
        changedHostMs_ = hostMs;
    }
    stateKind_ = kind;
    stateDimension_ = dimension;
}

void FileFigures::AddFixRun(bool fix, std::int64_t t)
{
    if (fix) {
        // A fix closes the open run, whose length runs up to this fixed epoch: no fix at t=1000,
        // 2000 and 3000, then a fix at 4000, gives 3000 ms.
        if (runStartT_)
            longestWithout_ = std::max(longestWithout_, t - *runStartT_);
        runStartT_.reset();
        return;
    }
    if (!runStartT_)
        runStartT_ = t;
    // runLastT_ lets Fill measure a run still open at the end, up to the last epoch without a fix.
    runLastT_ = t;
}

void FileFigures::Fill(Summary &summary, const TimeLineCount &timeLine) const
{
    FixFigures &fix = summary.fix;
    fix.epochsWithFix = withFix_;
    fix.byKind = byKind_;
    fix.byDimension = byDimension_;
    fix.changes = changes_;
    if (epochs_ > 0) {
        fix.percentWithFix = 100.0 * static_cast<double>(withFix_) / static_cast<double>(epochs_);
        std::int64_t longest = longestWithout_;
        if (runStartT_)
            longest = std::max(longest, runLastT_ - *runStartT_);
        fix.longestWithoutFixS = Seconds(longest);
    }
    if (firstFixT_)
        fix.firstFixS = Seconds(*firstFixT_ - firstT_);

    SatelliteFigures &satellites = summary.satellites;
    satellites.usedSource = usedSource_;
    satellites.ggaCapped = ggaCapped_;
    used_.Fill(satellites.usedMax, satellites.usedMean);
    inView_.Fill(satellites.inViewMax, satellites.inViewMean);
    filled_.Fill(satellites.filledMax, satellites.filledMean);
    for (std::size_t system = 0; system < kSystemCount; ++system) {
        SystemSatellites &out = satellites.perSystem[system];
        usedPerSystem_[system].Fill(out.usedMax, out.usedMean);
        inViewPerSystem_[system].Fill(out.inViewMax, out.inViewMean);
    }

    summary.dop = {pdop_.Figures(), hdop_.Figures(), vdop_.Figures()};

    if (lastFix_) {
        LastFix last;
        // The time line turns the fixed epoch's t into its UTC text.
        last.utc = timeLine.Text(lastFixT_);
        last.kind = lastFix_->kind;
        last.dimension = lastFix_->dimension;
        last.latDeg = lastFix_->latDeg;
        last.lonDeg = lastFix_->lonDeg;
        last.altMslM = lastFix_->altMslM;
        last.speedKn = lastFix_->speedKn;
        last.courseDeg = lastFix_->courseDeg;
        last.used = lastFix_->used;
        last.hdop = lastFix_->hdop;
        summary.lastFix = last;
    }
}

} // namespace kx4::nmea
