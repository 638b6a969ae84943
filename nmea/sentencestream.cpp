/*
 * Turns the lines of a stream into counters and epochs. Line counts the line, strips a stamp and
 * cuts the text into candidate sentences, which Candidate judges and counts; good navigation
 * sentences go on to Navigate. An RMC, GGA or GNS whose time of day differs from the open epoch's
 * starts a new epoch, while other formatters only add to an open one. CloseEpoch feeds each closed
 * epoch to the time line, GSV groups, file figures and link rate, and keeps a copy for the panel.
 * Fill and LastClosed read these out without changing anything.
 */
#include "nmea/sentencestream.h"

#include "nmea/calendar.h"
#include "nmea/candidates.h"
#include "nmea/fieldvalues.h"
#include "nmea/stamp.h"

#include <algorithm>
#include <cctype>

namespace kx4::nmea {

namespace {

// GSV groups older than this, in host time before nowHostMs, are left out of the panel's in-view
// set.
constexpr std::int64_t kPanelGroupMs = 10'000;

bool IsUpper(char c)
{
    return c >= 'A' && c <= 'Z';
}

// A five-letter uppercase address not starting with 'P', such as "GPRMC".
bool IsNavigationAddress(std::string_view address)
{
    return address.size() == 5 && address[0] != 'P' &&
           std::all_of(address.begin(), address.end(), IsUpper);
}

// Lowers each byte of text and compares it with the lowercase words, so "TXBUF ALLOC" also
// matches.
bool MentionsTxbufAlloc(std::string_view text)
{
    static constexpr std::string_view kWords = "txbuf alloc";
    const auto lower = [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) == b;
    };
    return std::search(text.begin(), text.end(), kWords.begin(), kWords.end(), lower) !=
           text.end();
}

enum class Formatter { Rmc, Gga, Gns, Gll, Zda, Gsa, Gsv, Vtg, Txt, Other };

// Takes the three letters after the talker; Navigate ignores any formatter not listed here.
Formatter FormatterOf(std::string_view name)
{
    static constexpr std::pair<std::string_view, Formatter> kUsed[] = {
        {"RMC", Formatter::Rmc}, {"GGA", Formatter::Gga}, {"GNS", Formatter::Gns},
        {"GLL", Formatter::Gll}, {"ZDA", Formatter::Zda}, {"GSA", Formatter::Gsa},
        {"GSV", Formatter::Gsv}, {"VTG", Formatter::Vtg}, {"TXT", Formatter::Txt}};
    for (const auto &[text, formatter] : kUsed)
        if (text == name)
            return formatter;
    return Formatter::Other;
}

} // namespace

// Grows groups and never shrinks it, so later closes copy into elements that already exist;
// groupCount marks how many are valid.
void ClosedEpoch::KeepGroups(std::span<const KeptGroup> kept)
{
    if (groups.size() < kept.size())
        groups.resize(kept.size());
    std::copy(kept.begin(), kept.end(), groups.begin()); // element-wise: storage reused
    groupCount = kept.size();
}

void SentenceStream::Line(std::string_view text, std::int64_t rawBytes, bool terminated)
{
    // Every line counts here, blank and unterminated ones included, and bytes_ adds the terminator
    // too.
    ++lines_.total;
    bytes_ += rawBytes;
    if (!terminated)
        lines_.unterminated = 1;
    // The stamp is counted and stripped first, so a line holding only a stamp counts as blank.
    if (const std::size_t stamp = StampLength(text)) {
        ++lines_.stamped;
        text.remove_prefix(stamp);
    }
    if (text.empty()) {
        ++lines_.blank;
    } else {
        // A start equal to text.size() means the line holds no sentence; a start after 0 means
        // other bytes came first.
        std::size_t start = NextSentenceStart(text, 0);
        if (start == text.size())
            ++lines_.notNmea;
        else if (start > 0)
            ++lines_.noiseBeforeSentence;
        while (start < text.size()) {
            // Each candidate runs up to the next start; cut is true when another sentence began
            // before the line ended.
            const std::size_t next = NextSentenceStart(text, start + 1);
            Candidate(text.substr(start, next - start), next < text.size());
            start = next;
        }
    }
    // Added after the candidates, so a line whose sentence opened a new epoch counts towards that
    // new epoch: StartEpoch zeroed openBytes_ first.
    if (open_)
        openBytes_ += rawBytes;
}

