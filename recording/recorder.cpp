#include "recording/recorder.h"

#include "platform/clock.h"
#include "platform/exceptions.h"
#include "platform/exceptionsink.h"
#include "recording/recordfile.h"

#include <QDateTime>
#include <QFileInfo>

#include <chrono>
#include <condition_variable>
#include <optional>
#include <system_error>
#include <vector>

#ifndef _WIN32
#include <csignal>
#include <pthread.h>
namespace kx4 {

#endif

namespace {

// The writer is woken early once this much waits, so a flood is written in large pieces.
constexpr qint64 kWakeBytes = 64 * 1024;
// How often the writer looks whether the name still holds its file.
constexpr std::chrono::milliseconds kNameCheckInterval{500};

// Bytes of one local day, in the order they came.
struct Chunk {
    QDate day;
    QByteArray bytes;
};

// A write into a FIFO whose reader has gone raises SIGPIPE in the writing thread, which would
// end the program: blocked here, the write fails with EPIPE instead.
void blockBrokenPipe()
{
#ifndef _WIN32
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
#endif
}

} // namespace

// What the UI thread and the writer share; the writer holds it as long as it runs, so a writer
// left behind by Stop() finishes on its own.
struct Recorder::Session {
    Session(QString path, RecordFormat format, FreeSpaceQuery freeSpace, RecorderLimits limits)
        : path(std::move(path)), format(format), freeSpace(std::move(freeSpace)), limits(limits)
    {
    }

    // The first failure ends the session: nothing more is taken or written. A failure met by
    // the writer is told once the file is closed, so after it nothing of the session can fail.
    void Fail(const Exception &met, bool tellNow)
    {
        const std::lock_guard lock(mutex);
        if (failed)
            return;
        failed = true;
        firstFailure.emplace(met);
        chunks.clear();
        wake.notify_one();
        if (tellNow)
            tell();
    }

    // Under the mutex.
    void tell()
    {
        if (firstFailure && deliver)
            deliver(*firstFailure, refused);
        deliver = nullptr;
        madeAgain = nullptr;
    }

    void TellMadeAgain()
    {
        const std::lock_guard lock(mutex);
        if (madeAgain)
            madeAgain();
    }

    void Write(); // the writer thread

    const QString path;
    const RecordFormat format;
    const FreeSpaceQuery freeSpace;
    const RecorderLimits limits;

