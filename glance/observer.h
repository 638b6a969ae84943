#pragma once
// The observer: reads every batch the port delivers, exactly as the raw record gets it, and
// keeps what the sentences say (a sentence room) and how the line is doing (link health), for
// the panel. It never touches the view, the reports or the status line.
//
// Principles of operation
// - Feed() runs on the UI thread for every batch read. It notes the batch for link health and
//   queues a copy of its bytes; a thread of the observer's own feeds them to the room, so the
//   UI thread never waits for the room. The queue is bounded: a batch that would pass the bound
//   is not observed, and the bytes so left out are counted.
// - Start() begins the counting afresh (the operator's Connect); Reset() too, with the same
//   line. Opened() and Closed() follow an automatic reconnect and a loss without resetting.
// - Snapshot() and SummaryJson() read the room under its lock, on the caller's thread.
//
// Functions
//   Start(framing)   counting from now, on a line of that framing; drops what is queued.
//   Reset()          counting from now on the same line.
//   Opened(), Closed()  the port opened again after a loss, or closed.
//   Feed(batch)      one batch as read; nothing before the first Start.
//   Snapshot()       what the panel shows now.
//   SummaryJson()    the figures of everything observed since Start or Reset, as the summary of
//                    a file of those bytes prints them (file "(port)"); waits for the queue.
//   Drain(waitMs)    waits until every queued batch is observed; false if that takes longer.
//   Version()        changes whenever something was observed, reset or left out.

#include "glance/glancesource.h"
#include "glance/linkhealth.h"
#include "glance/snapshot.h"
#include "glance/typerates.h"
#include "platform/monotonic.h"
#include "receiver/batch.h"

#include <QtGlobal>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace kx4::nmea {
class SentenceRoom;
}

namespace kx4::glance {

struct ObserverLimits {
    qint64 queueBytes = qint64(8) << 20;
    int gatherMs = 50; // the worker lets this long of batches gather before it observes them
};

class Observer final : public GlanceSource {
public:
    explicit Observer(MonotonicClock now = MonotonicMs, ObserverLimits limits = {});
    ~Observer() override;
    Q_DISABLE_COPY_MOVE(Observer)

    void Start(LineFraming framing);
    void Reset() override;
    void Opened();
    void Closed();
    void Feed(const Batch &batch);

    GlanceSnapshot Snapshot() const override;
    std::string SummaryJson() const override;
    bool Drain(int waitMs) const;
    quint64 Version() const override { return m_version.load(std::memory_order_relaxed); }
    qint64 Now() const { return m_now(); }

private:
    struct Queued {
        std::string bytes;
        qint64 hostMs;
    };
    struct Room; // the sentence room and what is sampled from it, under m_roomMutex
    void begin(LineFraming framing);
    void work();
    void observe(std::vector<Queued> &taken, quint64 generation);

    const MonotonicClock m_now;
    const ObserverLimits m_limits;

    // The queue, between the UI thread and the worker.
    mutable std::mutex m_queueMutex;
    mutable std::condition_variable m_wake; // the worker: something queued, the end
    mutable std::condition_variable m_idle; // Drain(): the queue is observed
    std::vector<Queued> m_queue;
    qint64 m_queued = 0;
    bool m_busy = false; // the worker is observing what it took
    bool m_stopping = false;
    quint64 m_generation = 0; // counts Start and Reset: what was queued before is dropped

    mutable std::mutex m_roomMutex;
    std::unique_ptr<Room> m_room;

    // Link health, the UI thread's and the worker's (the receiver's txbuf texts).
    mutable std::mutex m_linkMutex;
    std::optional<LinkHealth> m_link;
    qint64 m_unobserved = 0;
    std::optional<qint64> m_lastBatchMs;

    std::atomic<quint64> m_version{0};
    std::thread m_worker; // last: it starts once everything else is there
};

} // namespace kx4::glance
