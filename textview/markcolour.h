#pragma once
// The paper under the matches a find marks beside the current one. The current match is the
// selection (the palette's Highlight); the others take the Highlight's hue turned half round,
// as light or as dark as it takes to stand at least 3:1 against the view's paper (WCAG's
// contrast of relative luminances), so they show on a light desktop and a dark one alike and
// never look like the selection.
// A control byte's letters take the hue turned a third round instead, standing at least 4.5:1
// against the paper, so they read as small text and never as the text itself or a mark.

#include <QColor>

class QPalette;

namespace kx4 {

// WCAG 2 contrast ratio of two colours, 1 (the same luminance) to 21 (black on white).
double ContrastRatio(const QColor &a, const QColor &b);

QColor MatchMarkColour(const QPalette &palette);
QColor ControlByteColour(const QPalette &palette);

} // namespace kx4
