#pragma once
// The recorder: every batch of bytes the port delivers, as received, into a file, written on a
// thread of its own so that no disk ever holds up the UI thread.
//
// Principles of operation
// - Feed() runs on the UI thread for every batch read, before anything interprets it. It takes
//   the batch's arrival time from the clock (for the raw format only its day, the local time
//   converted once a day), turns it into the format's bytes (raw: the batch itself; stamped:
//   StampedLines), and queues them; it never waits on the disk.
// - The writer thread opens the file (a FIFO nobody reads blocks it there) and writes what is
//   queued whenever a flush interval passes or much is waiting, so the file is never more than
//   the interval (250 ms) and one write behind the port. Every half second, and once more at
//   the end, it has RecordFile see whether the name still holds the file; RecordFile does the
//   rest: the lock, the daily parts, the free-space floor, a removed file made again with
//   what was written since the last look (told to the failure sink as one entry, a note from
//   "Recorder").
// - A file that another recorder holds (another window or program) is refused with one failure
//   like any other; RefusedPath() then names it until the next Start.
// - Memory is bounded: bytes queued and being written are at most the queue limit (16 MiB). A
//   batch that would pass it stops the recording instead: the disk does not keep up. Beside
//   them the file keeps what it wrote until the name is seen to hold it: at most 4 MiB and
//   one write (RecordFile).
// - Any failure stops the recording with one failure, an exception of the program's family
//   naming the file, delivered later on the UI thread to the failure sink it is given (never
//   from inside Feed), and then OnStopped is called. Nothing else is written after it; the
//   program goes on.
// - Stop() writes what is queued and closes the file, waiting for the writer at most the stop
//   bound (2 s). A writer that is still busy then (a hung disk) is left to finish on its own;
//   when the process ends first, what it had not written is lost: at most the queue limit.
//   Stop() needs no event loop and may be called from any end of the program.
//
// Functions
//   Start(path, format)   records into `path` from now on (a recording under way is stopped
//                         first); returns at once, a failure to create the file comes later.
//   Feed(batch)           one batch as read from the port; nothing while not recording.
//   Feed(data, count)     the same for bytes alone.
//   Stop()                ends the recording, writing what is queued (see above).
//   Recording()           true from Start until Stop or a failure.
//   Path(), Format()      what is recorded now: the absolute path, the format.
//   RefusedPath()         the file the last recording was refused, another recorder holding
//                         it; empty when it was not.
//   OnStopped             called on the UI thread when a failure has ended the recording.

#include "platform/freespace.h"
#include "receiver/batch.h"
#include "recording/recordformat.h"
#include "recording/stampedlines.h"

#include <QDate>
#include <QObject>
#include <QString>

#include <cstddef>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <thread>

namespace kx4 {

class Clock;
class ExceptionSink;
class StoredException;

struct RecorderLimits {
    qint64 queueBytes = qint64(16) << 20; // queued and being written
    int flushIntervalMs = 250;
    int stopWaitMs = 2000;
};

class Recorder final {
public:
    Recorder(const Clock &clock, ExceptionSink &failures, RecorderLimits limits = {},
             FreeSpaceQuery freeSpace = SystemFreeSpace);
    ~Recorder(); // stops a recording under way
    Q_DISABLE_COPY_MOVE(Recorder)

    void Start(const QString &path, RecordFormat format);
    void Feed(const kx4::Batch &batch) { Feed(batch.bytes.data(), batch.bytes.size()); }
    void Feed(const char *data, std::size_t count);
    void Stop() noexcept;

    bool Recording() const;
    QString Path() const;
    RecordFormat Format() const { return m_format; }
    QString RefusedPath() const { return m_refusedPath; }

    std::function<void()> OnStopped;

private:
    struct Session;
    void overflow(Session &session);
    void failed(quint64 generation, const StoredException &failure, bool refused);
    QDate today();

    const Clock &m_clock;
    ExceptionSink &m_failures;
    RecorderLimits m_limits;
    FreeSpaceQuery m_freeSpace;
    QObject m_uiThread; // failures are delivered in its thread's event loop
    mutable std::mutex m_mutex; // m_session and m_writer, for a Stop() from any end
    std::shared_ptr<Session> m_session;
    std::thread m_writer;
    quint64 m_generation = 0; // counts the sessions: a failure names the one it ended

    // The UI thread's side of the format.
    RecordFormat m_format = RecordFormat::Raw;
    QString m_refusedPath;
    StampedLines m_stamped;
    QDate m_lastDay; // of the last batch fed
    // The day today() last converted and its bounds (ms since the epoch, until excluded).
    QDate m_day;
    qint64 m_dayFrom = 0;
    qint64 m_dayUntil = std::numeric_limits<qint64>::min();
};

} // namespace kx4
