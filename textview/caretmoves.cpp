#include "textview/caretmoves.h"

#include <QChar>

namespace kx4 {

bool IsWordByte(unsigned char byte)
{
    return byte == '_' || QChar(char16_t(byte)).isLetterOrNumber();
}

qint64 NextPosition(const TextStore &store, qint64 position)
{
    const qint64 line = store.LineOf(position);
    if (position >= store.LineEnd(line))
        return line + 1 < store.LineCount() ? store.LineStart(line + 1) : store.ByteSize();
    return position + 1;
}

qint64 PreviousPosition(const TextStore &store, qint64 position)
{
    const qint64 line = store.LineOf(position);
    if (position <= store.LineStart(line))
        return line > 0 ? store.LineEnd(line - 1) : 0;
    return std::min(position, store.LineEnd(line)) - 1;
}

std::pair<qint64, qint64> WordAround(const TextStore &store, qint64 position)
{
    const qint64 line = store.LineOf(position);
    const std::string_view text = store.LineAt(line).bytes;
    const qint64 start = store.LineStart(line);
    auto at = std::size_t(std::min<qint64>(position - start, qint64(text.size())));
    if (at == text.size() && at > 0)
        --at; // a click after the line's last character takes the word it ends
    if (text.empty())
        return {start, start};
    const bool word = IsWordByte(static_cast<unsigned char>(text[at]));
    std::size_t from = at, to = at + 1;
    while (from > 0 && IsWordByte(static_cast<unsigned char>(text[from - 1])) == word)
        --from;
    while (to < text.size() && IsWordByte(static_cast<unsigned char>(text[to])) == word)
        ++to;
    return {start + qint64(from), start + qint64(to)};
}

qint64 NextWordStart(const TextStore &store, qint64 position)
{
    const qint64 line = store.LineOf(position);
    const std::string_view text = store.LineAt(line).bytes;
    const qint64 start = store.LineStart(line);
    auto at = std::size_t(position - start);
    if (at >= text.size())
        return NextPosition(store, position);
    while (at < text.size() && IsWordByte(static_cast<unsigned char>(text[at])))
        ++at;
    while (at < text.size() && !IsWordByte(static_cast<unsigned char>(text[at])))
        ++at;
    return start + qint64(at);
}

qint64 PreviousWordStart(const TextStore &store, qint64 position)
{
    const qint64 line = store.LineOf(position);
    const std::string_view text = store.LineAt(line).bytes;
    const qint64 start = store.LineStart(line);
    auto at = std::size_t(std::min<qint64>(position - start, qint64(text.size())));
    if (at == 0)
        return PreviousPosition(store, position);
    while (at > 0 && !IsWordByte(static_cast<unsigned char>(text[at - 1])))
        --at;
    while (at > 0 && IsWordByte(static_cast<unsigned char>(text[at - 1])))
        --at;
    return start + qint64(at);
}

std::string WithCrLf(std::string_view bytes)
{
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 16);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\r' || bytes[i] == '\n') {
            out += "\r\n";
            if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')
                ++i;
        } else {
            out += bytes[i];
        }
    }
    return out;
}

} // namespace kx4
