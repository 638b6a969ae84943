#pragma once
// The widest line a store holds, in cells, so the view scrolls sideways only as far as there is
// text and shows its horizontal scroll bar only when a line is wider than it.
//
// Lines that arrive are measured as they come. An edit can make any line wider or narrower, so
// it has the whole store measured again while that is cheap; above `rescanBytes` an edit only
// ever widens the figure, to at least `editedColumns`, and what is measured on arrival.
//
// Functions
//   Appended(store)   measures the lines added since the last call (and the one they closed).
//   Edited(store)     after an edit or a clear.
//   Columns()         the widest line's bytes.

#include <QtGlobal>

namespace kx4 {

class TextStore;

class WidestLine final {
public:
    WidestLine(qint64 rescanBytes, qint64 editedColumns) : m_rescanBytes(rescanBytes), m_editedColumns(editedColumns) {}

    void Appended(const TextStore &store);
    void Edited(const TextStore &store);
    qint64 Columns() const { return m_columns; }

private:
    void measureFrom(const TextStore &store, qint64 line);

    qint64 m_rescanBytes;
    qint64 m_editedColumns;
    qint64 m_columns = 0;
    qint64 m_measured = 0; // lines measured
};

} // namespace kx4
