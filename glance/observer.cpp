/*
 * Feed notes each batch in link health on the caller's thread and copies its bytes into a bounded
 * queue. The worker thread, started by the constructor, lets batches gather, swaps the queue out
 * and feeds it to the sentence room. It then samples type counts and txbuf texts at most every 250
 * ms of batch time. A generation number, raised by begin, ties the queue to the room, so batches
 * taken before a Start or Reset never reach the new room. The queue, room and link mutexes are
 * never held together, and m_version rises after a start, an observation or a left-out batch.
 */
#include "glance/observer.h"

#include "glance/logcategory.h"
#include "nmea/sentenceroom.h"
#include "nmea/summaryjson.h"

#include <chrono>

namespace kx4::glance {

namespace {

// Much waiting wakes the worker before its gathering time is up.
constexpr qint64 kWakeBytes = 64 * 1024;
// How often the worker counts the room's types and txbuf texts, in the batches' host time.
constexpr qint64 kSampleMs = 250;
// The file name that the summary figures carry for bytes read from the port.
const std::string kPortName = "(port)";

} // namespace

struct Observer::Room {
    // The rates count from startMs, so early rates divide by the time since the start.
    Room(LineFraming framing, qint64 startMs, quint64 generation)
        : framing(framing), rates(startMs), generation(generation)
    {
    }
    nmea::SentenceRoom sentences;
    const LineFraming framing;
    TypeRates rates;
    const quint64 generation;
    // Unset until the first sample, so the first group observed samples at once.
    std::optional<qint64> sampledAtMs;
};

Observer::Observer(MonotonicClock now, ObserverLimits limits)
    : m_now(std::move(now)), m_limits(limits), m_worker([this] { work(); })
{
}

Observer::~Observer()
{
    {
        // m_stopping is set and notified under the queue mutex, so the worker cannot miss it
        // between testing its predicate and waiting.
        const std::lock_guard lock(m_queueMutex);
        m_stopping = true;
        m_wake.notify_one();
    }
    // The worker is joined before any member is destroyed, because it uses them until it returns.
    m_worker.join();
}

void Observer::Start(LineFraming framing)
{
    begin(framing);
}

void Observer::Reset()
{
    // The framing is taken from the current link; before any Start there is no link, so Reset does
    // nothing.
    std::optional<LineFraming> framing;
    {
        const std::lock_guard lock(m_linkMutex);
        if (m_link)
            framing = m_link->Framing();
    }
    if (framing)
        begin(*framing);
}

void Observer::begin(LineFraming framing)
{
    const qint64 now = m_now();
    quint64 generation;
    {
        const std::lock_guard lock(m_queueMutex);
        // Emptying the queue and raising the generation under one lock means a worker holding
        // older batches finds its generation stale: it neither feeds them to the new room nor
        // subtracts their bytes from the new m_queued.
        m_queue.clear();
        m_queued = 0;
        generation = ++m_generation;
    }
    {
        const std::lock_guard lock(m_roomMutex);
        m_room = std::make_unique<Room>(framing, now, generation);
    }
    {
        const std::lock_guard lock(m_linkMutex);
        m_link.emplace(framing, now);
        m_unobserved = 0;
        m_lastBatchMs.reset();
    }
    m_version.fetch_add(1, std::memory_order_relaxed);
}

void Observer::Opened()
{
    const std::lock_guard lock(m_linkMutex);
    if (m_link)
        m_link->Opened(m_now());
}

void Observer::Closed()
{
    const std::lock_guard lock(m_linkMutex);
    if (m_link)
        m_link->Closed();
}

void Observer::Feed(const Batch &batch)
{
    const auto size = qint64(batch.bytes.size());
    {
        const std::lock_guard lock(m_linkMutex);
        // Nothing is noted or queued for an empty batch, or before the first Start.
        if (!m_link || size == 0)
            return;
        m_link->Batch(batch.hostMs, size);
        m_lastBatchMs = batch.hostMs;
    }
    bool observed = false;
    {
        const std::lock_guard lock(m_queueMutex);
        // A batch is queued whole or not at all: with 8 MiB minus 10 bytes waiting, a 100-byte
        // batch is left out entirely.
        if (m_queued + size <= m_limits.queueBytes) {
            const bool wasEmpty = m_queue.empty();
            m_queue.push_back({std::string(batch.bytes), batch.hostMs});
            m_queued += size;
            observed = true;
            // The first batch wakes the worker and so starts its gathering wait; reaching 64 KiB
            // wakes it again and ends that wait early; other batches send no wake.
            if (wasEmpty || m_queued >= kWakeBytes)
                m_wake.notify_one();
        }
    }
    // Left-out bytes are counted under the link mutex because Snapshot reads them there, and the
    // message is logged only for the first since Start or Reset.
    if (!observed) {
        const std::lock_guard lock(m_linkMutex);
        if (m_unobserved == 0)
            qCInfo(lcGlance, "The observer falls behind: batches go unobserved");
        m_unobserved += size;
        m_version.fetch_add(1, std::memory_order_relaxed);
    }
}

void Observer::work()
{
    std::vector<Queued> taken;
    std::unique_lock lock(m_queueMutex);
    for (;;) {
        // The first wait lasts until something is queued; the second lets batches gather for
        // gatherMs, cut short by stopping or by 64 KiB waiting.
        m_wake.wait(lock, [this] { return m_stopping || !m_queue.empty(); });
        m_wake.wait_for(lock, std::chrono::milliseconds(m_limits.gatherMs),
                        [this] { return m_stopping || m_queued >= kWakeBytes; });
        if (m_stopping)
            return;
        if (m_queue.empty()) // Start or Reset emptied it while the batches gathered
            continue;
        // The batches leave in one swap, so Feed can queue more while these are observed; m_queued
        // keeps counting them until they are done, so the bound also covers batches being
        // observed.
        taken.swap(m_queue);
        const qint64 takenBytes = m_queued;
        const quint64 generation = m_generation;
        // m_busy tells Drain that batches are still being observed even though the queue is empty.
        m_busy = true;
        lock.unlock();
        observe(taken, generation);
        taken.clear();
        lock.lock();
        if (generation == m_generation) // else Start or Reset emptied the queue already
            m_queued -= takenBytes;
        m_busy = false;
        m_idle.notify_all();
    }
}

void Observer::observe(std::vector<Queued> &taken, quint64 generation)
{
    if (taken.empty())
        return;
    // The txbuf count is read under the room lock and handed to link health only after that lock
    // is released.
    std::optional<std::pair<qint64, qint64>> txbuf; // count, at
    // One batch under the lock at a time: a snapshot waits for one batch at most, not a flood.
    for (const Queued &batch : taken) {
        const std::lock_guard lock(m_roomMutex);
        // A Start or Reset since these batches were taken has replaced the room, so the rest are
        // dropped.
        if (!m_room || m_room->generation != generation)
            return;
        m_room->sentences.Feed(batch.bytes, batch.hostMs);
    }
    {
        const std::lock_guard lock(m_roomMutex);
        if (!m_room || m_room->generation != generation)
            return;
        Room &room = *m_room;
        const qint64 last = taken.back().hostMs;
        // Example: groups ending at 1000 and 1100 ms sample only at 1000, because 100 ms is under
        // 250; a group ending at 1260 ms samples again.
        if (!room.sampledAtMs || last - *room.sampledAtMs >= kSampleMs) {
            // Types and txbufAlloc are running totals since the room began; TypeRates turns them
            // into differences, and TxbufCount reacts only to a rise.
            const nmea::Summary figures = room.sentences.Figures(kPortName, std::nullopt);
            room.rates.Sample(last, figures.types);
            room.sampledAtMs = last;
            txbuf.emplace(figures.link.txbufAlloc, last);
        }
    }
    if (txbuf) {
        const std::lock_guard lock(m_linkMutex);
        if (m_link)
            m_link->TxbufCount(txbuf->first, txbuf->second);
    }
    m_version.fetch_add(1, std::memory_order_relaxed);
}

bool Observer::Drain(int waitMs) const
{
    std::unique_lock lock(m_queueMutex);
    // The wait returns true once the queue is empty and the worker is idle, or at once when
    // stopping; it returns false if waitMs passes first.
    return m_idle.wait_for(lock, std::chrono::milliseconds(waitMs),
                           [this] { return m_stopping || (m_queue.empty() && !m_busy); });
}

GlanceSnapshot Observer::Snapshot() const
{
    GlanceSnapshot snapshot;
    snapshot.nowMs = m_now();
    {
        const std::lock_guard lock(m_roomMutex);
        if (!m_room)
            return snapshot;
        snapshot.counting = true;
        snapshot.epoch = m_room->sentences.Shown(snapshot.nowMs);
        const nmea::Summary figures = m_room->sentences.Figures(kPortName, std::nullopt);
        snapshot.sentences = figures.sentences;
        snapshot.notNmea = figures.lines.notNmea;
        snapshot.observedBytes = figures.bytes;
        snapshot.rates = m_room->rates.Rates(snapshot.nowMs);
    }
    // The link is read after the room lock is released, so a snapshot can hold a batch in link
    // health that the room has not observed yet.
    const std::lock_guard lock(m_linkMutex);
    if (m_link)
        snapshot.link = m_link->State(snapshot.nowMs);
    snapshot.unobservedBytes = m_unobserved;
    snapshot.lastBatchMs = m_lastBatchMs;
    return snapshot;
}

std::string Observer::SummaryJson() const
{
    // After a 5 s timeout the summary still answers, but only with what was observed so far.
    if (!Drain(5000))
        qCWarning(lcGlance, "The summary leaves out batches still waiting to be observed");
    const std::lock_guard lock(m_roomMutex);
    // Before any Start, the summary is that of an empty room with no baud.
    if (!m_room)
        return nmea::SummaryJson(nmea::SentenceRoom().Figures(kPortName, std::nullopt));
    return nmea::SummaryJson(m_room->sentences.Figures(kPortName, m_room->framing.baud));
}

} // namespace kx4::glance
