#pragma once
// Reads the month names and the time separator that stamps use from a locale. Stamps go into
// the text view, so a month name or separator the view cannot show is left out: the stamp then
// falls back to the English name or ':'.

#include "datetimeformat.h"

#include <QLocale>

namespace kx4 {

FormatSettings ReadRegionalSettings(const QLocale &locale = QLocale::system());

// The first character between the hour and the minute fields of a time format such as
// "HH:mm" or "H.mm"; a null character when the format has none.
QChar TimeSeparatorOf(QStringView timeFormat);

} // namespace kx4
