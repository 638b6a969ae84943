#include "textview/markcolour.h"

#include <QPalette>

#include <algorithm>
#include <cmath>

namespace kx4 {

namespace {

constexpr double kMarkContrast = 3.1; // 3:1 with a little to spare
constexpr int kGreyHue = 40;          // an amber, when the Highlight has no hue of its own
constexpr int kLeastSaturation = 128;

double channel(double value)
{
    return value <= 0.04045 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
}

double luminance(const QColor &c)
{
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

} // namespace

double ContrastRatio(const QColor &a, const QColor &b)
{
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

namespace {

// From the paper's lightness away from it, the first lightness that stands out enough: on a
// light paper the lightest such mark, on a dark one the darkest, so the text on it stays legible.
QColor markFor(const QColor &base, const QColor &selection)
{
    const QColor highlight = selection.toHsl();
    const int hue = highlight.hslHue() < 0 ? kGreyHue : (highlight.hslHue() + 180) % 360;
    const int saturation = std::max(highlight.hslSaturation(), kLeastSaturation);
    // The luminance that stands equally far from black and from white.
    const bool lightPaper = luminance(base) > std::sqrt(1.05 * 0.05) - 0.05;
    QColor best = QColor::fromHsl(hue, saturation, lightPaper ? 0 : 255);
    for (int step = 0; step <= 255; ++step) {
        const QColor candidate = QColor::fromHsl(hue, saturation, lightPaper ? 255 - step : step);
        if (ContrastRatio(candidate, base) >= kMarkContrast && (luminance(candidate) < luminance(base)) == lightPaper) {
            best = candidate;
            break;
        }
    }
    return best.toRgb();
}

} // namespace

// Painted for every mark on screen, from the same two colours until the palette changes.
QColor MatchMarkColour(const QPalette &palette)
{
    static QColor base, highlight, mark;
    const QColor nowBase = palette.color(QPalette::Base), nowHighlight = palette.color(QPalette::Highlight);
    if (!mark.isValid() || nowBase != base || nowHighlight != highlight) {
        base = nowBase;
        highlight = nowHighlight;
        mark = markFor(base, highlight);
    }
    return mark;
}

} // namespace kx4
