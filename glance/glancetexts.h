#pragma once
// The panel's texts from a snapshot: each row's value, whether it is older than 3 s, the signal
// bars' description and the link warning. No widgets: the panel only shows these.

#include "glance/snapshot.h"

#include <QString>
#include <QStringList>

#include <array>

namespace kx4::glance {

enum class Row { Utc, Fix, FixFor, Position, Altitude, SpeedCourse, Satellites, Dop, Sentences, Types, Link };
inline constexpr std::size_t kRowCount = 11;

// The row's name, as the panel labels it and as its accessible name.
QString RowName(Row row);

struct RowText {
    QString value;
    bool stale = false; // drawn in the disabled colour
    bool operator==(const RowText &) const = default;
};

struct GlanceTexts {
    std::array<RowText, kRowCount> rows;
    QString bars;    // "G12 38 used; G05 21; R07 —"
    QString warning; // empty when the line is fine
    bool operator==(const GlanceTexts &) const = default;
    const RowText &operator[](Row row) const { return rows[std::size_t(row)]; }
};

// Figures older than this are shown as stale.
inline constexpr qint64 kStaleMs = 3000;
// Past this many bars the satellites never heard are left out.
inline constexpr std::size_t kMostBars = 40;

GlanceTexts TextsOf(const GlanceSnapshot &snapshot);

// The RINEX letter of a system: G, R, E, C, J, I, S, ?; and its name: GPS, GLONASS, ...
QChar SystemLetter(nmea::System system);
QString SystemName(nmea::System system);
// "G05", "C208".
QString BarLabel(const nmea::SatelliteBar &bar);
// The bars drawn, in order, and how many never-heard ones were left out.
std::vector<nmea::SatelliteBar> DrawnBars(const nmea::EpochView &epoch, qint64 *leftOut = nullptr);
// "4 min 12 s".
QString Duration(qint64 ms);

} // namespace kx4::glance
