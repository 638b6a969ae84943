/*
 * Draws the bars chosen by DrawnBars from an epoch. Show turns them into entries with a stale flag
 * and compares them with what was last drawn. It asks for a repaint only when they change, and for
 * a new layout only when the number of bars or of left-out ones changes. paintEvent draws the axis
 * with its dashed 30 dB-Hz line, then one bar per entry from left to right, each with its label
 * turned upwards beneath it. It adds a note of the left-out count and a legend of the systems that
 * have a bar. Every size derives from the font's height, so the widget scales with the font.
 */
#include "glance/signalbars.h"

#include "glance/glancetexts.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace kx4::glance {

namespace {

// SNRs above the axis top are drawn at the top, because yOf clamps them.
constexpr int kAxisTop = 60; // dB-Hz
constexpr int kThreshold = 30;

// One hue per system, in the systems' order; lightened on a dark palette.
constexpr QRgb kHues[nmea::kSystemCount] = {0x1f77b4, 0xd62728, 0x1e8a1e, 0xc46a00,
                                            0x9467bd, 0x8c564b, 0x6f6f6f, 0x11808f};

// A window colour with lightness under 128 counts as dark, and the system hues are then drawn at
// lighter(150).
bool darkPalette(const QPalette &palette)
{
    return palette.color(QPalette::Window).lightness() < 128;
}

} // namespace

// groupHostMs is not compared, so a group that arrives again with the same figures causes no
// repaint; its age matters only through the stale flag.
bool SignalBars::Drawn::operator==(const Drawn &other) const
{
    return bar.system == other.bar.system && bar.number == other.bar.number && bar.snr == other.bar.snr
           && bar.used == other.bar.used && stale == other.stale;
}

