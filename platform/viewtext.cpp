#include "viewtext.h"

#include <algorithm>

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
