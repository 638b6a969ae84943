#pragma once
// Everything the lines of a stream say, line by line: the counters of lines and sentences,
// the types, the open epoch and the figures of the closed ones. A plain value: the room copies
// it to close the open epoch and count the line still arriving without changing itself.

#include "nmea/epoch.h"
#include "nmea/epochview.h"
#include "nmea/filefigures.h"
#include "nmea/gsvgroups.h"
#include "nmea/inview.h"
#include "nmea/linesplitter.h"
#include "nmea/linkrate.h"
#include "nmea/summary.h"
#include "nmea/timeline.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kx4::nmea {

// The last closed epoch, as much of it as the panel shows: its in-view set is that of the
// groups kept when it closed.
struct ClosedEpoch {
    EpochFigures figures;
    std::int64_t t = 0;
    std::int64_t lastHostMs = 0;
    SatelliteSet used;
    // The groups kept when it closed: the first groupCount, the rest storage for later ones.
    std::vector<KeptGroup> groups;
    std::size_t groupCount = 0;

    void KeepGroups(std::span<const KeptGroup> kept);
    std::span<const KeptGroup> Groups() const { return {groups.data(), groupCount}; }
};

class SentenceStream final : public LineSink {
public:
    // The host time of the lines that follow.
    void SetHostMs(std::int64_t hostMs) { hostMs_ = hostMs; }
    void Line(std::string_view text, std::int64_t rawBytes, bool terminated) override;
    // The end of the stream: the open epoch closes.
    void Finish();

    bool EpochOpen() const { return open_.has_value(); }
    std::int64_t OpenEpochLastHostMs() const { return openLastHostMs_; }

    void Fill(Summary &summary, std::optional<std::int64_t> baud) const;
    // The last closed epoch as the panel shows it at nowHostMs.
    EpochView LastClosed(std::int64_t nowHostMs) const;
    // The bytes held, whatever the stream's length (the types and system IDs aside).
    std::size_t RetainedBytes() const;

private:
    void Candidate(std::string_view candidate, bool cut);
    void Navigate(std::string_view address, std::string_view body);
    void StartEpoch(std::int64_t timeOfDayMs);
    void CloseEpoch();
    void Txt(const Fields &fields);

    std::int64_t hostMs_ = 0;
    std::int64_t bytes_ = 0;
    LineCounts lines_;
    SentenceCounts sentences_;
    std::map<std::string, std::int64_t, std::less<>> types_;
    std::int64_t txbufAlloc_ = 0;
    std::set<std::int64_t> gsaSystemIds_;

    std::optional<Epoch> open_;
    std::int64_t epochSeq_ = 0;
    std::int64_t openBytes_ = 0;
    std::int64_t openStartHostMs_ = 0;
    std::int64_t openLastHostMs_ = 0;

    TimeLineCount timeLine_;
    GsvGroups groups_;
    InView inView_; // reused at every close
    FileFigures file_;
    LinkRate link_;
    std::optional<ClosedEpoch> lastClosed_;
};

} // namespace kx4::nmea
