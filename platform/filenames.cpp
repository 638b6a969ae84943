#include "platform/filenames.h"

#include <QFile>
#include <QStringList>
#include <QStringView>

#include <dirent.h>
#include <sys/stat.h>

namespace kx4 {

namespace {

// U+DC80 + byte stands for a byte that is not part of valid UTF-8 (always 0x80 or above).
constexpr char16_t kEscapeBase = 0xDC00;
constexpr char16_t kFirstEscape = 0xDC80;
constexpr char16_t kLastEscape = 0xDCFF;

// The length of the valid UTF-8 sequence that `s` (`left` bytes) starts with; 0 when it starts
// with none: a stray continuation byte, a cut sequence, an overlong form, a surrogate, or a
// code point past U+10FFFF.
int validSequence(const unsigned char *s, qsizetype left)
{
    const unsigned char lead = s[0];
    if (lead < 0x80)
        return 1;
    int length = 0;
    char32_t lowest = 0;
    if ((lead & 0xE0) == 0xC0) {
        length = 2;
        lowest = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        lowest = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        lowest = 0x10000;
    } else {
        return 0;
    }
    if (left < length)
        return 0;
    char32_t code = lead & (0x7F >> length);
    for (int i = 1; i < length; ++i) {
        if ((s[i] & 0xC0) != 0x80)
            return 0;
        code = (code << 6) | (s[i] & 0x3F);
    }
    if (code < lowest || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return 0;
    return length;
}

bool taken(const QString &path)
{
    struct ::stat any {};
    return ::lstat(EncodeFileName(path).constData(), &any) == 0;
}

// The name in `folder` that Qt shows as `shown`: `shown` itself when the folder holds it, else
// the first name there that Qt decodes to it; nothing when there is none.
QString nameIn(const QString &folder, const QString &shown)
{
    const QString exact = folder + QLatin1Char('/') + shown;
    if (taken(exact))
        return shown;
    DIR *entries = ::opendir(EncodeFileName(folder.isEmpty() ? QStringLiteral("/") : folder).constData());
    if (!entries)
        return {};
    QString found;
    while (const dirent *entry = ::readdir(entries)) {
        const QByteArray name(entry->d_name);
        if (QFile::decodeName(name) == shown) {
            found = DecodeFileName(name);
            break;
        }
    }
    ::closedir(entries);
    return found;
}

} // namespace

QString DecodeFileName(const QByteArray &bytes)
{
    QString name;
    name.reserve(bytes.size());
    const auto *s = reinterpret_cast<const unsigned char *>(bytes.constData());
    for (qsizetype at = 0; at < bytes.size();) {
        const int length = validSequence(s + at, bytes.size() - at);
        if (length == 0) {
            name += QChar(char16_t(kEscapeBase + s[at]));
            ++at;
        } else {
            name += QString::fromUtf8(bytes.constData() + at, length);
            at += length;
        }
    }
    return name;
}

QByteArray EncodeFileName(const QString &name)
{
    QByteArray bytes;
    bytes.reserve(name.size());
    const QStringView text(name);
    qsizetype plainFrom = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        // A low surrogate that ends a pair is part of a character, not an escape.
        if (c < kFirstEscape || c > kLastEscape || (i > 0 && text[i - 1].isHighSurrogate()))
            continue;
        bytes += text.mid(plainFrom, i - plainFrom).toUtf8();
        bytes += char(c - kEscapeBase);
        plainFrom = i + 1;
    }
    bytes += text.mid(plainFrom).toUtf8();
    return bytes;
}

QString NameOnDisk(const QString &path)
{
    if (!path.contains(QChar::ReplacementCharacter) || !path.startsWith(QLatin1Char('/')))
        return path;
    const QStringList parts = path.split(QLatin1Char('/'));
    QString found; // "" for the root
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const QString &part = parts[i];
        const QString onDisk = part.contains(QChar::ReplacementCharacter) ? nameIn(found, part) : QString();
        found += QLatin1Char('/') + (onDisk.isEmpty() ? part : onDisk);
    }
    return found;
}

bool FileExists(const QString &path)
{
    struct ::stat file {};
    return ::stat(EncodeFileName(path).constData(), &file) == 0;
}

} // namespace kx4
