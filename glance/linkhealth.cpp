/*
 * Turns the arrival time and size of each batch into line figures. Batch updates the quiet gaps,
 * the ended gaps, the never-pausing mark and the 100 ms byte bins, then drops whatever has left
 * the 10 s window. State only reads these, and adds a quiet gap or a gap still under way at nowMs.
 * Opened and Closed move only the points that waiting is measured from, so the counts carry on
 * across a loss.
 */
#include "glance/linkhealth.h"

#include <algorithm>

namespace kx4::glance {

namespace {

constexpr qint64 kBinMs = 100;

} // namespace

LinkHealth::LinkHealth(LineFraming framing, qint64 openedAtMs)
    : m_framing(framing), m_startMs(openedAtMs), m_waitFromMs(openedAtMs), m_quietEndMs(openedAtMs)
{
}

void LinkHealth::Batch(qint64 atMs, qint64 bytes)
{
    if (m_lastBatchMs) {
        const qint64 interval = atMs - *m_lastBatchMs;
        // Each interval of 100 ms or more ends a quiet gap at this batch, and the never-pauses
        // test below measures from that end.
        if (interval >= kQuietGapMs) {
            m_quiet.push_back({atMs, interval});
            m_quietEndMs = atMs;
        }
    }
    // A gap is measured from the last batch or the opening, and counts only while the port is
    // open.
    if (m_open && atMs - m_waitFromMs > kGapMs)
        ++m_gaps;
    // Example: with batches 50 ms apart after a quiet gap that ended at 1000 ms, the batch at 2050
    // ms is more than 1000 ms past it and marks the line as never pausing.
    if (atMs - m_quietEndMs > kNeverPausesMs)
        m_neverPausedAtMs = atMs;
    m_lastBatchMs = atMs;
    m_waitFromMs = atMs;
    // The bin is the batch time rounded down to 100 ms, so a batch at 12 345 ms adds to the bin
    // starting at 12 300.
    const qint64 bin = atMs - atMs % kBinMs;
    if (m_bins.empty() || m_bins.back().startMs != bin)
        m_bins.push_back({bin, 0});
    m_bins.back().bytes += bytes;
    forget(atMs);
}

void LinkHealth::Opened(qint64 atMs)
{
    m_open = true;
    m_lastBatchMs.reset(); // the time closed was no pause of the receiver's
    m_waitFromMs = atMs;
    // Never-pauses also counts from the opening, not from a quiet gap before the loss.
    m_quietEndMs = atMs;
}

void LinkHealth::Closed()
{
    m_open = false;
}

void LinkHealth::TxbufCount(qint64 count, qint64 atMs)
{
    // Only a rise stamps a new time, so sampling the same count again does not restart the
    // warning.
    if (count > m_txbufCount)
        m_txbufAtMs = atMs;
    m_txbufCount = count;
}

void LinkHealth::forget(qint64 nowMs)
{
    // A bin goes only once all of its 100 ms lie at or before the window's start.
    while (!m_bins.empty() && m_bins.front().startMs + kBinMs <= nowMs - kWindowMs)
        m_bins.pop_front();
    while (!m_quiet.empty() && m_quiet.front().endMs <= nowMs - kWindowMs)
        m_quiet.pop_front();
}

LinkState LinkHealth::State(qint64 nowMs) const
{
    LinkState state;
    state.framing = m_framing;
    // Example: 4 s after the opening the window is 4000 ms, 300 ms after it is 1000 ms, and from
    // 10 s on it is 10 000 ms.
    const qint64 windowMs = std::clamp(nowMs - m_startMs, qint64(1000), kWindowMs);
    qint64 bytes = 0;
    for (const Bin &bin : m_bins)
        if (bin.startMs > nowMs - windowMs - kBinMs && bin.startMs <= nowMs)
            bytes += bin.bytes;
    if (m_framing.baud > 0 && m_framing.bitsPerByte > 0) {
        // Example: 9600 baud at 10 bits a byte carries 960 bytes a second, so 4800 bytes in a 10 s
        // window read as 50%.
        const double carried = double(windowMs) / 1000.0 * double(m_framing.baud) / m_framing.bitsPerByte;
        state.usePercent = 100.0 * double(bytes) / carried;
    }
    qint64 longest = 0;
    for (const Quiet &quiet : m_quiet)
        if (quiet.endMs > nowMs - kWindowMs)
            longest = std::max(longest, quiet.lengthMs);
    if (m_open && m_lastBatchMs && nowMs - *m_lastBatchMs >= kQuietGapMs)
        longest = std::max(longest, nowMs - *m_lastBatchMs); // one under way
    state.longestQuietS = double(longest) / 1000.0;
    state.gaps = m_gaps;
    // A gap under way shows in state.gaps without touching m_gaps; Batch counts it once a batch
    // ends it.
    if (m_open && nowMs - m_waitFromMs > kGapMs) {
        ++state.gaps;
        state.noDataForS = (nowMs - m_waitFromMs) / 1000;
    }
    state.neverPauses = m_neverPausedAtMs && nowMs - *m_neverPausedAtMs <= kHoldMs;
    // The warning holds for 70 s after the count last rose: the 60 s window plus the 10 s hold.
    state.txbufWarning = m_txbufAtMs && nowMs - *m_txbufAtMs <= kTxbufMs + kHoldMs;
    state.txbufCount = m_txbufCount;
    return state;
}

} // namespace kx4::glance
