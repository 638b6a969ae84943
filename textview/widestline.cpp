/*
 * Tracks the widest line's byte length. Appends rescan from the last measured line; an edit
 * rescans everything only when the store is at most m_rescanBytes, and otherwise only widens.
 */
#include "textview/widestline.h"

#include "textview/textstore.h"

#include <algorithm>

namespace kx4 {

void WidestLine::Appended(const TextStore &store)
{
    measureFrom(store, std::max<qint64>(0, m_measured - 1));
}

void WidestLine::Edited(const TextStore &store)
{
    if (store.ByteSize() <= m_rescanBytes) {
        m_columns = 0;
        measureFrom(store, 0);
        return;
    }
    m_columns = std::max(m_columns, m_editedColumns);
    m_measured = store.LineCount();
}

void WidestLine::measureFrom(const TextStore &store, qint64 line)
{
    const qint64 count = store.LineCount();
    for (; line < count; ++line)
        m_columns = std::max(m_columns, qint64(store.LineAt(line).bytes.size()));
    m_measured = count;
}

} // namespace kx4