SignalBars::SignalBars(QWidget *parent) : QWidget(parent)
{
    setAccessibleName(QStringLiteral("Signal bars"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

bool SignalBars::Show(const nmea::EpochView &epoch, qint64 nowMs, const QString &description)
{
    std::vector<Drawn> bars;
    qint64 leftOut = 0;
    for (const nmea::SatelliteBar &bar : DrawnBars(epoch, &leftOut))
        bars.push_back({bar, nowMs - bar.groupHostMs > kStaleMs});
    // The description is set whenever it differs, even when the bars themselves are unchanged.
    if (description != accessibleDescription())
        setAccessibleDescription(description);
    if (bars == m_bars && leftOut == m_leftOut)
        return false;
    const bool count = bars.size() != m_bars.size() || leftOut != m_leftOut;
    m_bars = std::move(bars);
    m_leftOut = leftOut;
    if (count)
        updateGeometry(); // the width asked for follows the bars' count alone
    update();
    return true;
}

int SignalBars::barWidth() const
{
    return fontMetrics().height() + 2; // a label written upwards fits under it
}

int SignalBars::axisHeight() const
{
    return fontMetrics().height() * 6;
}

QSize SignalBars::sizeHint() const
{
    const QFontMetrics metrics = fontMetrics();
    const int axis = metrics.horizontalAdvance(QStringLiteral("60 ")) + 4;
    // The width asked for is at least 12 bars: 5 bars ask for 12 bar widths, while 20 bars ask for
    // 20.
    const int bars = int(std::max<std::size_t>(m_bars.size(), 12)) * barWidth();
    const int labels = metrics.horizontalAdvance(QStringLiteral("C000")) + 4;
    return {axis + bars + 8, axisHeight() + labels + metrics.height() * 2 + 8};
}

QSize SignalBars::minimumSizeHint() const
{
    // The minimum width holds the axis labels and twelve bars without margins; the height stays
    // the preferred one, since the vertical policy is fixed.
    return {fontMetrics().horizontalAdvance(QStringLiteral("60 ")) + 12 * barWidth(), sizeHint().height()};
}

QColor SignalBars::SystemColour(nmea::System system) const
{
    const QColor hue(kHues[std::size_t(system)]);
    return darkPalette(palette()) ? hue.lighter(150) : hue;
}

void SignalBars::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, false);
    const QFontMetrics metrics = fontMetrics();
    const QColor text = palette().color(QPalette::WindowText);
    const QColor grey = palette().color(QPalette::Disabled, QPalette::WindowText);
    const int left = metrics.horizontalAdvance(QStringLiteral("60 ")) + 4;
    const int top = metrics.height() / 2;
    const int height = axisHeight();
    const int bottom = top + height;
    // Example: with a 16 px line the axis is 96 px, so an SNR of 30 sits 48 px above the bottom
    // and an SNR of 75 is clamped to the top.
    const auto yOf = [&](qint64 snr) { return bottom - int(std::clamp<qint64>(snr, 0, kAxisTop) * height / kAxisTop); };

    // The axis: 0, 30 (dashed across) and 60.
    painter.setPen(text);
    painter.drawLine(left, top, left, bottom);
    painter.drawLine(left, bottom, width() - 2, bottom);
    for (int mark : {0, kThreshold, kAxisTop})
        painter.drawText(QRect(0, yOf(mark) - metrics.height() / 2, left - 4, metrics.height()),
                         Qt::AlignRight | Qt::AlignVCenter, QString::number(mark));
    painter.setPen(QPen(grey, 1, Qt::DashLine));
    painter.drawLine(left + 1, yOf(kThreshold), width() - 2, yOf(kThreshold));

    const int w = barWidth();
    int x = left + 3;
    // Marks each system that has at least one bar, so the legend lists only those.
    std::array<bool, nmea::kSystemCount> shown{};
    for (const Drawn &drawn : m_bars) {
        const nmea::SatelliteBar &bar = drawn.bar;
        shown[std::size_t(bar.system)] = true;
        QColor colour = SystemColour(bar.system);
        // A stale bar is greyed whether it is filled or outlined.
        if (drawn.stale)
            colour = grey;
        const int barLeft = x + 1, barRight = x + w - 3;
        // A missing SNR, or one of zero, draws only a two-pixel grey stub on the baseline.
        if (bar.snr && *bar.snr > 0) {
            const QRect rect(QPoint(barLeft, yOf(*bar.snr)), QPoint(barRight, bottom - 1));
            painter.setPen(QPen(colour, 2));
            painter.setBrush(bar.used ? QBrush(colour) : Qt::NoBrush);
            painter.drawRect(rect.adjusted(1, 1, -1, 0));
        } else {
            painter.fillRect(QRect(QPoint(barLeft, bottom - 2), QPoint(barRight, bottom - 1)), grey);
        }
        painter.save();
        // Turned by -90 degrees about a point just under the bar and drawn to end at that point,
        // the label reads upwards and ends at the axis.
        painter.translate(x + w / 2 + metrics.ascent() / 2 - 1, bottom + 3);
        painter.rotate(-90);
        // A label is grey only when the SNR is missing; a stale bar keeps its label in the text
        // colour.
        painter.setPen(bar.snr ? text : grey);
        painter.drawText(QPoint(-metrics.horizontalAdvance(BarLabel(bar)), 0), BarLabel(bar));
        painter.restore();
        x += w;
    }
    // The legend starts below the labels, whose upright length is the width of "C000".
    const int legendTop = bottom + metrics.horizontalAdvance(QStringLiteral("C000")) + 8;
    int lx = left;
    painter.setPen(text);
    if (m_leftOut > 0) {
        const QString more = QStringLiteral("+%1 not tracked").arg(m_leftOut);
        // The note sits to the right of the last bar, just above the baseline.
        painter.drawText(QPoint(std::max(x + 4, left), bottom - 4), more);
    }
    for (std::size_t s = 0; s < nmea::kSystemCount; ++s) {
        if (!shown[s])
            continue;
        const QString name = SystemLetter(nmea::System(s)) + QLatin1Char(' ') + SystemName(nmea::System(s));
        const int box = metrics.ascent() - 2;
        painter.fillRect(QRect(lx, legendTop + (metrics.height() - box) / 2, box, box), SystemColour(nmea::System(s)));
        painter.drawText(QPoint(lx + box + 3, legendTop + metrics.ascent()), name);
        // The next legend entry starts after the box, the name and two average character widths.
        lx += box + 3 + metrics.horizontalAdvance(name) + metrics.averageCharWidth() * 2;
    }
}

} // namespace kx4::glance
