#include "textview/textfind.h"

#include <QElapsedTimer>

#include <algorithm>

namespace kx4 {

namespace {

constexpr qint64 kStepBytes = 64 * 1024; // positions one step looks at; a slice takes several

} // namespace

FindSession::FindSession(const TextStore &store, QObject *parent) : QObject(parent), m_store(store)
{
    m_work.setSingleShot(true);
    m_work.setInterval(0);
    connect(&m_work, &QTimer::timeout, this, [this] { work(); });
    Read(store);
}

void FindSession::Start(qint64 origin, SearchDirection direction)
{
    m_started = true;
    m_origin = std::clamp<qint64>(origin, 0, m_store.ByteSize());
    restart(direction);
}

void FindSession::Stop()
{
    m_started = false;
    m_search.reset();
    m_work.stop();
}

void FindSession::SetText(std::string bytes)
{
    if (bytes == m_text)
        return;
    m_text = std::move(bytes);
    restart(SearchDirection::Forward);
}

void FindSession::SetCaseSensitive(bool on)
{
    if (on == m_caseSensitive)
        return;
    m_caseSensitive = on;
    restart(SearchDirection::Forward);
}

// Positions held so far mean nothing for a new text or an edited store.
void FindSession::restart(SearchDirection direction)
{
    m_needle = SearchNeedle(m_text, m_caseSensitive);
    m_edits = m_store.EditCount();
    m_origin = std::min(m_origin, m_store.ByteSize());
    m_current.reset();
    m_note.clear();
    restartCount();
    m_search.reset();
    if (!m_started)
        return;
    if (m_text.empty()) {
        emit CurrentChanged();
        tellTexts();
        return;
    }
    search(m_origin, direction, Kind::Typed);
}

void FindSession::restartCount()
{
    m_countAt = 0;
    m_total = 0;
    m_number = 0;
}

void FindSession::Next()
{
    if (!m_started || m_text.empty())
        return;
    if (m_search && m_kind == Kind::MovedByOne && m_direction == SearchDirection::Forward)
        return; // the search under way lands on the next one
    search(m_current ? m_current->from + 1 : m_origin, SearchDirection::Forward, m_current ? Kind::MovedByOne : Kind::Moved);
}

void FindSession::Previous()
{
    if (!m_started || m_text.empty())
        return;
    if (m_search && m_kind == Kind::MovedByOne && m_direction == SearchDirection::Backward)
        return;
    search(m_current ? m_current->from : m_origin, SearchDirection::Backward, m_current ? Kind::MovedByOne : Kind::Moved);
}

void FindSession::search(qint64 from, SearchDirection direction, Kind kind)
{
    m_searchFrom = std::clamp<qint64>(from, 0, m_store.ByteSize());
    m_searchSize = m_store.ByteSize();
    m_direction = direction;
    m_kind = kind;
    m_search.emplace(m_store, m_needle, m_searchFrom, direction);
    schedule();
    tellTexts();
}

bool FindSession::Counted() const
{
    return m_text.empty() || m_countAt + qint64(m_text.size()) > m_store.ByteSize();
}

void FindSession::schedule()
{
    if (m_started && (m_search || !Counted()) && !m_work.isActive())
        m_work.start();
}

// One slice: the search first, then the count, until the slice's time is up.
void FindSession::work()
{
    if (m_store.EditCount() != m_edits)
        return restart(SearchDirection::Forward);
    QElapsedTimer slice;
    slice.start();
    while (m_started && slice.elapsed() < kFindSliceMs) {
        if (m_search)
            searchStep();
        else if (!Counted())
            countStep();
        else
            break;
    }
    if (m_started && !m_search && Counted() && !m_current && m_total > 0)
        search(m_origin, SearchDirection::Forward, Kind::Typed); // the first match has arrived
    schedule();
    tellTexts();
}

void FindSession::searchStep()
{
    const TextSearch::Result r = m_search->Step(kStepBytes);
    if (r.outcome == TextSearch::Result::Continue)
        return;
    m_search.reset();
    if (r.outcome == TextSearch::Result::NoMatch) {
        // The search has looked at every start the store had: none is left for the count.
        m_countAt = std::max(m_countAt, m_searchSize - qint64(m_text.size()) + 1);
        m_current.reset();
        m_note.clear();
        m_number = 0;
        emit CurrentChanged();
        return;
    }
    found(r.position);
}

void FindSession::found(qint64 position)
{
    const bool forward = m_direction == SearchDirection::Forward;
    const bool wrapped = forward ? position < m_searchFrom : position >= m_searchFrom;
    m_note = !wrapped ? QString()
        : forward    ? QStringLiteral("Wrapped to the top")
                     : QStringLiteral("Wrapped to the bottom");
    numberFound(position, wrapped);
    m_current = Match{position, position + qint64(m_text.size())};
    if (m_kind != Kind::Typed)
        m_origin = position;
    emit CurrentChanged();
}

// The count has not reached the match: it numbers it on the way. It has passed it: the match is
// the first, the last, or next to the one before.
void FindSession::numberFound(qint64 position, bool wrapped)
{
    const bool forward = m_direction == SearchDirection::Forward;
    if (m_countAt <= position) {
        m_number = 0;
    } else if (m_kind != Kind::MovedByOne) {
        restartCount();
    } else if (forward) {
        m_number = wrapped ? 1 : (m_number > 0 ? m_number + 1 : 0);
        if (m_number == 0)
            restartCount();
    } else {
        m_number = wrapped || m_number == 0 ? m_total : m_number - 1;
    }
}

void FindSession::countStep()
{
    const qint64 stop = std::min(m_store.ByteSize() - qint64(m_text.size()) + 1, m_countAt + kStepBytes);
    while (m_countAt < stop) {
        const qint64 at = FindForward(m_store, m_needle, m_countAt, stop);
        if (at < 0) {
            m_countAt = stop;
            break;
        }
        ++m_total;
        if (m_current && m_number == 0 && at == m_current->from)
            m_number = m_total;
        m_countAt = at + 1;
    }
}

// An edit restarts the search in the next slice, appended lines are counted there: one slice
// for all the lines of a batch, and none inside the store's change.
void FindSession::StoreChanged(kx4::StoreChange)
{
    if (m_started && !m_work.isActive())
        m_work.start();
}

void FindSession::tellTexts()
{
    const QString count = CountText();
    if (count == m_toldCount && m_note == m_toldNote)
        return;
    m_toldCount = count;
    m_toldNote = m_note;
    emit TextsChanged();
}

QString FindSession::CountText() const
{
    if (m_text.empty())
        return {};
    if (!m_current)
        return m_search ? QStringLiteral("Searching\u2026") : QStringLiteral("No matches");
    if (!Counted() || m_number == 0)
        return QStringLiteral("Counting\u2026");
    return QStringLiteral("%1 of %2").arg(std::min(m_number, m_total)).arg(m_total);
}

std::vector<FindSession::Match> FindSession::MatchesIn(qint64 from, qint64 to) const
{
    std::vector<Match> matches;
    const auto n = qint64(m_text.size());
    if (n == 0 || m_store.EditCount() != m_edits)
        return matches;
    for (qint64 at = std::max<qint64>(0, from - n + 1); matches.size() < kMaxMarked; ++at) {
        at = FindForward(m_store, m_needle, at, to);
        if (at < 0)
            break;
        matches.push_back({at, at + n});
    }
    return matches;
}

} // namespace kx4
