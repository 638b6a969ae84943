#pragma once
// The source of "now" for stamps and report names, so tests can fix the time.

#include <QDateTime>

class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime Now() const = 0;
};

class SystemClock final : public Clock {
public:
    QDateTime Now() const override { return QDateTime::currentDateTime(); }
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
