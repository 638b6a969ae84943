#include "textview/markcolour.h"

#include <QPalette>

#include <algorithm>
#include <cmath>

namespace kx4 {

namespace {

constexpr double kMarkContrast = 3.1;    // 3:1 with a little to spare
constexpr double kControlContrast = 4.6; // small letters: the contrast asked of body text
constexpr int kGreyHue = 40;             // an amber, when the Highlight has no hue of its own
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

// From the paper's lightness away from it, the first lightness of the Highlight's hue turned by
// `turn` degrees that stands `contrast` apart: on a light paper the lightest such colour, on a
// dark one the darkest, so the text on a mark stays legible and a letter stays apart from the text.
QColor standingOut(const QColor &base, const QColor &selection, int turn, double contrast)
{
    const QColor highlight = selection.toHsl();
    // A grey Highlight stands for the hue opposite the amber the marks then take.
    const int hue = ((highlight.hslHue() < 0 ? kGreyHue + 180 : highlight.hslHue()) + turn) % 360;
    const int saturation = std::max(highlight.hslSaturation(), kLeastSaturation);
    // The luminance that stands equally far from black and from white.
    const bool lightPaper = luminance(base) > std::sqrt(1.05 * 0.05) - 0.05;
    QColor best = QColor::fromHsl(hue, saturation, lightPaper ? 0 : 255);
    for (int step = 0; step <= 255; ++step) {
        const QColor candidate = QColor::fromHsl(hue, saturation, lightPaper ? 255 - step : step);
        if (ContrastRatio(candidate, base) >= contrast && (luminance(candidate) < luminance(base)) == lightPaper) {
            best = candidate;
            break;
        }
    }
    return best.toRgb();
}

// A colour worked out once for the palette's paper and Highlight, painted for every mark or
// control byte on screen until the palette changes.
struct PaletteColour {
    int turn;
    double contrast;
    QColor base, highlight, colour;

    QColor For(const QPalette &palette)
    {
        const QColor nowBase = palette.color(QPalette::Base), nowHighlight = palette.color(QPalette::Highlight);
        if (!colour.isValid() || nowBase != base || nowHighlight != highlight) {
            base = nowBase;
            highlight = nowHighlight;
            colour = standingOut(base, highlight, turn, contrast);
        }
        return colour;
    }
};

} // namespace

QColor MatchMarkColour(const QPalette &palette)
{
    static PaletteColour mark{180, kMarkContrast, {}, {}, {}};
    return mark.For(palette);
}

QColor ControlByteColour(const QPalette &palette)
{
    static PaletteColour control{120, kControlContrast, {}, {}, {}};
    return control.For(palette);
}

} // namespace kx4
