#include "datetimeformat.h"

#include <charconv>

namespace kx4 {

namespace {

const char *const kEnglishMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Appends `value` with leading zeros up to `width` digits, without a temporary string.
void appendNumber(QString &out, int value, int width)
{
    if (value < 0) { // never in a stamp; kept as the plain form would give it
        out += QString::number(value).rightJustified(width, QLatin1Char('0'));
        return;
    }
    char digits[16];
    const auto n = int(std::to_chars(digits, digits + sizeof digits, value).ptr - digits);
    for (int pad = width - n; pad > 0; --pad)
        out += QLatin1Char('0');
    out += QLatin1StringView(digits, n);
}

// Appends one run of a token letter, e.g. "dd" or "mmm", formatted; nothing for no token.
void appendToken(QString &out, QChar letter, int run, QDate date, QTime time,
                 const FormatSettings &settings)
{
    const int width = run >= 2 ? 2 : 1;
    switch (letter.unicode()) {
    case 'd': return appendNumber(out, date.day(), width);
    case 'm':
        if (run >= 3)
            out += settings.MonthName(date.month());
        else
            appendNumber(out, date.month(), width);
        return;
    case 'y': return appendNumber(out, run >= 3 ? date.year() : date.year() % 100, run >= 3 ? 4 : 2);
    case 'h': return appendNumber(out, time.hour(), width);
    case 'n': return appendNumber(out, time.minute(), width);
    case 's': return appendNumber(out, time.second(), width);
    default: return;
    }
}

bool isTokenLetter(QChar c)
{
    return QStringView(u"dmyhns").contains(c);
}

} // namespace

const FormatSettings &FormatSettings::Fallback()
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
    // The date and time once, and room for the stamp, so a report name costs one allocation.
    const QDate date = at.date();
    const QTime time = at.time();
    QString out;
    out.reserve(pattern.size() + 8);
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
        appendToken(out, c, int(run), date, time, settings);
        i += run;
    }
    return out;
}

} // namespace kx4
