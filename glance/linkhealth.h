#pragma once
// The serial line's health as the batches' arrival times show it: how much of the line is in
// use, its quiet gaps, whether the receiver ever pauses, its own "txbuf alloc" complaints, and
// gaps without data. Times are the host's monotonic milliseconds, given by the caller, so the
// figures are computed without a clock of their own.
//
// - Line use: bytes of the last 10 s against what the line carries in that time (baud over the
//   framing's bits a byte); the first 10 s after the port opened use the time since (at least
//   1 s).
// - A quiet gap is an interval of at least 100 ms between two batches. A receiver that never
//   leaves one for more than a second as a batch arrives fills its line; so does one that said
//   "txbuf alloc" in the last 60 s. Either warning is held 10 s after it last applied.
// - A gap is more than 3 s without a batch while the port is open (since the last batch or the
//   opening); one under way counts already and says for how long.

#include <QtGlobal>

#include <deque>
#include <optional>

namespace kx4::glance {

struct LineFraming {
    qint64 baud = 9600;
    double bitsPerByte = 10; // start bit, data bits, parity, stop bits
    bool pseudoTerminal = false;
    bool operator==(const LineFraming &) const = default;
};

struct LinkState {
    LineFraming framing;
    std::optional<double> usePercent; // unknown before anything could be measured
    double longestQuietS = 0;         // the longest quiet gap of the last 10 s
    qint64 gaps = 0;
    std::optional<qint64> noDataForS; // while a gap runs
    bool neverPauses = false;
    bool txbufWarning = false;
    qint64 txbufCount = 0;
    bool Saturated() const { return neverPauses || txbufWarning; }
    bool operator==(const LinkState &) const = default;
};

class LinkHealth final {
public:
    static constexpr qint64 kWindowMs = 10'000;
    static constexpr qint64 kQuietGapMs = 100;
    static constexpr qint64 kNeverPausesMs = 1'000;
    static constexpr qint64 kTxbufMs = 60'000;
    static constexpr qint64 kHoldMs = 10'000;
    static constexpr qint64 kGapMs = 3'000;

    // The port opened at `openedAtMs`: everything counts from there.
    LinkHealth(LineFraming framing, qint64 openedAtMs);

    void Batch(qint64 atMs, qint64 bytes);
    // The port opened again after a loss (the counts go on) or closed.
    void Opened(qint64 atMs);
    void Closed();
    // The receiver's "txbuf alloc" texts so far, as last counted at `atMs`.
    void TxbufCount(qint64 count, qint64 atMs);

    LinkState State(qint64 nowMs) const;
    const LineFraming &Framing() const { return m_framing; }

private:
    struct Bin {
        qint64 startMs;
        qint64 bytes;
    };
    struct Quiet {
        qint64 endMs;
        qint64 lengthMs;
    };
    void forget(qint64 nowMs);

    LineFraming m_framing;
    qint64 m_startMs;                          // when the counting began
    bool m_open = true;
    std::optional<qint64> m_lastBatchMs;       // since the port last opened
    qint64 m_waitFromMs;                       // the last batch or the opening
    qint64 m_quietEndMs;                       // the end of the last quiet gap, or the opening
    std::optional<qint64> m_neverPausedAtMs;   // the last batch that found no pause for 1 s
    std::optional<qint64> m_txbufAtMs;
    qint64 m_txbufCount = 0;
    qint64 m_gaps = 0;                         // ended ones
    std::deque<Bin> m_bins;                    // bytes per 100 ms of the last 10 s
    std::deque<Quiet> m_quiet;                 // quiet gaps of the last 10 s
};

} // namespace kx4::glance