void SentenceStream::Candidate(std::string_view candidate, bool cut)
{
    ++sentences_.total;
    const Judgement judgement = Judge(candidate, cut);
    switch (judgement.verdict) {
    case Verdict::Good: ++sentences_.good; break;
    case Verdict::Bad: ++sentences_.bad; break;
    case Verdict::Malformed: ++sentences_.malformed; break;
    case Verdict::Missing: ++sentences_.missing; break;
    }
    sentences_.lowercaseHex += judgement.lowercaseHex ? 1 : 0;
    // The candidate excludes CR and LF, so more than 80 bytes here means more than 82 with them.
    sentences_.over82 += candidate.size() > 80 ? 1 : 0;
    const bool encapsulated = candidate[0] == '!';
    sentences_.encapsulated += encapsulated ? 1 : 0;
    // Only good sentences reach the type counts, the epochs and the open epoch's host time.
    if (judgement.verdict != Verdict::Good)
        return;
    const std::string_view address = Address(candidate);
    // The transparent comparator finds the address without building a string; a string is made
    // only for a new type.
    if (const auto type = types_.find(address); type != types_.end())
        ++type->second;
    else
        types_.emplace(std::string(address), 1);
    if (!encapsulated) {
        if (address.starts_with('P'))
            ++sentences_.proprietary;
        else if (IsNavigationAddress(address))
            Navigate(address, candidate.substr(1, judgement.star - 1));
    }
    // Shown measures its 300 ms from this time.
    if (open_)
        openLastHostMs_ = hostMs_;
}

void SentenceStream::Navigate(std::string_view address, std::string_view body)
{
    const Formatter formatter = FormatterOf(address.substr(2));
    if (formatter == Formatter::Other)
        return;
    const Fields fields(body);
    const TalkerIndex talker = TalkerOf(address);
    switch (formatter) {
    case Formatter::Rmc:
    case Formatter::Gga:
    case Formatter::Gns: {
        // Any time that differs from the open epoch's starts a new one, including a step back: an
        // RMC and a GGA both at 12:00:00.000 share an epoch, while a GGA at 12:00:01.000 closes it
        // first.
        const std::optional<std::int64_t> time = TimeOfDayMs(fields[1]);
        if (!time)
            return;
        if (!open_ || open_->TimeOfDayMs() != *time)
            StartEpoch(*time);
        if (formatter == Formatter::Rmc)
            open_->Rmc(fields);
        else if (formatter == Formatter::Gga)
            open_->Gga(talker, fields);
        else
            open_->Gns(fields);
        return;
    }
    case Formatter::Gll:
    case Formatter::Zda: {
        // GLL carries its time in field 5 and ZDA in field 1. These never open an epoch; a missing
        // time, or one that differs from the open epoch's, drops the sentence.
        const std::optional<std::int64_t> time =
            TimeOfDayMs(fields[formatter == Formatter::Gll ? 5 : 1]);
        if (!open_ || time != open_->TimeOfDayMs())
            return;
        if (formatter == Formatter::Gll)
            open_->Gll(fields);
        else
            open_->Zda(fields);
        return;
    }
    case Formatter::Txt:
        Txt(fields);
        return;
    default:
        break;
    }
    // GSA, GSV and VTG only add to an open epoch; before the first timed sentence, and between a
    // close and the next RMC, GGA or GNS, they are dropped.
    if (!open_)
        return;
    if (formatter == Formatter::Gsa) {
        if (const auto systemId = open_->Gsa(talker, fields))
            gsaSystemIds_.insert(*systemId);
    } else if (formatter == Formatter::Gsv) {
        // The epoch sequence number and host time let the groups be tied to this epoch and aged
        // for the panel.
        groups_.Take(talker, fields, epochSeq_, hostMs_);
    } else if (formatter == Formatter::Vtg) {
        open_->Vtg(fields);
    }
}

void SentenceStream::Txt(const Fields &fields)
{
    // Searches only TXT sentences with at least four fields, from field 4 onwards.
    if (fields.Count() >= 4 && MentionsTxbufAlloc(fields.From(4)))
        ++txbufAlloc_;
}

void SentenceStream::StartEpoch(std::int64_t timeOfDayMs)
{
    if (open_)
        CloseEpoch();
    open_.emplace(timeOfDayMs);
    ++epochSeq_;
    openBytes_ = 0;
    openStartHostMs_ = hostMs_;
    openLastHostMs_ = hostMs_;
}

void SentenceStream::CloseEpoch()
{
    // The order matters: the time line gives t, the groups close with t, then the in-view union is
    // rebuilt into inView_ with no age limit and counted.
    const EpochFigures figures = open_->Figures();
    const std::int64_t t = timeLine_.Add(figures.timeOfDayMs, figures.dateDays);
    groups_.CloseEpoch(epochSeq_, t);
    UnionOf(groups_.Kept(), std::nullopt, inView_);
    InViewCounts counts;
    counts.known = inView_.known;
    for (const InViewSatellite &heard : inView_.satellites) {
        ++counts.total;
        ++counts.perSystem[static_cast<std::size_t>(heard.satellite.system)];
        // A satellite counts as filled only when it was heard with a positive SNR and is used in
        // this epoch.
        counts.filled += heard.snr > 0 && open_->Used().Contains(heard.satellite) ? 1 : 0;
    }
    file_.Add(figures, t, counts, openStartHostMs_);
    link_.AddEpoch(t, openBytes_);
    // Emplaced once and then overwritten field by field, so the group storage carries over from
    // one close to the next.
    if (!lastClosed_)
        lastClosed_.emplace();
    lastClosed_->figures = figures;
    lastClosed_->t = t;
    lastClosed_->lastHostMs = openLastHostMs_;
    lastClosed_->used = open_->Used();
    lastClosed_->KeepGroups(groups_.Kept());
    open_.reset();
}

