#pragma once
// The store's bytes and stamps as the plainest model: one byte string and one stamp per line,
// the line number of a position being the line feeds before it.

#include "textview/textstore.h"

#include <QChar>

#include <algorithm>
#include <string>
#include <vector>

struct StoreModel {
    std::string bytes;
    std::vector<qint64> stamps{kx4::kNoStamp}; // one per line, the last (possibly empty) line included

    static qint64 lineFeedsBefore(const std::string &s, std::size_t position)
    {
        return std::count(s.begin(), s.begin() + std::ptrdiff_t(position), '\n');
    }
    bool atLineStart(std::size_t position) const { return position == 0 || bytes[position - 1] == '\n'; }
    bool endsOpen() const { return !bytes.empty() && bytes.back() != '\n'; }

    void AppendLine(const std::string &line, qint64 stamp)
    {
        if (endsOpen()) {
            bytes += "\r\n";
            stamps.push_back(kx4::kNoStamp);
        }
        stamps.back() = stamp;
        bytes += line + "\r\n";
        stamps.push_back(kx4::kNoStamp);
    }

    // The edited lines give way to the inserted ones; a stamp goes with its line end: the line
    // ending in the last edited line's end keeps its stamp, lines ending in inserted line
    // feeds have none.
    void Replace(std::size_t from, std::size_t to, const std::string &inserted)
    {
        const auto first = std::size_t(lineFeedsBefore(bytes, from));
        const auto last = std::size_t(lineFeedsBefore(bytes, to));
        const auto feeds = std::size_t(std::count(inserted.begin(), inserted.end(), '\n'));
        std::vector<qint64> middle(feeds, kx4::kNoStamp);
        middle.push_back(stamps[last]);
        std::vector<qint64> next(stamps.begin(), stamps.begin() + std::ptrdiff_t(first));
        next.insert(next.end(), middle.begin(), middle.end());
        next.insert(next.end(), stamps.begin() + std::ptrdiff_t(last) + 1, stamps.end());
        stamps = std::move(next);
        bytes.replace(from, to - from, inserted);
        if (!endsOpen())
            stamps.back() = kx4::kNoStamp;
    }

    void Clear()
    {
        bytes.clear();
        stamps = {kx4::kNoStamp};
    }
};

// Latin-1 small letters by Qt's own case mapping, for the case-blind searches.
inline char lowerLatin1(char c)
{
    const char16_t lower = QChar(char16_t(static_cast<unsigned char>(c))).toLower().unicode();
    return lower <= 0xff ? char(lower) : c;
}

// Every start of `needle` in `text`, overlapping ones included.
inline std::vector<std::size_t> matchStarts(const std::string &text, const std::string &needle, bool caseSensitive)
{
    std::vector<std::size_t> starts;
    if (needle.empty())
        return starts;
    for (std::size_t at = 0; at + needle.size() <= text.size(); ++at) {
        bool equal = true;
        for (std::size_t i = 0; i < needle.size() && equal; ++i)
            equal = caseSensitive ? text[at + i] == needle[i] : lowerLatin1(text[at + i]) == lowerLatin1(needle[i]);
        if (equal)
            starts.push_back(at);
    }
    return starts;
}
