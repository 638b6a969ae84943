#pragma once
// Reads the month names and the time separator that stamps use from a locale.

#include "datetimeformat.h"

#include <QLocale>

FormatSettings ReadRegionalSettings(const QLocale &locale = QLocale::system());

// The first character between the hour and the minute fields of a time format such as
// "HH:mm" or "H.mm"; a null character when the format has none.
QChar TimeSeparatorOf(QStringView timeFormat);
