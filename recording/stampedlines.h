#pragma once
// The stamped format's lines. A received line starts a record line: the stamp of the batch its
// first byte came in, a space, then the line's bytes exactly as received up to and including
// its line feed (CR, NUL and marker bytes included). Bytes after the last line feed are an
// open line: written at once, behind their stamp, and continued by the next batch without a
// new stamp, so the file is never behind the port waiting for a line to end.
//
// Functions
//   ArrivalStamp(at)   "2026-12-17T14:07:09.123+01:00": local time, milliseconds, UTC offset.
//   Append(out, ...)   appends the record lines of one batch that arrived at `at` to `out`.
//   BreakLine()        the next byte starts a stamped line of its own, even inside an open line
//                      (a new part of the record begins).
//   LineOpen()         bytes of a line without its line feed have been appended.

#include <QByteArray>
#include <QDateTime>

#include <cstddef>

namespace kx4 {

class StampedLines final {
public:
    static QByteArray ArrivalStamp(const QDateTime &at);

    void Append(QByteArray &out, const char *data, std::size_t count, const QDateTime &at);
    void BreakLine() { m_lineOpen = false; }
    bool LineOpen() const { return m_lineOpen; }

private:
    const QByteArray &stampOf(const QDateTime &at);

    bool m_lineOpen = false;
    QDateTime m_stampedAt; // the time m_stamp was made for: a batch's lines share one stamp
    QByteArray m_stamp;
};

} // namespace kx4
