#include "mainwindow/findbar.h"

#include "platform/viewtext.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QShortcut>
#include <QSignalBlocker>
#include <QStringList>
#include <QToolButton>

#include <algorithm>

namespace kx4 {

namespace {

constexpr int kMarksMs = 100;             // the marks catch up with scrolling and arriving lines
constexpr qint64 kLongestPrefill = 256;   // a longer selection is no text to look for

QString withKey(const QString &text, QKeySequence::StandardKey key)
{
    return QStringLiteral("%1 (%2)").arg(text, QKeySequence(key).toString(QKeySequence::NativeText));
}

// The label keeps the width of the widest of `texts`, so a text that comes or goes moves
// nothing else in the bar (the field, the arrows under the pointer).
void reserveWidth(QLabel &label, const QStringList &texts)
{
    const QString shown = label.text();
    int widest = 0;
    for (const QString &text : texts) {
        label.setText(text);
        widest = std::max(widest, label.sizeHint().width());
    }
    label.setText(shown);
    label.setMinimumWidth(widest);
}

QToolButton *toolButton(QWidget *parent, const QString &tip)
{
    auto *button = new QToolButton(parent);
    button->setAutoRaise(true);
    button->setToolTip(tip);
    button->setAccessibleName(tip);
    button->setFocusPolicy(Qt::TabFocus);
    return button;
}

} // namespace

FindBar::FindBar(TextView &view, QWidget *parent)
    : QWidget(parent), m_view(view), m_session(view.Store()), m_text(new QLineEdit(this)),
      m_previous(toolButton(this, withKey(QStringLiteral("Find Previous"), QKeySequence::FindPrevious))),
      m_next(toolButton(this, withKey(QStringLiteral("Find Next"), QKeySequence::FindNext))),
      m_matchCase(new QCheckBox(QStringLiteral("&Match case"), this)), m_count(new QLabel(this)), m_note(new QLabel(this)),
      m_close(toolButton(this, QStringLiteral("Close (Esc)")))
{
    auto *label = new QLabel(QStringLiteral("Find:"), this);
    label->setBuddy(m_text);
    m_text->setAccessibleName(QStringLiteral("Find"));
    m_text->setClearButtonEnabled(true);
    m_text->installEventFilter(this);
    m_previous->setArrowType(Qt::UpArrow);
    m_next->setArrowType(Qt::DownArrow);
    m_close->setText(QStringLiteral("\u2715")); // drawn in the palette's text colour, light or dark
    m_matchCase->installEventFilter(this);
    reserveWidths();

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 2, 4, 2);
    layout->setSpacing(4);
    layout->addWidget(label);
    layout->addWidget(m_text, 1);
    layout->addWidget(m_previous);
    layout->addWidget(m_next);
    layout->addWidget(m_matchCase);
    layout->addWidget(m_count);
    layout->addWidget(m_note);
    layout->addWidget(m_close);

    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setContext(Qt::WindowShortcut); // from the view too, while the bar is shown
    connect(escape, &QShortcut::activated, this, &FindBar::Close);
    connect(m_text, &QLineEdit::textChanged, this, [this](const QString &text) { m_session.SetText(ViewBytes(text)); });
    connect(m_matchCase, &QCheckBox::toggled, this, [this](bool on) { m_session.SetCaseSensitive(on); });
    connect(m_previous, &QToolButton::clicked, this, &FindBar::FindPrevious);
    connect(m_next, &QToolButton::clicked, this, &FindBar::FindNext);
    connect(m_close, &QToolButton::clicked, this, &FindBar::Close);
    connect(&m_session, &FindSession::CurrentChanged, this, &FindBar::showCurrent);
    connect(&m_session, &FindSession::TextsChanged, this, &FindBar::showTexts);
    m_marks.setInterval(kMarksMs);
    connect(&m_marks, &QTimer::timeout, this, &FindBar::markVisible);
}

