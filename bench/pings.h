#pragma once
// The window's ping, as the end-to-end benchmarks measure it: an event posted with the time it
// was posted, and how long each waited for the event loop.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QList>
#include <QObject>

#include <algorithm>

// Takes the pings: each carries the time it was posted.
class PingReceiver final : public QObject {
public:
    static constexpr QEvent::Type kPing = QEvent::Type(QEvent::User + 19);
    struct Ping final : QEvent {
        explicit Ping(qint64 at) : QEvent(kPing), postedAt(at) {}
        qint64 postedAt;
    };
    explicit PingReceiver(const QElapsedTimer &clock) : m_clock(clock) {}
    QList<qint64> waits; // microseconds

protected:
    bool event(QEvent *e) override
    {
        if (e->type() != kPing)
            return QObject::event(e);
        waits << (m_clock.nsecsElapsed() / 1000 - static_cast<Ping *>(e)->postedAt);
        return true;
    }

private:
    const QElapsedTimer &m_clock;
};

// The p-quantile of `values` (microseconds), in milliseconds; 0 for none.
inline double percentile(QList<qint64> values, double p)
{
    if (values.isEmpty())
        return 0;
    std::sort(values.begin(), values.end());
    return double(values[std::min<qsizetype>(values.size() - 1, qsizetype(p * double(values.size())))]) / 1000.0;
}
