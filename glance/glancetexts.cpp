/*
 * Turns a GlanceSnapshot into the panel's texts. TextsOf fills one RowText per Row with a value
 * and a stale flag, then adds the bars line and the warning, using small formatters that print
 * kNone for any absent figure. Staleness compares the snapshot's nowMs against the epoch's last
 * host time and against the last batch time, each with kStaleMs. RowName, SystemLetter,
 * SystemName, BarLabel, DrawnBars and Duration are also used outside this file. Each lookup table
 * is indexed by an enum's numeric value, so its entries must follow that enum's order.
 */
#include "glance/glancetexts.h"

#include <algorithm>
#include <cmath>

namespace kx4::glance {

namespace {

using nmea::Dimension;
using nmea::FixKind;
using nmea::System;

const QString kNone = QStringLiteral("—");

QString number(const std::optional<double> &value, int decimals)
{
    // Fixed-point with the given number of decimals: 1.234 with 2 gives "1.23".
    return value ? QString::number(*value, 'f', decimals) : kNone;
}

QString count(const std::optional<qint64> &value)
{
    return value ? QString::number(*value) : kNone;
}

QString kindWord(FixKind kind)
{
    // Indexed by the FixKind value, so the words must keep the enum's order.
    static const char *const kWords[nmea::kFixKindCount] = {
        "No fix", "GPS", "DGPS", "PPS", "RTK fixed", "RTK float", "DR", "Manual", "Simulator", "—"};
    return QString::fromUtf8(kWords[std::size_t(kind)]);
}

QString dimensionWord(Dimension dimension)
{
    switch (dimension) {
    case Dimension::TwoD: return QStringLiteral("2D");
    case Dimension::ThreeD: return QStringLiteral("3D");
    case Dimension::None: return QStringLiteral("No fix");
    // Unknown falls out of the switch to the dash returned below.
    case Dimension::Unknown: break;
    }
    return kNone;
}

QString utcText(const nmea::EpochView &epoch)
{
    // A missing date prints the dash, giving "— <time> UTC".
    return QString::fromStdString(epoch.date.value_or("—")) + QLatin1Char(' ')
           + QString::fromStdString(epoch.time) + QStringLiteral(" UTC");
}

QString fixText(const nmea::EpochView &epoch)
{
    // FixKind::None is handled before the dimension, so a no-fix epoch never shows one; otherwise
    // the result reads like "3D · GPS".
    if (epoch.kind == FixKind::None)
        return epoch.receiverInvalid ? QStringLiteral("No fix (receiver: invalid)") : QStringLiteral("No fix");
    return dimensionWord(epoch.dimension) + QStringLiteral(" · ") + kindWord(epoch.kind);
}

QString coordinate(double degrees, char positive, char negative)
{
    // The sign becomes the hemisphere letter: -33.5 with 'N' and 'S' gives "33.500000° S".
    return QString::number(std::fabs(degrees), 'f', 6) + QStringLiteral("° ")
           + QLatin1Char(degrees < 0 ? negative : positive);
}

QString positionText(const nmea::EpochView &epoch)
{
    // If either coordinate is missing, the whole position shows the dash.
    if (!epoch.latDeg || !epoch.lonDeg)
        return kNone;
    QString text = coordinate(*epoch.latDeg, 'N', 'S') + QLatin1Char(' ') + coordinate(*epoch.lonDeg, 'E', 'W');
    if (epoch.receiverInvalid)
        text += QStringLiteral(" (receiver: invalid)");
    return text;
}

QString satellitesText(const nmea::EpochView &epoch)
{
    // With no source for the used count, the dash is shown even if used holds a value.
    const QString used = epoch.usedSource == nmea::UsedSource::None ? kNone : count(epoch.used);
    QString text = QStringLiteral("used ") + used + QStringLiteral(" / in view ") + count(epoch.inView);
    for (std::size_t s = 0; s < nmea::kSystemCount; ++s) {
        const nmea::SystemCount &system = epoch.perSystem[s];
        // A system is skipped only when both counts are absent or zero; each other system goes on
        // its own line, e.g. "GPS 8/11".
        if (system.used.value_or(0) == 0 && system.inView.value_or(0) == 0)
            continue;
        text += QLatin1Char('\n') + SystemName(System(s)) + QLatin1Char(' ') + count(system.used) + QLatin1Char('/')
                + count(system.inView);
    }
    return text;
}

QString dopText(const nmea::EpochView &epoch)
{
    return QStringLiteral("P ") + number(epoch.pdop, 2) + QStringLiteral(" · H ") + number(epoch.hdop, 2)
           + QStringLiteral(" · V ") + number(epoch.vdop, 2);
}

QString sentencesText(const GlanceSnapshot &s)
{
    return QStringLiteral("%1 good · %2 bad · %3 malformed · %4 no checksum · %5 not NMEA")
        .arg(s.sentences.good)
        .arg(s.sentences.bad)
        .arg(s.sentences.malformed)
        .arg(s.sentences.missing)
        .arg(s.notNmea);
}

QString typesText(const GlanceSnapshot &s)
{
    QStringList rates;
    for (const TypeRate &rate : s.rates)
        rates << QString::fromStdString(rate.address) + QLatin1Char(' ') + QString::number(rate.perSecond, 'f', 1)
                     + QStringLiteral("/s");
    return rates.isEmpty() ? kNone : rates.join(QStringLiteral(" · "));
}

QString percent(double value)
{
    // std::lround rounds halves away from zero, so 49.5 gives "50".
    return QString::number(std::lround(value));
}

QString linkText(const GlanceSnapshot &s)
{
    const LinkState &link = s.link;
    // For example: "9600 baud: 87 % used · longest quiet 1.2 s · 1 gap > 3 s"; a missing use
    // figure prints the dash in its place.
    QString text = QStringLiteral("%1 baud: %2 % used · longest quiet %3 s · %4 %5 > 3 s")
                       .arg(link.framing.baud)
                       .arg(link.usePercent ? percent(*link.usePercent) : kNone)
                       .arg(link.longestQuietS, 0, 'f', 1)
                       .arg(link.gaps)
                       .arg(link.gaps == 1 ? QStringLiteral("gap") : QStringLiteral("gaps"));
    if (link.noDataForS)
        text += QStringLiteral(" · no data for %1 s").arg(*link.noDataForS);
    if (s.unobservedBytes > 0)
        text += QStringLiteral(" · %1 bytes unobserved").arg(s.unobservedBytes);
    if (link.framing.pseudoTerminal)
        text += QStringLiteral(" (pseudo-terminal)");
    return text;
}

QString warningText(const LinkState &link)
{
    // An empty warning is what makes display hide the warning label.
    if (!link.Saturated())
        return {};
    QString text = QStringLiteral("Serial line full: %1 baud is %2 % used")
                       .arg(link.framing.baud)
                       .arg(link.usePercent ? percent(*link.usePercent) : kNone);
    if (link.neverPauses)
        text += QStringLiteral(" and the receiver never pauses");
    if (link.txbufWarning)
        text += QStringLiteral("; it reported \"txbuf alloc\" %1 %2")
                    .arg(link.txbufCount)
                    .arg(link.txbufCount == 1 ? QStringLiteral("time") : QStringLiteral("times"));
    return text + QStringLiteral(". Raise the receiver's baud rate or turn off sentences you don't need.");
}

QString barsText(const nmea::EpochView &epoch)
{
    qint64 leftOut = 0;
    QStringList bars;
    // DrawnBars returns the bars already sorted and trimmed, and it reports through leftOut how
    // many it dropped.
    for (const nmea::SatelliteBar &bar : DrawnBars(epoch, &leftOut)) {
        QString text = BarLabel(bar) + QLatin1Char(' ') + (bar.snr ? QString::number(*bar.snr) : kNone);
        if (bar.used)
            text += QStringLiteral(" used");
        bars << text;
    }
    if (leftOut > 0)
        bars << QStringLiteral("+%1 not tracked").arg(leftOut);
    return bars.join(QStringLiteral("; "));
}

} // namespace

QString RowName(Row row)
{
    static const char *const kNames[kRowCount] = {"UTC",        "Fix", "Fix for",   "Position", "Altitude", "Speed, course",
                                                  "Satellites", "DOP", "Sentences", "Types",    "Link"};
    return QString::fromLatin1(kNames[std::size_t(row)]);
}

QChar SystemLetter(System system)
{
    // One char longer than the system count to hold the literal's terminator; the last letter,
    // '?', sits at the index of "other".
    static constexpr char kLetters[nmea::kSystemCount + 1] = "GRECJIS?";
    return QLatin1Char(kLetters[std::size_t(system)]);
}

QString SystemName(System system)
{
    static const char *const kNames[nmea::kSystemCount] = {"GPS",  "GLONASS", "Galileo", "BeiDou",
                                                           "QZSS", "NavIC",   "SBAS",    "other"};
    return QString::fromLatin1(kNames[std::size_t(system)]);
}

QString BarLabel(const nmea::SatelliteBar &bar)
{
    // The number is zero-padded to two digits: GPS satellite 5 gives "G05", while a three-digit
    // number prints in full.
    return SystemLetter(bar.system) + QStringLiteral("%1").arg(bar.number, 2, 10, QLatin1Char('0'));
}

std::vector<nmea::SatelliteBar> DrawnBars(const nmea::EpochView &epoch, qint64 *leftOut)
{
    std::vector<nmea::SatelliteBar> bars = epoch.bars;
    // Stable, so bars with the same system and number keep their input order.
    std::stable_sort(bars.begin(), bars.end(), [](const auto &a, const auto &b) {
        return std::pair(a.system, a.number) < std::pair(b.system, b.number);
    });
    qint64 left = 0;
    // Only when there are more than kMostBars, only the bars without an SNR are dropped; the heard
    // bars keep their sorted order, and more than kMostBars of them can remain.
    if (bars.size() > kMostBars) {
        const auto heard = std::stable_partition(bars.begin(), bars.end(), [](const auto &bar) { return bar.snr.has_value(); });
        left = bars.end() - heard;
        bars.erase(heard, bars.end());
    }
    if (leftOut)
        *leftOut = left;
    return bars;
}

QString Duration(qint64 ms)
{
    // Negative spans clamp to zero. For example, 125000 ms gives "2 min 5 s", and 3725000 ms gives
    // "1 h 2 min" (3725 / 3600 = 1; 3725 / 60 % 60 = 2).
    const qint64 s = std::max<qint64>(ms, 0) / 1000;
    if (s < 60)
        return QStringLiteral("%1 s").arg(s);
    if (s < 3600)
        return QStringLiteral("%1 min %2 s").arg(s / 60).arg(s % 60);
    return QStringLiteral("%1 h %2 min").arg(s / 3600).arg(s / 60 % 60);
}

GlanceTexts TextsOf(const GlanceSnapshot &s)
{
    GlanceTexts texts;
    const auto set = [&texts](Row row, QString value, bool stale) {
        texts.rows[std::size_t(row)] = {std::move(value), stale};
    };
    const nmea::EpochView &epoch = s.epoch;
    // Stale only when more than kStaleMs have passed; exactly kStaleMs is still fresh.
    const bool epochStale = epoch.any && s.nowMs - epoch.lastHostMs > kStaleMs;
    // Data that has never arrived counts as stale.
    const bool dataStale = !s.lastBatchMs || s.nowMs - *s.lastBatchMs > kStaleMs;
    if (epoch.any) {
        set(Row::Utc, utcText(epoch), epochStale);
        set(Row::Fix, fixText(epoch), epochStale);
        set(Row::FixFor,
            epoch.fixChangedHostMs ? Duration(s.nowMs - *epoch.fixChangedHostMs) : QStringLiteral("since connect"),
            epochStale);
        set(Row::Position, positionText(epoch), epochStale || epoch.receiverInvalid);
        set(Row::Altitude, epoch.altMslM ? number(epoch.altMslM, 1) + QStringLiteral(" m MSL") : kNone, epochStale);
        set(Row::SpeedCourse,
            (epoch.speedKn ? number(epoch.speedKn, 2) + QStringLiteral(" kn") : kNone) + QStringLiteral(" · ")
                + (epoch.courseDeg ? number(epoch.courseDeg, 1) + QStringLiteral("°") : kNone),
            epochStale);
        set(Row::Satellites, satellitesText(epoch), epochStale);
        set(Row::Dop, dopText(epoch), epochStale);
    } else {
        // Without an epoch, the epoch rows show the dash and are never greyed.
        for (Row row : {Row::Utc, Row::Fix, Row::Position, Row::Altitude, Row::SpeedCourse, Row::Satellites, Row::Dop})
            set(row, kNone, false);
        set(Row::FixFor, s.counting ? QStringLiteral("since connect") : kNone, false);
    }
    // While not counting, the sentence rows show the dash and Link reads "not connected"; the Link
    // row is never greyed.
    if (s.counting) {
        set(Row::Sentences, sentencesText(s), dataStale);
        set(Row::Types, typesText(s), dataStale);
        set(Row::Link, linkText(s), false);
    } else {
        set(Row::Sentences, kNone, false);
        set(Row::Types, kNone, false);
        set(Row::Link, QStringLiteral("not connected"), false);
    }
    texts.bars = barsText(epoch);
    // The warning appears only while counting, so a disconnected panel hides it.
    texts.warning = s.counting ? warningText(s.link) : QString();
    return texts;
}

} // namespace kx4::glance
