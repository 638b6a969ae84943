/*
 * Builds the dock's widgets once in the constructor (a title row of tool buttons, a form of value
 * labels indexed by Row, the signal bars and a hidden warning label, all inside a RowsArea) and
 * then keeps them in step with the GlanceSource. A 500 ms timer runs only between showEvent and
 * hideEvent, and each tick calls Refresh when the source's version moved or a second has passed.
 * Refresh does nothing unless the panel is looked at; otherwise it turns the snapshot into texts
 * with TextsOf. display compares those texts with m_shown and touches only the labels whose text
 * or staleness changed.
 */
#include "glance/glancepanel.h"

#include "glance/signalbars.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace kx4::glance {

namespace {

constexpr int kTickMs = 500;
constexpr qint64 kAgeAfterMs = 1000;

QToolButton *titleButton(QWidget *parent, QAction *action)
{
    auto *button = new QToolButton(parent);
    button->setDefaultAction(action);
    button->setAutoRaise(true);
    button->setAccessibleName(action->text());
    return button;
}

} // namespace

GlancePanel::GlancePanel(GlanceSource &source, QWidget *parent)
    : QDockWidget(QStringLiteral("NMEA at a glance"), parent), m_source(source)
{
    setObjectName(QStringLiteral("nmeaGlance"));
    setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable);
    setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);
    // Both actions serve the title buttons and, through addAction with ActionsContextMenu, the
    // right-click menu, so either path runs the same slot.
    m_copy = new QAction(QStringLiteral("Copy summary"), this);
    m_reset = new QAction(QStringLiteral("Reset"), this);
    connect(m_copy, &QAction::triggered, this, [this] { CopySummary(); });
    connect(m_reset, &QAction::triggered, this, [this] { ResetFigures(); });
    addAction(m_copy);
    addAction(m_reset);
    setContextMenuPolicy(Qt::ActionsContextMenu);
    // titleRow needs m_copy and m_reset to exist already, because titleButton reads each action's
    // text.
    setTitleBarWidget(titleRow());
    setWidget(scrolled(contents()));
    // Runs after every widget is built, because findChildren reaches only the children that exist
    // now; a widget added later would not be counted in m_paints.
    watchPaints(this);
    // Only the interval is set here; showEvent starts the timer and hideEvent stops it.
    m_tick.setInterval(kTickMs);
    connect(&m_tick, &QTimer::timeout, this, [this] { tick(); });
}

QWidget *GlancePanel::titleRow()
{
    auto *row = new QWidget(this);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(6, 2, 2, 2);
    auto *title = new QLabel(windowTitle(), row);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    layout->addWidget(title);
    layout->addStretch(1);
    m_copyButton = titleButton(row, m_copy);
    m_resetButton = titleButton(row, m_reset);
    // Not added to the dock's own actions, so it appears only as the title button and not in the
    // context menu; it emits Closed, which other ways of hiding the panel do not.
    auto *close = new QAction(QStringLiteral("✕"), this);
    close->setToolTip(QStringLiteral("Close"));
    connect(close, &QAction::triggered, this, [this] {
        hide();
        emit Closed();
    });
    m_closeButton = titleButton(row, close);
    m_closeButton->setAccessibleName(QStringLiteral("Close"));
    layout->addWidget(m_copyButton);
    layout->addWidget(m_resetButton);
    layout->addWidget(m_closeButton);
    return row;
}

QWidget *GlancePanel::contents()
{
    auto *area = new QWidget(this);
    auto *column = new QVBoxLayout(area);
    auto *form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignTop);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    // The labels go in Row order so that m_values[r] matches texts.rows[r] in display; each one
    // shows the dash until the first display.
    for (std::size_t r = 0; r < kRowCount; ++r) {
        const QString name = RowName(Row(r));
        auto *value = new QLabel(QStringLiteral("—"), area);
        value->setAccessibleName(name);
        value->setWordWrap(true);
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        value->setContextMenuPolicy(Qt::NoContextMenu); // the panel's menu, not a label's
        m_values[r] = value;
        auto *label = new QLabel(name, area);
        label->setBuddy(value);
        form->addRow(label, value);
    }
    column->addLayout(form);
    m_bars = new SignalBars(area);
    column->addWidget(m_bars);
    m_warning = new QLabel(area);
    m_warning->setAccessibleName(QStringLiteral("Link warning"));
    m_warning->setWordWrap(true);
    // Stays hidden until display receives a non-empty warning; changeEvent checks m_warning for
    // null because a palette change can arrive before this line runs.
    m_warning->hide();
    applyWarningColour();
    column->addWidget(m_warning);
    column->addStretch(1);
    return area;
}

// The rows in a scroll area: a value whose text changes lays out the rows alone, never the window
// around them, and at a large scale they stay reachable in a short window. The area asks for
// the rows' own width, and the window is laid out again only when that changes (the bars' count).
QWidget *GlancePanel::scrolled(QWidget *area)
{
    m_scroll = new RowsArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setWidgetResizable(true);
    m_scroll->setWidget(area);
    return m_scroll;
}

QSize RowsArea::sizeHint() const
{
    return withScrollBar(widget()->sizeHint(), QScrollArea::sizeHint());
}

