#pragma once
// The signal bars: one bar per satellite in view, grouped by system, its height the SNR on a
// 0-60 dB-Hz axis with a dashed line at 30; filled when used, an outline when only in view, a
// stub when not heard; greyed when its group is older than 3 s; a legend of the systems shown.
// Its accessible description lists the bars as drawn: "G12 38 used; G05 21; R07 —".

#include "nmea/epochview.h"

#include <QWidget>

#include <vector>

namespace kx4::glance {

class SignalBars final : public QWidget {
    Q_OBJECT
public:
    explicit SignalBars(QWidget *parent = nullptr);

    // The bars to draw at host time nowMs; repaints only when what is drawn changes, and says
    // whether it did.
    bool Show(const nmea::EpochView &epoch, qint64 nowMs, const QString &description);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // The colour of a system's bars, readable on the widget's palette.
    QColor SystemColour(nmea::System system) const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    struct Drawn {
        nmea::SatelliteBar bar;
        bool stale = false;
        bool operator==(const Drawn &other) const;
    };
    int barWidth() const;
    int axisHeight() const;

    std::vector<Drawn> m_bars;
    qint64 m_leftOut = 0;
};

} // namespace kx4::glance