void SentenceStream::Finish()
{
    if (open_)
        CloseEpoch();
}

void SentenceStream::Fill(Summary &summary, std::optional<std::int64_t> baud) const
{
    summary.bytes = bytes_;
    summary.lines = lines_;
    summary.sentences = sentences_;
    const std::int64_t epochs = file_.Epochs();
    // perEpoch: 120 GGA over 60 epochs gives 2.0; with no epoch it stays unknown.
    for (const auto &[address, count] : types_) {
        TypeCount &type = summary.types[address];
        type.count = count;
        if (epochs > 0)
            type.perEpoch = static_cast<double>(count) / static_cast<double>(epochs);
    }
    // The time line is filled before file_, which is handed timeLine_ as well.
    timeLine_.Fill(summary.utc);
    file_.Fill(summary, timeLine_);
    summary.satellites.gsaSystemIds.assign(gsaSystemIds_.begin(), gsaSystemIds_.end());
    summary.satellites.gsvSignals = groups_.Signals();
    link_.Fill(summary.link, baud);
    summary.link.txbufAlloc = txbufAlloc_;
}

EpochView SentenceStream::LastClosed(std::int64_t nowHostMs) const
{
    EpochView view;
    // Before the first close, the view keeps any false.
    if (!lastClosed_)
        return view;
    const ClosedEpoch &closed = *lastClosed_;
    const EpochFigures &figures = closed.figures;
    view.any = true;
    view.date = timeLine_.DateOf(closed.t);
    view.time = TimeText(closed.t, false);
    view.kind = figures.kind;
    view.dimension = figures.dimension;
    view.receiverInvalid = figures.receiverInvalid;
    view.latDeg = figures.latDeg;
    view.lonDeg = figures.lonDeg;
    view.altMslM = figures.altMslM;
    view.speedKn = figures.speedKn;
    view.courseDeg = figures.courseDeg;
    view.usedSource = figures.usedSource;
    view.used = figures.used;
    view.pdop = figures.pdop;
    view.hdop = figures.hdop;
    view.vdop = figures.vdop;
    view.lastHostMs = closed.lastHostMs;
    view.fixChangedHostMs = file_.FixChangedHostMs();
    const bool gsa = figures.usedSource == UsedSource::Gsa;
    InView inView;
    // Unlike at close, groups heard before nowHostMs minus kPanelGroupMs are left out.
    UnionOf(closed.Groups(), nowHostMs - kPanelGroupMs, inView);
    // Per-system in-view counts are zeroed only when the set is known; the bars below then count
    // them up.
    if (inView.known) {
        view.inView = static_cast<std::int64_t>(inView.satellites.size());
        for (SystemCount &count : view.perSystem)
            count.inView = 0;
    }
    // Per-system used counts are copied only for epochs whose used count came from GSA.
    for (std::size_t system = 0; system < kSystemCount; ++system)
        if (gsa)
            view.perSystem[system].used = figures.usedPerSystem[system];
    for (const InViewSatellite &heard : inView.satellites) {
        SatelliteBar bar;
        bar.system = heard.satellite.system;
        bar.number = heard.satellite.number;
        // A negative SNR leaves the bar's SNR unknown.
        if (heard.snr >= 0)
            bar.snr = heard.snr;
        bar.used = heard.snr > 0 && closed.used.Contains(heard.satellite);
        bar.groupHostMs = heard.hostMs;
        view.bars.push_back(bar);
        ++*view.perSystem[static_cast<std::size_t>(bar.system)].inView;
    }
    return view;
}

// Sums the capacities of the buffers that are reused from close to close; types_ and gsaSystemIds_
// are not counted.
std::size_t SentenceStream::RetainedBytes() const
{
    std::size_t bytes =
        groups_.RetainedBytes() + inView_.satellites.capacity() * sizeof(InViewSatellite);
    if (lastClosed_) {
        bytes += lastClosed_->groups.capacity() * sizeof(KeptGroup);
        for (const KeptGroup &group : lastClosed_->groups)
            bytes += group.satellites.capacity() * sizeof(HeardSatellite);
    }
    return bytes;
}

} // namespace kx4::nmea
