/*
 * Reads a locale's short month names and time separator for stamps, blanking any the view cannot
 * show; the separator is found by scanning from the format's first hour letter.
 */
#include "regionalsettings.h"

#include "platform/viewtext.h"

namespace kx4 {

QChar TimeSeparatorOf(QStringView timeFormat)
{
    const qsizetype hour = timeFormat.indexOf(QLatin1Char('h'), 0, Qt::CaseInsensitive);
    if (hour < 0)
        return {};
    for (qsizetype i = hour; i < timeFormat.size(); ++i) {
        const QChar c = timeFormat[i];
        if (c.toLower() == QLatin1Char('h'))
            continue;
        // Example: "HHmm" and "h mm" give a null character, and "HH.mm" gives '.'.
        if (c == QLatin1Char('m') || c.isSpace())
            return {};
        return c;
    }
    return {};
}

FormatSettings ReadRegionalSettings(const QLocale &locale)
{
    FormatSettings settings;
    for (int month = 1; month <= 12; ++month) {
        const QString name = locale.monthName(month, QLocale::ShortFormat);
        settings.shortMonthNames << (ViewCanShow(name) ? name : QString());
    }
    const QChar separator = TimeSeparatorOf(locale.timeFormat(QLocale::ShortFormat));
    settings.timeSeparator = ViewCanShow(QStringView(&separator, 1)) ? separator : QChar();
    return settings;
}

} // namespace kx4