QSize RowsArea::minimumSizeHint() const
{
    return withScrollBar(widget()->minimumSizeHint(), QScrollArea::minimumSizeHint());
}

QSize RowsArea::withScrollBar(const QSize &rows, const QSize &area) const
{
    // Adds the vertical scroll bar's width, so that a scroll bar appearing does not squeeze the
    // rows, and keeps the scroll area's own height.
    return {rows.width() + verticalScrollBar()->sizeHint().width(), area.height()};
}

void RowsArea::FollowRowsWidth()
{
    // m_width starts at -1, so the first call always asks for a new layout.
    const int width = widget()->sizeHint().width();
    if (width == m_width)
        return;
    m_width = width;
    updateGeometry();
}

void GlancePanel::watchPaints(QWidget *widget)
{
    widget->installEventFilter(this);
    for (QWidget *child : widget->findChildren<QWidget *>())
        child->installEventFilter(this);
}

bool GlancePanel::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Paint)
        ++m_paints;
    // Counting never consumes the event: the base filter's answer is returned unchanged.
    return QDockWidget::eventFilter(watched, event);
}

// Amber that reads on both palettes: dark on a light window, light on a dark one. A style
// sheet's colour for every widget (a dark theme's) would override the palette: the label's own
// rule overrides that.
void GlancePanel::applyWarningColour()
{
    // Polishing first makes the palette read below reflect the style.
    ensurePolished();
    // A window colour with a lightness below 128 (of 255) counts as a dark palette.
    const bool dark = palette().color(QPalette::Window).lightness() < 128;
    const QColor amber = dark ? QColor(0xff, 0xc1, 0x4d) : QColor(0x8a, 0x55, 0x00);
    // When the label is already amber, the palette and style sheet are not set again, so the
    // repeated calls from display and changeEvent cost nothing.
    if (m_warning->palette().color(QPalette::WindowText) == amber)
        return;
    QPalette palette = m_warning->palette();
    palette.setColor(QPalette::WindowText, amber);
    m_warning->setPalette(palette);
    m_warning->setStyleSheet(QStringLiteral("QLabel { color: %1; }").arg(amber.name()));
}

void GlancePanel::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::PaletteChange && m_warning)
        applyWarningColour();
    QDockWidget::changeEvent(event);
}

bool GlancePanel::looked() const
{
    return isVisible() && !window()->isMinimized();
}

void GlancePanel::showEvent(QShowEvent *event)
{
    QDockWidget::showEvent(event);
    // Refreshing on show puts figures up at once instead of after the first 500 ms tick.
    m_tick.start();
    Refresh();
}

void GlancePanel::hideEvent(QHideEvent *event)
{
    m_tick.stop();
    QDockWidget::hideEvent(event);
}

// A refresh for new figures ages the old ones too: the separate once-a-second refresh is only
// needed while nothing new arrives.
void GlancePanel::tick()
{
    // An invalid m_sinceRefresh means no refresh has happened yet, because Refresh starts it only
    // after the looked check passes.
    if (m_source.Version() != m_shownVersion || !m_sinceRefresh.isValid() || m_sinceRefresh.elapsed() >= kAgeAfterMs)
        Refresh();
}

void GlancePanel::Refresh()
{
    if (!looked())
        return;
    m_sinceRefresh.start();
    // Recording the version lets tick skip until the source reports a change or a second goes by.
    m_shownVersion = m_source.Version();
    const GlanceSnapshot snapshot = m_source.Snapshot();
    display(TextsOf(snapshot), snapshot);
}

void GlancePanel::display(const GlanceTexts &texts, const GlanceSnapshot &snapshot)
{
    for (std::size_t r = 0; r < kRowCount; ++r) {
        const RowText &row = texts.rows[r];
        // On the first display every row is written, because m_shown still holds default texts.
        if (m_shownOnce && row == m_shown.rows[r])
            continue;
        QLabel &value = *m_values[r];
        ++m_updates;
        value.setText(row.value);
        value.setAccessibleDescription(row.value);
        // A disabled label is how a stale value appears greyed.
        value.setEnabled(!row.stale);
    }
    // Show reports whether the bars changed; only then can the rows' width have changed too.
    if (m_bars->Show(snapshot.epoch, snapshot.nowMs, texts.bars)) {
        ++m_updates;
        m_scroll->FollowRowsWidth();
    }
    if (!m_shownOnce || texts.warning != m_shown.warning) {
        ++m_updates;
        applyWarningColour();
        m_warning->setText(texts.warning);
        m_warning->setAccessibleDescription(texts.warning);
        m_warning->setVisible(!texts.warning.isEmpty());
    }
    m_shown = texts;
    m_shownOnce = true;
}

void GlancePanel::CopySummary()
{
    QApplication::clipboard()->setText(QString::fromStdString(m_source.SummaryJson()));
}

void GlancePanel::ResetFigures()
{
    // Refreshing right after Reset shows the cleared figures at once; when the panel is hidden,
    // Refresh returns and showEvent refreshes later.
    m_source.Reset();
    Refresh();
}

} // namespace kx4::glance
