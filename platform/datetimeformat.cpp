#include "datetimeformat.h"

namespace {

const char *const kEnglishMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

QString number(int value, int width)
{
    return QString::number(value).rightJustified(width, QLatin1Char('0'));
}

// One run of a token letter, e.g. "dd" or "mmm", formatted; an empty string for no token.
QString formatToken(QChar letter, int run, const QDateTime &at, const FormatSettings &settings)
{
    const QDate date = at.date();
    const QTime time = at.time();
    const int width = run >= 2 ? 2 : 1;
    switch (letter.unicode()) {
    case 'd': return number(date.day(), width);
    case 'm': return run >= 3 ? settings.MonthName(date.month()) : number(date.month(), width);
    case 'y': return run >= 3 ? number(date.year(), 4) : number(date.year() % 100, 2);
    case 'h': return number(time.hour(), width);
    case 'n': return number(time.minute(), width);
    case 's': return number(time.second(), width);
    default: return {};
    }
}

bool isTokenLetter(QChar c)
{
    return QStringView(u"dmyhns").contains(c);
}

} // namespace

FormatSettings FormatSettings::Fallback()
{
    // Built once: every report name is formatted with it.
    static const FormatSettings fallback = [] {
        FormatSettings settings;
        for (const char *name : kEnglishMonths)
            settings.shortMonthNames << QString::fromLatin1(name);
        settings.timeSeparator = QLatin1Char(':');
        return settings;
    }();
    return fallback;
}

QString FormatSettings::MonthName(int month) const
{
    const int index = month - 1;
    if (index < 0 || index >= 12)
        return {};
    if (index < shortMonthNames.size() && !shortMonthNames[index].isEmpty())
        return shortMonthNames[index];
    return QString::fromLatin1(kEnglishMonths[index]);
}

QChar FormatSettings::TimeSeparator() const
{
    return timeSeparator.isNull() ? QLatin1Char(':') : timeSeparator;
}

QString FormatDateTime(QStringView pattern, const QDateTime &at, const FormatSettings &settings)
{
    QString out;
    for (qsizetype i = 0; i < pattern.size();) {
        const QChar c = pattern[i];
        if (c == QLatin1Char(':')) {
            out += settings.TimeSeparator();
            ++i;
            continue;
        }
        if (!isTokenLetter(c)) {
            out += c;
            ++i;
            continue;
        }
        qsizetype run = 1;
        while (i + run < pattern.size() && pattern[i + run] == c)
            ++run;
        out += formatToken(c, int(run), at, settings);
        i += run;
    }
    return out;
}
