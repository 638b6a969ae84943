#pragma once
// The operator's find bar under the window's text view: a text, Previous and Next, "Match
// case", "n of m" and the note a wrap leaves. The work is the FindSession's; the bar shows its
// match selected in the view, holds the view there, and marks every match in the lines on
// screen. Enter finds the next match, Shift+Enter the one before; Escape closes the bar and
// gives the view its focus back with the match still selected. Alt+M toggles Match case and
// leaves the focus where it is. The count and the wrap note keep room for their texts, so the
// field and the arrows stay where they are as those change.
//
// Functions
//   Open()                     shows the bar (a one-line selection becomes its text) and
//                              focuses its text; searches from the view's caret.
//   FindNext(), FindPrevious() open the bar when it is closed, then move.
//   Close()                    hides it; the view keeps the match selected.

#include "textview/textfind.h"
#include "textview/textview.h"

#include <QTimer>
#include <QWidget>

#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QToolButton;

namespace kx4 {

class FindBar final : public QWidget {
    Q_OBJECT
public:
    FindBar(TextView &view, QWidget *parent = nullptr);

    void Open();
    void FindNext();
    void FindPrevious();
    void Close();

    // The parts tests look at.
    QLineEdit &TextEdit() { return *m_text; }
    QCheckBox &MatchCase() { return *m_matchCase; }
    QLabel &CountLabel() { return *m_count; }
    QLabel &NoteLabel() { return *m_note; }
    const FindSession &Session() const { return m_session; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void reserveWidths();
    void reopen(qint64 origin, SearchDirection direction);
    void showCurrent();
    void showTexts();
    void markVisible();

    TextView &m_view;
    FindSession m_session;
    QLineEdit *m_text;
    QToolButton *m_previous;
    QToolButton *m_next;
    QCheckBox *m_matchCase;
    QLabel *m_count;
    QLabel *m_note;
    QToolButton *m_close;
    std::optional<FindSession::Match> m_selected; // the match the bar selected in the view
    QTimer m_marks;                               // the marked matches follow what is on screen
    struct Marked {
        qint64 firstLine = -1, lines = 0, lineCount = 0;
        quint64 edits = 0;
        std::string text;
        bool caseSensitive = false;
        bool operator==(const Marked &) const = default;
    } m_marked;
};

} // namespace kx4
