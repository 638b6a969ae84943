#pragma once
// The find bar's work over a TextStore, without widgets: the match shown, the note a wrap
// leaves and "n of m", worked out a slice at a time so that a full view never stalls the window.
//
// How it works
// - A match is every position where the text is (overlapping ones too), so Next and Previous
//   step through exactly the matches that are counted.
// - The text searches forward from the origin: where the bar opened, or the match that Next or
//   Previous last went to. Next looks after the shown match's start, Previous before it; both
//   wrap around the store once, and a wrap leaves a note.
// - The count follows the search and keeps up with lines appended meanwhile; a text that had no
//   match finds the first one that arrives. The shown match's number comes from the count as it
//   passes the match, or from the number before when Next or Previous moved by one.
// - An edit of the store (not an append) makes every position stale: the search starts again
//   from the origin and the count from the start.
// - Work runs in timer slices of at most kFindSliceMs. The store tells the session of each
//   change (storereader.h); while started, the next slice then takes it up.
//
// Functions
//   Start(origin, direction)  the bar opens: searches for the text from `origin`.
//   Stop()                    the bar closed: no more work; the shown match is kept.
//   SetText(bytes), SetCaseSensitive(on)   searches again from the origin.
//   Next(), Previous()
//   Current()                 the match shown, if any; Searching() while one is looked for.
//   Note()                    "Wrapped to the top", "Wrapped to the bottom" or empty.
//   CountText()               "3 of 12", "Counting…", "Searching…", "No matches", or empty
//                             without a text.
//   MatchesIn(from, to)       the matches that overlap bytes [from, to), at most kMaxMarked.
//   CurrentChanged()          signal: a search ended, with a match or none.
//   TextsChanged()            signal: the note or the count's text changed.

#include "textview/textsearch.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <optional>
#include <string>
#include <vector>

namespace kx4 {

inline constexpr int kFindSliceMs = 8;
inline constexpr std::size_t kMaxMarked = 4096;

class FindSession final : public QObject, private kx4::StoreReader {
    Q_OBJECT
public:
    struct Match {
        qint64 from = 0, to = 0;
        bool operator==(const Match &) const = default;
    };

    explicit FindSession(const TextStore &store, QObject *parent = nullptr);

    void Start(qint64 origin, SearchDirection direction = SearchDirection::Forward);
    void Stop();
    void SetText(std::string bytes);
    void SetCaseSensitive(bool on);
    void Next();
    void Previous();

    const std::string &Text() const { return m_text; }
    bool CaseSensitive() const { return m_caseSensitive; }
    std::optional<Match> Current() const { return m_current; }
    bool Searching() const { return m_search.has_value(); }
    bool Counted() const;
    QString Note() const { return m_note; }
    QString CountText() const;
    std::vector<Match> MatchesIn(qint64 from, qint64 to) const;

signals:
    void CurrentChanged();
    void TextsChanged();

private:
    void StoreChanged(kx4::StoreChange change) override;
    void restart(SearchDirection direction);
    enum class Kind { Typed, Moved, MovedByOne }; // MovedByOne: from the shown match
    void search(qint64 from, SearchDirection direction, Kind kind);
    void restartCount();
    void work();
    void searchStep();
    void countStep();
    void found(qint64 position);
    void numberFound(qint64 position, bool wrapped);
    void schedule();
    void tellTexts();

    const TextStore &m_store;
    std::string m_text;
    bool m_caseSensitive = false;
    SearchNeedle m_needle{{}, false};
    bool m_started = false;
    qint64 m_origin = 0;
    std::optional<Match> m_current;
    QString m_note;

    std::optional<TextSearch> m_search;
    SearchDirection m_direction = SearchDirection::Forward;
    qint64 m_searchFrom = 0;
    qint64 m_searchSize = 0; // the store's size when the search began
    Kind m_kind = Kind::Typed;

    qint64 m_countAt = 0; // the count has looked at every match start before this
    qint64 m_total = 0;
    qint64 m_number = 0; // the shown match's, 0 while unknown
    quint64 m_edits = 0;

    QString m_toldNote, m_toldCount;
    QTimer m_work;
};

} // namespace kx4