// A short selection within a line is what the operator wants to look for.
void FindBar::Open()
{
    if (!isVisible()) {
        const TextView::Range selected = m_view.Selection();
        const std::string bytes = m_view.Store().Bytes(selected.from, std::min(selected.to, selected.from + kLongestPrefill + 1));
        if (!bytes.empty() && qint64(bytes.size()) <= kLongestPrefill && bytes.find_first_of("\r\n") == std::string::npos) {
            const QSignalBlocker quiet(m_text);
            m_text->setText(QString::fromLatin1(bytes));
            m_session.SetText(bytes);
        }
        reopen(selected.from, SearchDirection::Forward);
    }
    m_text->setFocus();
    m_text->selectAll();
}

void FindBar::FindNext()
{
    if (isVisible())
        return m_session.Next();
    if (m_text->text().isEmpty())
        return Open();
    const TextView::Range selected = m_view.Selection();
    reopen(selected.to > selected.from ? selected.from + 1 : m_view.Caret(), SearchDirection::Forward);
}

void FindBar::FindPrevious()
{
    if (isVisible())
        return m_session.Previous();
    if (m_text->text().isEmpty())
        return Open();
    reopen(m_view.Selection().from, SearchDirection::Backward);
}

void FindBar::reopen(qint64 origin, SearchDirection direction)
{
    show();
    m_marked = {};
    m_marks.start();
    m_session.Start(origin, direction);
}

void FindBar::Close()
{
    hide();
    m_session.Stop();
    m_marks.stop();
    m_view.SetHighlights({});
    m_view.HoldPosition(false);
    m_view.setFocus();
}

// The match is selected and held on screen; with none, a match the bar selected is dropped.
void FindBar::showCurrent()
{
    if (const std::optional<FindSession::Match> match = m_session.Current()) {
        m_view.ShowRange({match->from, match->to}, true);
        m_view.HoldPosition(true);
        m_selected = match;
    } else {
        const TextView::Range selected = m_view.Selection();
        if (m_selected && selected.from == m_selected->from && selected.to == m_selected->to)
            m_view.SetSelection(selected.from, selected.from);
        m_selected.reset();
        m_view.HoldPosition(false);
    }
    m_marked = {};
    markVisible();
}

void FindBar::showTexts()
{
    m_count->setText(m_session.CountText());
    m_note->setText(m_session.Note());
}

// Every match in the lines on screen, worked out again only when those lines may have changed.
void FindBar::markVisible()
{
    const TextStore &store = m_view.Store();
    const Marked now{m_view.FirstVisibleLine(), m_view.LinesOnScreen(), store.LineCount(), store.EditCount(),
                     m_session.Text(), m_session.CaseSensitive()};
    if (now == m_marked)
        return;
    m_marked = now;
    const qint64 first = std::min(now.firstLine, now.lineCount - 1);
    const qint64 end = first + now.lines + 1;
    const qint64 from = store.LineStart(first), to = end < now.lineCount ? store.LineStart(end) : store.ByteSize();
    std::vector<TextView::Range> marks;
    for (const FindSession::Match &m : m_session.MatchesIn(from, to))
        marks.push_back({m.from, m.to});
    m_view.SetHighlights(std::move(marks));
}

// The count's usual texts and every note; a count beyond them still widens its label.
void FindBar::reserveWidths()
{
    reserveWidth(*m_count, {QStringLiteral("Searching\u2026"), QStringLiteral("Counting\u2026"),
                            QStringLiteral("No matches"), QStringLiteral("88888 of 88888")});
    reserveWidth(*m_note, {QStringLiteral("Wrapped to the top"), QStringLiteral("Wrapped to the bottom")});
}

void FindBar::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        reserveWidths();
    QWidget::changeEvent(event);
}

bool FindBar::eventFilter(QObject *watched, QEvent *event)
{
    // Match case's access key toggles it where the operator is typing, as a browser's find bar
    // does; only Tab or a click gives the box the focus.
    if (watched == m_matchCase && event->type() == QEvent::Shortcut) {
        m_matchCase->toggle();
        return true;
    }
    if (watched == m_text && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            key->modifiers() & Qt::ShiftModifier ? FindPrevious() : FindNext();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace kx4
