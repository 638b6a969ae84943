#pragma once
// The panel "NMEA at a glance": a dock beside the view with one row a figure (name, value),
// the signal bars and the link warning in one amber line. Its title row holds Copy summary,
// Reset and a close button; its context menu Copy summary and Reset.
//
// - It takes its figures from a GlanceSource at most twice a second, when the source says
//   something changed, or when a second has passed without, to age them (values older than 3 s
//   greyed, the "Fix for" time running on) even when nothing arrives. A row or the bars repaint only when
//   what they show changed. Hidden or in a minimised window it takes nothing and paints nothing.
// - Every value is a QLabel whose accessible name is its row's name and whose text (and
//   accessible description) is the value; a greyed value is a disabled label.

#include "glance/glancesource.h"
#include "glance/glancetexts.h"

#include <QDockWidget>
#include <QElapsedTimer>
#include <QScrollArea>
#include <QTimer>

#include <array>

class QAction;
class QLabel;
class QToolButton;

namespace kx4::glance {

class SignalBars;

// The scroll area of the panel's rows: as wide as the rows ask, with room for its scroll bar.
class RowsArea final : public QScrollArea {
public:
    using QScrollArea::QScrollArea;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // Asks the window for a new layout when the rows' width changed since the last call.
    void FollowRowsWidth();

private:
    QSize withScrollBar(const QSize &rows, const QSize &area) const;
    int m_width = -1;
};

class GlancePanel final : public QDockWidget {
    Q_OBJECT
public:
    explicit GlancePanel(GlanceSource &source, QWidget *parent = nullptr);

    // What the panel shows, for tests.
    QLabel &Value(Row row) { return *m_values[std::size_t(row)]; }
    SignalBars &Bars() { return *m_bars; }
    QLabel &Warning() { return *m_warning; }
    QToolButton &CopyButton() { return *m_copyButton; }
    QToolButton &ResetButton() { return *m_resetButton; }
    QToolButton &CloseButton() { return *m_closeButton; }
    QAction &CopyAction() { return *m_copy; }
    QAction &ResetAction() { return *m_reset; }
    // The paint events of the panel and everything in it so far, and the repaints the panel
    // itself asked for (rows and bars whose figures changed): test seams.
    qint64 PaintCount() const { return m_paints; }
    qint64 UpdateCount() const { return m_updates; }

    // Takes the figures now and shows what changed.
    void Refresh();
    void CopySummary();
    void ResetFigures();

signals:
    // The operator closed the panel with its own button.
    void Closed();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QWidget *titleRow();
    QWidget *contents();
    QWidget *scrolled(QWidget *area);
    void watchPaints(QWidget *widget);
    void display(const GlanceTexts &texts, const GlanceSnapshot &snapshot);
    void applyWarningColour();
    bool looked() const; // shown in a window that is not minimised
    void tick();

    GlanceSource &m_source;
    std::array<QLabel *, kRowCount> m_values{};
    RowsArea *m_scroll = nullptr;
    SignalBars *m_bars = nullptr;
    QLabel *m_warning = nullptr;
    QToolButton *m_copyButton = nullptr;
    QToolButton *m_resetButton = nullptr;
    QToolButton *m_closeButton = nullptr;
    QAction *m_copy = nullptr;
    QAction *m_reset = nullptr;
    QTimer m_tick;                // twice a second: new figures, or a second since the last refresh
    QElapsedTimer m_sinceRefresh; // host monotonic time
    quint64 m_shownVersion = 0;
    bool m_shownOnce = false;
    GlanceTexts m_shown;
    qint64 m_paints = 0;
    qint64 m_updates = 0;
};

} // namespace kx4::glance