    std::mutex mutex;
    std::condition_variable wake;  // the writer: much waits, the end, a failure
    std::condition_variable ended; // Stop(): the writer is done
    std::vector<Chunk> chunks;
    qint64 held = 0;       // bytes queued and being written
    bool stopping = false; // write what is queued, then end
    bool failed = false;
    std::optional<StoredException> firstFailure;
    bool refused = false; // the failure: another recorder holds the file
    bool done = false;
    // Post a failure, and the file made again, to the UI thread; empty once nobody is there to
    // take them.
    std::function<void(const Exception &, bool refused)> deliver;
    std::function<void()> madeAgain;
};

void Recorder::Session::Write()
{
    blockBrokenPipe();
    RecordFile file(path, format, freeSpace);
    file.OnMadeAgain = [this] { TellMadeAgain(); };
    try {
        file.Open();
        auto checked = std::chrono::steady_clock::now();
        for (bool last = false; !last;) {
            std::vector<Chunk> taken;
            {
                std::unique_lock lock(mutex);
                wake.wait_for(lock, std::chrono::milliseconds(limits.flushIntervalMs),
                              [this] { return stopping || failed || held >= kWakeBytes; });
                if (failed)
                    break;
                taken.swap(chunks);
                last = stopping; // Feed takes nothing once stopping is set
            }
            qint64 written = 0;
            for (const Chunk &chunk : taken) {
                file.Write(chunk.bytes, chunk.day);
                written += chunk.bytes.size();
            }
            taken.clear();
            {
                const std::lock_guard lock(mutex);
                held -= written;
            }
            // What was written since the last check is kept until this one sees it named.
            if (const auto now = std::chrono::steady_clock::now(); last || now - checked >= kNameCheckInterval) {
                file.CheckStillNamed();
                checked = now;
            }
        }
    } catch (const Exception &met) {
        {
            const std::lock_guard lock(mutex);
            refused = file.Refused();
        }
        Fail(met, false);
    }
    file.Close();
    const std::lock_guard lock(mutex);
    tell();
    done = true;
    ended.notify_all();
}

Recorder::Recorder(const Clock &clock, ExceptionSink &failures, RecorderLimits limits,
                   FreeSpaceQuery freeSpace)
    : m_clock(clock), m_failures(failures), m_limits(limits),
      m_freeSpace(std::move(freeSpace))
{
}

Recorder::~Recorder()
{
    Stop();
}

bool Recorder::Recording() const
{
    const std::lock_guard lock(m_mutex);
    return m_session != nullptr;
}

QString Recorder::Path() const
{
    const std::lock_guard lock(m_mutex);
    return m_session ? m_session->path : QString();
}

void Recorder::Start(const QString &path, RecordFormat format)
{
    Stop();
    const QString absolute = QFileInfo(path).absoluteFilePath();
    auto session = std::make_shared<Session>(absolute, format, m_freeSpace, m_limits);
    const quint64 generation = m_generation + 1;
    session->deliver = [this, generation](const Exception &failure, bool refused) {
        QMetaObject::invokeMethod(
            &m_uiThread,
            [this, generation, refused, stored = StoredException(failure)] { failed(generation, stored, refused); },
            Qt::QueuedConnection);
    };
    session->madeAgain = [this, absolute] {
        QMetaObject::invokeMethod(
            &m_uiThread, [this, absolute] { m_failures.Note("Recorder", RecordFile::MadeAgainMessage(absolute)); },
            Qt::QueuedConnection);
    };
    m_refusedPath.clear();
    m_format = format;
    m_stamped = StampedLines();
    m_lastDay = QDate();
    m_dayUntil = std::numeric_limits<qint64>::min();
    const std::lock_guard lock(m_mutex);
    try {
        m_writer = std::thread([session] { session->Write(); });
    } catch (const std::system_error &) {
        throw EOutOfResources(RecordFile::StoppedMessage(absolute, QStringLiteral("no thread to write it")));
    }
    m_session = std::move(session);
    m_generation = generation;
}

void Recorder::Feed(const char *data, std::size_t count)
{
    std::shared_ptr<Session> session;
    {
        const std::lock_guard lock(m_mutex);
        session = m_session;
    }
    if (!session || count == 0)
        return;
    // Only the stamped format needs the time; the raw one the day alone.
    const QDateTime at = m_format == RecordFormat::Stamped ? m_clock.Now() : QDateTime();
    const QDate day = at.isValid() ? at.date() : today();
    std::unique_lock lock(session->mutex);
    if (session->failed || session->stopping)
        return;
    if (session->held + qint64(count) > m_limits.queueBytes) {
        lock.unlock();
        overflow(*session);
        return;
    }
    std::vector<Chunk> &chunks = session->chunks;
    if (chunks.empty() || chunks.back().day != day)
        chunks.push_back({day, QByteArray()});
    QByteArray &bytes = chunks.back().bytes;
    const qsizetype before = bytes.size();
    if (m_format == RecordFormat::Stamped) {
        if (day != m_lastDay) // a new part begins on a line of its own
            m_stamped.BreakLine();
        m_stamped.Append(bytes, data, count, at);
    } else {
        bytes.append(data, qsizetype(count));
    }
    m_lastDay = day;
    session->held += bytes.size() - before;
    if (session->held > m_limits.queueBytes) {
        lock.unlock();
        overflow(*session);
        return;
    }
    if (session->held >= kWakeBytes)
        session->wake.notify_one();
}

// The clock's day, its local time converted only once the day last seen is over: the
// conversion costs a look at the system's time zone file each time, and Feed runs each batch.
QDate Recorder::today()
{
    const qint64 now = m_clock.NowMSecs();
    if (now >= m_dayFrom && now < m_dayUntil)
        return m_day;
    const QDateTime at = m_clock.Now();
    QDateTime from(at), until(at);
    from.setTime(QTime(0, 0));
    until.setDate(at.date().addDays(1));
    until.setTime(QTime(0, 0));
    m_day = at.date();
    m_dayFrom = from.toMSecsSinceEpoch();
    m_dayUntil = until.toMSecsSinceEpoch();
    return m_day;
}

void Recorder::overflow(Session &session)
{
    session.Fail(EWriteError(RecordFile::StoppedMessage(
                     session.path, QStringLiteral("the disk does not keep up (%1 MiB wait to be written)")
                                       .arg(m_limits.queueBytes >> 20))),
                 true);
}

void Recorder::Stop() noexcept
{
    std::shared_ptr<Session> session;
    std::thread writer;
    {
        const std::lock_guard lock(m_mutex);
        session.swap(m_session);
        writer.swap(m_writer);
    }
    if (!session)
        return;
    std::unique_lock lock(session->mutex);
    session->stopping = true;
    session->wake.notify_one();
    const bool done = session->ended.wait_for(lock, std::chrono::milliseconds(m_limits.stopWaitMs),
                                              [&session] { return session->done; });
    session->deliver = nullptr;
    session->madeAgain = nullptr;
    lock.unlock();
    if (!writer.joinable())
        return;
    if (done)
        writer.join();
    else
        writer.detach(); // a hung disk: the writer finishes, or the process ends, without us
}

// On the UI thread. A failure of the recording under way ends it before the sink hears of it;
// one of a recording already stopped (its last bytes could not be written) is still told.
void Recorder::failed(quint64 generation, const StoredException &failure, bool refused)
{
    std::shared_ptr<Session> session;
    {
        const std::lock_guard lock(m_mutex);
        if (m_session && m_generation == generation) {
            session.swap(m_session);
            if (m_writer.joinable())
                m_writer.detach(); // it ends by itself, and its close may hang on a hung disk
        }
    }
    if (session) {
        const std::lock_guard lock(session->mutex);
        session->deliver = nullptr;
        session->madeAgain = nullptr;
        if (refused)
            m_refusedPath = session->path;
    }
    m_failures.Log(failure);
    if (session && OnStopped)
        OnStopped();
}

} // namespace kx4
