/*
 * Collects what the sentences of one epoch say and turns it into EpochFigures on request. Each
 * sentence method fills its own members, keeping the last valid position or speed and the first
 * valid DOP. Figures then chooses between sources in a fixed order: GGA quality before RMC status
 * for the fix kind; GSA, then GNS, then GGA for the used count; and GGA, RMC, GNS, then GLL for
 * the position.
 */
#include "nmea/epoch.h"

#include "nmea/fieldvalues.h"

#include <algorithm>

namespace kx4::nmea {

namespace {

// Satellite counts beyond this are a receiver's nonsense; capped so that sums cannot overflow.
constexpr std::int64_t kCountLimit = 1'000'000;

// Reads four consecutive fields from first: latitude and its hemisphere, then longitude and its
// hemisphere. Both must parse, or no position is returned.
std::optional<Position> PositionOf(const Fields &fields, std::size_t first)
{
    const auto lat = Coordinate(fields[first], fields[first + 1], 'N', 'S');
    const auto lon = Coordinate(fields[first + 2], fields[first + 3], 'E', 'W');
    if (!lat || !lon)
        return std::nullopt;
    return Position{*lat, *lon};
}

std::optional<char> OneChar(std::string_view field)
{
    if (field.size() != 1)
        return std::nullopt;
    return field[0];
}

FixKind KindOfRmcMode(char mode)
{
    switch (mode) {
    case 'N': return FixKind::None;
    case 'D': return FixKind::Dgps;
    case 'P': return FixKind::Pps;
    case 'R': return FixKind::RtkFixed;
    case 'F': return FixKind::RtkFloat;
    case 'E': return FixKind::DeadReckoning;
    case 'M': return FixKind::Manual;
    case 'S': return FixKind::Simulator;
    default: return FixKind::Gps;
    }
}

// A later value never replaces a kept one, so the first valid DOP of the epoch wins.
void KeepFirst(std::optional<double> &kept, std::optional<double> value)
{
    if (!kept)
        kept = value;
}

} // namespace

void Epoch::Rmc(const Fields &fields)
{
    const std::optional<char> status = OneChar(fields[2]);
    // Only A or V updates the status and mode. A mode field that is not a single character leaves
    // 0, which KindOfRmcMode maps to Gps.
    if (status == 'A' || status == 'V') {
        rmcStatus_ = status;
        const std::optional<char> mode = OneChar(fields[12]);
        rmcMode_ = mode.value_or(0);
    }
    if (const auto position = PositionOf(fields, 3))
        rmcPosition_ = position;
    if (const auto speed = Decimal(fields[7]))
        rmcSpeed_ = speed;
    if (const auto course = Decimal(fields[8]))
        rmcCourse_ = course;
    if (const auto date = ShortDate(fields[9]))
        date_ = date;
}

void Epoch::Gga(TalkerIndex talker, const Fields &fields)
{
    const std::string_view quality = fields[6];
    // Only a single digit from 0 to 8 is kept, which keeps Kind's lookup within its nine entries.
    if (quality.size() == 1 && quality[0] >= '0' && quality[0] <= '8')
        ggaQuality_ = quality[0] - '0';
    if (const auto used = Integer(fields[7])) {
        ggaTalkers_.set(talker);
        ggaUsed_[talker] = static_cast<std::int32_t>(std::min<std::int64_t>(*used, kCountLimit));
        // Any GGA count of exactly 12 is remembered for ggaCapped.
        ggaTwelve_ = ggaTwelve_ || *used == 12;
    }
    KeepFirst(ggaHdop_, Dop(fields[8]));
    if (const auto position = PositionOf(fields, 2)) {
        ggaPosition_ = position;
        // The altitude is taken only together with a valid position, and it becomes empty when its
        // field does not parse.
        ggaAlt_ = Decimal(fields[9]);
    }
}

void Epoch::Gns(const Fields &fields)
{
    if (const auto used = Integer(fields[7]))
        gnsUsed_ = std::max(gnsUsed_.value_or(0), std::min<std::int64_t>(*used, kCountLimit));
    if (const auto position = PositionOf(fields, 2)) {
        gnsPosition_ = position;
        gnsAlt_ = Decimal(fields[9]);
    }
}

void Epoch::Gll(const Fields &fields)
{
    if (const auto position = PositionOf(fields, 1))
        gllPosition_ = position;
}

void Epoch::Zda(const Fields &fields)
{
    if (const auto date = FullDate(fields[2], fields[3], fields[4]))
        date_ = date;
}

std::optional<std::int64_t> Epoch::Gsa(TalkerIndex talker, const Fields &fields)
{
    const std::size_t n = fields.Count();
    const std::string_view mode = fields[2];
    if (mode.size() == 1 && mode[0] >= '1' && mode[0] <= '3')
        gsaMode_ = std::max(gsaMode_, mode[0] - '0');
    // Shorter sentences give only the mode; the satellite list and the DOPs need at least 17
    // fields.
    if (n < 17)
        return std::nullopt;
    gsaLists_ = true;
    std::optional<std::int64_t> systemId;
    SystemHint hint = TalkerHint(NameOf(talker).View());
    // By default, fields 3 to 14 hold IDs and fields 15 to 17 hold the DOPs. With 18 fields, field
    // 18 is a system ID whose hint replaces the talker's. With more than 18, the IDs fill fields 3
    // to n-3 and the DOPs take n-2 to n.
    std::size_t lastId = 14;
    std::size_t firstDop = 15;
    if (n == 18) {
        systemId = Integer(fields[18]);
        if (systemId)
            if (const auto byId = SystemIdHint(*systemId))
                hint = *byId;
    } else if (n > 18) {
        lastId = n - 3;
        firstDop = n - 2;
    }
    for (std::size_t i = 3; i <= lastId; ++i) {
        const std::optional<std::int64_t> id = Integer(fields[i]);
        // IDs that do not parse or fall outside 1 to kMaxSatelliteId are skipped.
        if (id && *id >= 1 && *id <= kMaxSatelliteId)
            used_.Insert(SatelliteOf(hint, *id));
    }
    KeepFirst(pdop_, Dop(fields[firstDop]));
    KeepFirst(hdop_, Dop(fields[firstDop + 1]));
    KeepFirst(vdop_, Dop(fields[firstDop + 2]));
    return systemId;
}

void Epoch::Vtg(const Fields &fields)
{
    if (const auto speed = Decimal(fields[5]))
        vtgSpeed_ = speed;
    if (const auto course = Decimal(fields[1]))
        vtgCourse_ = course;
}

FixKind Epoch::Kind() const
{
    // A V status overrides everything else. Otherwise GGA's quality wins over RMC's mode, and with
    // neither the kind is Unknown.
    if (rmcStatus_ == 'V')
        return FixKind::None;
    if (ggaQuality_) {
        static constexpr FixKind kByQuality[9] = {
            FixKind::None,     FixKind::Gps,           FixKind::Dgps,
            FixKind::Pps,      FixKind::RtkFixed,      FixKind::RtkFloat,
            FixKind::DeadReckoning, FixKind::Manual,   FixKind::Simulator};
        return kByQuality[*ggaQuality_];
    }
    if (rmcStatus_ == 'A')
        return KindOfRmcMode(rmcMode_);
    return FixKind::Unknown;
}

void Epoch::UsedFigures(EpochFigures &figures) const
{
    if (gsaLists_) {
        figures.usedSource = UsedSource::Gsa;
        figures.used = used_.Count();
        for (std::size_t system = 0; system < kSystemCount; ++system)
            figures.usedPerSystem[system] = used_.Count(static_cast<System>(system));
    } else if (gnsUsed_) {
        figures.usedSource = UsedSource::Gns;
        figures.used = gnsUsed_;
    } else if (ggaTalkers_.any()) {
        figures.usedSource = UsedSource::Gga;
        // A GN count is used alone. Otherwise the talkers' counts are added, so GP 8 and GL 5 give
        // 13.
        const TalkerIndex gn = TalkerOf("GN");
        std::int64_t sum = 0;
        for (std::size_t talker = 0; talker < kTalkerCount; ++talker)
            if (ggaTalkers_.test(talker))
                sum += ggaUsed_[talker];
        figures.used = ggaTalkers_.test(gn) ? ggaUsed_[gn] : sum;
    }
    // Set when GSA or GNS report more than 12 used satellites while some GGA said exactly 12.
    figures.ggaCapped = (figures.usedSource == UsedSource::Gsa ||
                         figures.usedSource == UsedSource::Gns) &&
                        *figures.used > 12 && ggaTwelve_;
}

EpochFigures Epoch::Figures() const
{
    EpochFigures figures;
    figures.timeOfDayMs = timeOfDayMs_;
    figures.dateDays = date_;
    figures.kind = Kind();
    figures.receiverInvalid = rmcStatus_ == 'V';
    static constexpr Dimension kByMode[4] = {Dimension::Unknown, Dimension::None, Dimension::TwoD,
                                             Dimension::ThreeD};
    // gsaMode_ holds 0 to 3. It is 0 when no GSA gave a mode, which maps to Unknown.
    figures.dimension = kByMode[gsaMode_];
    UsedFigures(figures);
    figures.pdop = pdop_;
    figures.hdop = hdop_ ? hdop_ : ggaHdop_;
    figures.vdop = vdop_;
    const std::optional<Position> position =
        ggaPosition_ ? ggaPosition_
                     : (rmcPosition_ ? rmcPosition_ : (gnsPosition_ ? gnsPosition_ : gllPosition_));
    if (position) {
        figures.latDeg = position->latDeg;
        figures.lonDeg = position->lonDeg;
    }
    // An altitude is given only with a GGA or GNS position, even when the chosen position came
    // from RMC or GLL.
    figures.altMslM = ggaPosition_ ? ggaAlt_ : (gnsPosition_ ? gnsAlt_ : std::nullopt);
    figures.speedKn = rmcSpeed_ ? rmcSpeed_ : vtgSpeed_;
    figures.courseDeg = rmcCourse_ ? rmcCourse_ : vtgCourse_;
    return figures;
}

} // namespace kx4::nmea
