#pragma once
// Date and time formatting with the tokens the program's stamps use:
//   d dd      day of the month (dd with a leading zero)
//   m mm mmm  month number (mm with a leading zero), mmm the abbreviated month name
//   yy yyyy   year, last two digits or all four
//   h hh      hour on the 24-hour clock;  n nn  minutes;  s ss  seconds
//   :         the regional time separator
// Every other character is copied as it stands. The month names and the time separator come
// from the regional settings; a name or separator they do not supply falls back to English.

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace kx4 {

struct FormatSettings {
    QStringList shortMonthNames; // 12 entries, January first; an empty entry falls back
    QChar timeSeparator;         // a null character falls back to ':'

    static const FormatSettings &Fallback(); // built once
    QString MonthName(int month) const; // month 1..12
    QChar TimeSeparator() const;
};

QString FormatDateTime(QStringView pattern, const QDateTime &at, const FormatSettings &settings);

// The two patterns the program uses.
inline constexpr char16_t kReportStampPattern[] = u"dd-mm-yyyy_hh-nn-ss";
inline constexpr char16_t kLogStampPattern[] = u"dd mmm yy @ hh:nn:ss";

} // namespace kx4
