/*
 * Decodes the bytes with Qt, which replaces invalid sequences, then encodes the result back to
 * UTF-8.
 */
#include "nmea/utf8text.h"

#include <QString>

namespace kx4::nmea {

std::string ValidUtf8(std::string_view bytes)
{
    const QByteArray text =
        QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size())).toUtf8();
    return {text.constData(), static_cast<std::size_t>(text.size())};
}

} // namespace kx4::nmea
