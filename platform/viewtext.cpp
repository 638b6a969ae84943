/*
 * Converts between the program's text and the view's Latin-1 bytes, and turns view bytes into
 * copied text with the platform's line ends.
 */
#include "viewtext.h"

#include <algorithm>

namespace kx4 {

std::string ViewBytes(const QString &text)
{
    return text.toLatin1().toStdString();
}

std::string ViewBytesOfUtf8(std::string_view text)
{
    return ViewBytes(QString::fromUtf8(text.data(), qsizetype(text.size())));
}

bool ViewCanShow(QStringView text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() <= 0xFF; });
}

QString CopyText(std::string_view bytes)
{
    QString text = QString::fromLatin1(bytes.data(), qsizetype(bytes.size()));
    // CR LF pairs become LF first, so on Windows each one becomes CR LF once, not CR CR LF.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
#ifdef Q_OS_WIN
    text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
#endif
    return text;
}

} // namespace kx4
