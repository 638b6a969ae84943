#pragma once
// The source of "now" for stamps and report names, so tests can fix the time.

#include <QDateTime>

namespace kx4 {

class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime Now() const = 0;
    // Now() as milliseconds since the epoch, for a stamp per batch read: the system's clock
    // answers it without the local time's conversion (about 2 us a call here).
    virtual qint64 NowMSecs() const { return Now().toMSecsSinceEpoch(); }
};

class SystemClock final : public Clock {
public:
    QDateTime Now() const override { return QDateTime::currentDateTime(); }
    qint64 NowMSecs() const override { return QDateTime::currentMSecsSinceEpoch(); }
};

// A clock that always answers the time it was given (tests, replays).
class FixedClock final : public Clock {
public:
    explicit FixedClock(QDateTime at) : m_at(std::move(at)) {}
    QDateTime Now() const override { return m_at; }
    void Set(QDateTime at) { m_at = std::move(at); }

private:
    QDateTime m_at;
};

} // namespace kx4
