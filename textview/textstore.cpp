#include "textview/textstore.h"

#include "platform/writeall.h"

#include <QIODevice>

#include <algorithm>
#include <iterator>
#include <new>

namespace kx4 {

namespace {

// The reserve's lines: a few hundred entries of three lines.
constexpr std::size_t kReserveLines = 1024;

constexpr qint32 kNoOffset = std::numeric_limits<qint32>::min();

std::string_view contentOf(std::string_view line)
{
    if (!line.empty() && line.back() == '\n') {
        line.remove_suffix(1);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
    }
    return line;
}

// Appends the bytes [from, to) of the pieces taken as one run of bytes.
void copyRange(const std::vector<std::string_view> &pieces, std::size_t from, std::size_t to, std::string &out)
{
    std::size_t at = 0;
    for (std::string_view piece : pieces) {
        const std::size_t end = at + piece.size();
        if (end > from && at < to) {
            const std::size_t begin = std::max(from, at);
            out.append(piece.substr(begin - at, std::min(to, end) - begin));
        }
        at = end;
    }
}

} // namespace

struct TextStore::Chunk {
    std::string bytes;
    std::vector<quint16> starts; // offsets of the lines that begin here; starts[0] == 0
    std::vector<qint32> offsets; // each line's stamp after `base`, kNoOffset for none
    qint64 base = kNoStamp;      // the first stamp this chunk took
    qint64 firstLine = 0;
    qint64 firstByte = 0;
    static_assert(kLineIndexBytes == qint64(sizeof(decltype(starts)::value_type) + sizeof(decltype(offsets)::value_type)));

    qint64 StampOf(std::size_t line) const { return offsets[line] == kNoOffset ? kNoStamp : base + offsets[line]; }
    bool Fits(qint64 stamp) const
    {
        qint64 offset = 0;
        return stamp == kNoStamp || base == kNoStamp
            || (!__builtin_sub_overflow(stamp, base, &offset) && offset > kNoOffset
                && offset <= std::numeric_limits<qint32>::max());
    }
    // Takes a line's stamp; Fits(stamp) holds.
    void AddLine(std::size_t start, qint64 stamp)
    {
        if (stamp != kNoStamp && base == kNoStamp)
            base = stamp;
        starts.push_back(quint16(start));
        offsets.push_back(stamp == kNoStamp ? kNoOffset : qint32(stamp - base));
    }
    // Gives back the spare room of a full chunk's line index; a failed shrink changes nothing.
    void Seal()
    {
        if (starts.capacity() > starts.size() + starts.size() / 4 + 8) {
            starts.shrink_to_fit();
            offsets.shrink_to_fit();
        }
    }
};

TextStore::TextStore(std::size_t chunkBytes, GrowthGuard growth)
    : m_chunkBytes(std::clamp<std::size_t>(chunkBytes, 8, kChunkBytes)), m_growth(std::move(growth))
{
}

TextStore::~TextStore()
{
    for (kx4::StoreReader *reader : m_readers)
        reader->m_read = nullptr;
}

// By index: a reader may leave while it hears.
void TextStore::tell(kx4::StoreChange change) const
{
    for (std::size_t i = 0; i < m_readers.size(); ++i)
        m_readers[i]->StoreChanged(change);
}

StoreReader::~StoreReader()
{
    if (m_read)
        std::erase(m_read->m_readers, this);
}

// The new store takes the reader before the old one lets it go, so a failed allocation leaves
// it where it was.
void StoreReader::Read(const TextStore &store)
{
    if (m_read == &store)
        return;
    store.m_readers.push_back(this);
    if (m_read)
        std::erase(m_read->m_readers, this);
    m_read = &store;
}

std::unique_ptr<TextStore::Chunk> TextStore::newChunk(std::size_t bytes, std::size_t lines) const
{
    auto chunk = std::make_unique<Chunk>();
    chunk->bytes.reserve(bytes);
    chunk->starts.reserve(lines);
    chunk->offsets.reserve(lines);
    return chunk;
}

bool TextStore::AppendLine(std::string_view line, qint64 stamp)
{
    if (!(EndsInOpenLine() ? appendAfterOpenLine(line, stamp) : appendToLast(line, stamp)))
        return false;
    tell(kx4::StoreChange::Appended);
    return true;
}

bool TextStore::appendAfterOpenLine(std::string_view line, qint64 stamp)
{
    std::string closed;
    try {
        closed.reserve(line.size() + 4);
    } catch (const std::bad_alloc &) {
        return false;
    }
    closed.append("\r\n").append(line).append("\r\n");
    return replace(m_size, m_size, closed, stamp);
}

// Everything that may allocate comes first; once it has, nothing can fail.
bool TextStore::appendToLast(std::string_view line, qint64 stamp)
{
    const std::size_t added = line.size() + 2;
    Chunk *last = m_chunks.empty() ? nullptr : m_chunks.back().get();
    // The reserve's chunk is kept for the program's own lines.
    const bool fits = last && last != m_reserveInUse && last->Fits(stamp)
        && last->bytes.size() + added <= std::min(last->bytes.capacity(), m_chunkBytes);
    try {
        if (!fits) {
            if (!m_growth.Allows(qint64(std::max(m_chunkBytes, added))))
                return false;
            const std::size_t lines = last ? last->starts.size() + last->starts.size() / 8 + 8 : 64;
            auto fresh = newChunk(std::max(m_chunkBytes, added), lines);
            if (m_chunks.size() == m_chunks.capacity())
                m_chunks.reserve(m_chunks.size() * 2 + 16);
            if (last)
                last->Seal();
            pushChunk(std::move(fresh));
            last = m_chunks.back().get();
        } else if (last->starts.size() == last->starts.capacity()) {
            last->starts.reserve(last->starts.size() * 2);
            last->offsets.reserve(last->starts.capacity());
        } else if (last->offsets.size() == last->offsets.capacity()) {
            last->offsets.reserve(last->starts.capacity());
        }
    } catch (const std::bad_alloc &) {
        return false;
    }
    last->AddLine(last->bytes.size(), stamp);
    last->bytes.append(line);
    last->bytes.append("\r\n", 2);
    m_size += qint64(added);
    if (!fits)
        keepReserve();
    return true;
}

// The chunk list has room for it: pushChunk keeps one place free, or the reserve could not go in.
void TextStore::pushChunk(std::unique_ptr<Chunk> chunk)
{
    chunk->firstByte = m_size;
    chunk->firstLine = realLines();
    m_chunks.push_back(std::move(chunk));
    if (m_chunks.size() == m_chunks.capacity()) {
        try {
            m_chunks.reserve(m_chunks.size() * 2 + 16);
        } catch (const std::bad_alloc &) {
            // the next chunk asks again
        }
    }
}

void TextStore::keepReserve()
{
    if (m_reserve)
        return;
    try {
        m_reserve = newChunk(m_chunkBytes, kReserveLines);
    } catch (const std::bad_alloc &) {
        // kept at the next chunk
    }
}

bool TextStore::AppendFromReserve(std::string_view line)
{
    if (AppendLine(line))
        return true;
    Chunk *last = m_chunks.empty() ? nullptr : m_chunks.back().get();
    const bool intoReserve = !last || last != m_reserveInUse;
    const Chunk *target = intoReserve ? m_reserve.get() : last;
    const std::size_t added = line.size() + 2;
    if (EndsInOpenLine() || !target || (intoReserve && m_chunks.size() == m_chunks.capacity())
        || target->bytes.size() + added > target->bytes.capacity()
        || target->starts.size() == target->starts.capacity())
        return false;
    if (intoReserve) {
        pushChunk(std::move(m_reserve));
        last = m_chunks.back().get();
        m_reserveInUse = last;
    }
    last->AddLine(last->bytes.size(), kNoStamp);
    last->bytes.append(line);
    last->bytes.append("\r\n", 2);
    m_size += qint64(added);
    tell(kx4::StoreChange::Appended);
    return true;
}

bool TextStore::Replace(qint64 from, qint64 to, std::string_view bytes)
{
    const quint64 edits = m_edits;
    const bool done = replace(from, to, bytes, kNoStamp);
    if (m_edits != edits)
        tell(kx4::StoreChange::Edited);
    return done;
}

// Rebuilds the chunks the edit touches from views of their bytes around the edit.
bool TextStore::replace(qint64 from, qint64 to, std::string_view inserted, qint64 lastFeedStamp)
{
    from = std::clamp<qint64>(from, 0, m_size);
    to = std::clamp<qint64>(to, from, m_size);
    if (from == to && inserted.empty())
        return true;
    const qint64 removed = to - from;
    if (qint64(inserted.size()) > removed && !m_growth.Allows(qint64(inserted.size()) - removed))
        return false;
    const Region region = regionOf(from, to, inserted);
    try {
        const std::vector<std::string_view> pieces = piecesOf(region, from, to, inserted);
        const std::vector<Start> starts = startsOf(region, from, to, inserted, lastFeedStamp);
        putInPlace(region, split(pieces, std::size_t(region.resultSize), starts));
    } catch (const std::bad_alloc &) {
        return false;
    }
    m_size += qint64(inserted.size()) - removed;
    ++m_edits;
    renumberFrom(region.first);
    if (m_chunks.empty() || m_chunks.back().get() != m_reserveInUse)
        m_reserveInUse = nullptr; // rebuilt: an ordinary chunk now
    return true;
}

qint64 TextStore::chunkEnd(std::size_t index) const
{
    return m_chunks[index]->firstByte + qint64(m_chunks[index]->bytes.size());
}

// The chunks the edit touches, with the next one when the edit took their last line end (a
// line never spans two chunks), and the one before when the result is small.
TextStore::Region TextStore::regionOf(qint64 from, qint64 to, std::string_view inserted) const
{
    const std::size_t count = m_chunks.size();
    Region r{};
    r.first = from < m_size ? std::size_t(ChunkOf(from)) : count;
    if (from == m_size && EndsInOpenLine())
        r.first = count - 1;
    r.end = to > from ? std::size_t(ChunkOf(to - 1)) + 1 : std::min(r.first + 1, count);
    r.start = r.first < count ? m_chunks[r.first]->firstByte : m_size;
    r.stop = r.end > r.first ? chunkEnd(r.end - 1) : r.start;
    const qint64 change = qint64(inserted.size()) - (to - from);
    r.resultSize = r.stop - r.start + change;
    char lastByte = '\n';
    if (to < r.stop)
        lastByte = ByteAt(r.stop - 1);
    else if (!inserted.empty())
        lastByte = inserted.back();
    else if (from > r.start)
        lastByte = ByteAt(from - 1);
    if (r.resultSize > 0 && lastByte != '\n' && r.end < count) {
        r.stop = chunkEnd(r.end++);
        r.resultSize = r.stop - r.start + change;
    }
    if (r.resultSize > 0 && r.resultSize < qint64(m_chunkBytes / 2) && r.first > 0
        && m_chunks[r.first - 1]->bytes.size() + std::size_t(r.resultSize) <= m_chunkBytes) {
        r.start = m_chunks[--r.first]->firstByte;
        r.resultSize = r.stop - r.start + change;
    }
    return r;
}

// The region's bytes as they are after the edit: views of the bytes around it and the bytes
// inserted.
std::vector<std::string_view> TextStore::piecesOf(const Region &region, qint64 from, qint64 to,
                                                  std::string_view inserted) const
{
    std::vector<std::string_view> pieces;
    const auto take = [&](qint64 begin, qint64 stop) {
        for (std::size_t i = region.first; i < region.end; ++i) {
            const Chunk &c = *m_chunks[i];
            const qint64 b = std::max(begin, c.firstByte), e = std::min(stop, chunkEnd(i));
            if (b < e)
                pieces.push_back(std::string_view(c.bytes).substr(std::size_t(b - c.firstByte), std::size_t(e - b)));
        }
    };
    take(region.start, from);
    pieces.push_back(inserted);
    take(to, region.stop);
    return pieces;
}

// The region's line starts after the edit, from its start, with their stamps. A line's stamp
// goes with its line end: the line that ends in the last edited line's keeps that line's
// stamp, a line ending in an inserted line feed gets none (the last inserted one:
// `lastFeedStamp`).
std::vector<TextStore::Start> TextStore::startsOf(const Region &region, qint64 from, qint64 to,
                                                  std::string_view inserted, qint64 lastFeedStamp) const
{
    const qint64 lastStamp = LineAt(LineOf(to)).stamp;
    const auto feeds = std::size_t(std::count(inserted.begin(), inserted.end(), '\n'));
    const auto pieceStamp = [&](std::size_t piece) {
        return piece == feeds ? lastStamp : piece + 1 == feeds ? lastFeedStamp : kNoStamp;
    };
    std::vector<Start> starts;
    const auto keep = [&](const auto &kept, qint64 shift) { // the region's own starts that `kept` takes
        for (std::size_t i = region.first; i < region.end; ++i) {
            const Chunk &c = *m_chunks[i];
            for (std::size_t l = 0; l < c.starts.size(); ++l) {
                const qint64 at = c.firstByte + c.starts[l];
                if (kept(at))
                    starts.push_back({at - region.start + shift, c.StampOf(l)});
            }
        }
    };
    keep([from](qint64 at) { return at < from; }, 0);
    if (from == region.start || ByteAt(from - 1) == '\n')
        starts.push_back({from - region.start, kNoStamp});
    starts.back().stamp = pieceStamp(0); // the line `from` is in
    for (std::size_t k = 0, piece = 0; k < inserted.size(); ++k)
        if (inserted[k] == '\n')
            starts.push_back({from - region.start + qint64(k) + 1, pieceStamp(++piece)});
    keep([to](qint64 at) { return at > to; }, qint64(inserted.size()) - (to - from));
    while (!starts.empty() && starts.back().position >= region.resultSize)
        starts.pop_back(); // the empty line after a final line end
    return starts;
}

// The rebuilt chunks in place of the region's; only the room for them may fail, before
// anything changed.
void TextStore::putInPlace(const Region &region, std::vector<std::unique_ptr<Chunk>> rebuilt)
{
    const std::size_t total = m_chunks.size() - (region.end - region.first) + rebuilt.size();
    if (total > m_chunks.capacity())
        m_chunks.reserve(total + total / 2);
    const auto first = m_chunks.begin() + std::ptrdiff_t(region.first);
    m_chunks.erase(first, m_chunks.begin() + std::ptrdiff_t(region.end));
    m_chunks.insert(m_chunks.begin() + std::ptrdiff_t(region.first), std::make_move_iterator(rebuilt.begin()),
                    std::make_move_iterator(rebuilt.end()));
}

// Packs the lines into chunks of at most m_chunkBytes (a longer line alone), each line in one
// chunk, a new chunk also where a stamp lies too far from the chunk's base.
std::vector<std::unique_ptr<TextStore::Chunk>> TextStore::split(const std::vector<std::string_view> &pieces,
                                                                std::size_t size, const std::vector<Start> &starts) const
{
    struct Span {
        std::size_t firstLine, endLine, from, to;
    };
    std::vector<Span> spans;
    Chunk probe; // only its stamp base, to tell where a stamp no longer fits
    for (std::size_t l = 0; l < starts.size(); ++l) {
        const std::size_t from = std::size_t(starts[l].position);
        const std::size_t to = l + 1 < starts.size() ? std::size_t(starts[l + 1].position) : size;
        const qint64 stamp = starts[l].stamp;
        if (spans.empty() || spans.back().to - spans.back().from + (to - from) > m_chunkBytes || !probe.Fits(stamp)) {
            spans.push_back({l, l, from, from});
            probe.base = kNoStamp;
        }
        if (probe.base == kNoStamp)
            probe.base = stamp;
        spans.back().endLine = l + 1;
        spans.back().to = to;
    }
    std::vector<std::unique_ptr<Chunk>> chunks;
    chunks.reserve(spans.size());
    for (const Span &s : spans) {
        auto chunk = newChunk(s.to - s.from, s.endLine - s.firstLine);
        copyRange(pieces, s.from, s.to, chunk->bytes);
        for (std::size_t l = s.firstLine; l < s.endLine; ++l)
            chunk->AddLine(std::size_t(starts[l].position) - s.from, starts[l].stamp);
        chunks.push_back(std::move(chunk));
    }
    return chunks;
}

void TextStore::renumberFrom(std::size_t index)
{
    for (std::size_t i = index; i < m_chunks.size(); ++i) {
        Chunk &c = *m_chunks[i];
        if (i == 0) {
            c.firstByte = 0;
            c.firstLine = 0;
        } else {
            const Chunk &before = *m_chunks[i - 1];
            c.firstByte = before.firstByte + qint64(before.bytes.size());
            c.firstLine = before.firstLine + qint64(before.starts.size());
        }
    }
}

void TextStore::Clear()
{
    DropKept();
    m_growth.Released(m_size);
    std::vector<std::unique_ptr<Chunk>>().swap(m_chunks);
    m_reserveInUse = nullptr;
    m_size = 0;
    ++m_edits;
    tell(kx4::StoreChange::Edited);
}

// The chunks move aside as they are: nothing is copied, and the memory stays taken until
// they are dropped.
void TextStore::ClearKeeping()
{
    DropKept();
    m_keptFootprint = Footprint();
    m_kept.swap(m_chunks);
    m_keptSize = m_size;
    m_reserveInUse = nullptr; // a reserve's chunk among them is an ordinary one now
    m_size = 0;
    ++m_edits;
    tell(kx4::StoreChange::Edited);
}

void TextStore::DropKept()
{
    m_growth.Released(m_keptSize);
    std::vector<std::unique_ptr<Chunk>>().swap(m_kept);
    m_keptSize = 0;
    m_keptFootprint = 0;
}

bool TextStore::RestoreKept()
{
    if (m_kept.empty() || m_kept.back()->bytes.empty())
        return false;
    std::string &lastBytes = m_kept.back()->bytes;
    const bool open = lastBytes.back() != '\n';
    try {
        std::vector<std::unique_ptr<Chunk>> joined;
        joined.reserve(m_kept.size() + m_chunks.size() + 1);
        if (open)
            lastBytes.append("\r\n", 2);
        std::move(m_kept.begin(), m_kept.end(), std::back_inserter(joined));
        std::move(m_chunks.begin(), m_chunks.end(), std::back_inserter(joined));
        m_chunks.swap(joined);
    } catch (const std::bad_alloc &) {
        if (open && lastBytes.back() == '\n')
            lastBytes.resize(lastBytes.size() - 2);
        return false;
    }
    m_size += m_keptSize + (open ? 2 : 0);
    std::vector<std::unique_ptr<Chunk>>().swap(m_kept);
    m_keptSize = 0;
    m_keptFootprint = 0;
    ++m_edits;
    renumberFrom(0);
    tell(kx4::StoreChange::Edited);
    return true;
}

qint64 TextStore::realLines() const
{
    return m_chunks.empty() ? 0 : m_chunks.back()->firstLine + qint64(m_chunks.back()->starts.size());
}

qint64 TextStore::LineCount() const
{
    return realLines() + (EndsInOpenLine() ? 0 : 1);
}

bool TextStore::EndsInOpenLine() const
{
    return m_size > 0 && m_chunks.back()->bytes.back() != '\n';
}

int TextStore::chunkOfLine(qint64 line) const
{
    const auto it = std::upper_bound(m_chunks.begin(), m_chunks.end(), line,
                                     [](qint64 l, const std::unique_ptr<Chunk> &c) { return l < c->firstLine; });
    return int(it - m_chunks.begin()) - 1;
}

int TextStore::ChunkOf(qint64 position) const
{
    const auto it = std::upper_bound(m_chunks.begin(), m_chunks.end(), position,
                                     [](qint64 p, const std::unique_ptr<Chunk> &c) { return p < c->firstByte; });
    return int(it - m_chunks.begin()) - 1;
}

TextStore::ChunkView TextStore::ChunkAt(int index) const
{
    const Chunk &c = *m_chunks[std::size_t(index)];
    return {c.bytes, c.firstByte};
}

TextStore::Line TextStore::LineAt(qint64 line) const
{
    if (line < 0 || line >= realLines())
        return {};
    const Chunk &c = *m_chunks[std::size_t(chunkOfLine(line))];
    const std::size_t i = std::size_t(line - c.firstLine);
    const std::size_t begin = c.starts[i];
    const std::size_t end = i + 1 < c.starts.size() ? c.starts[i + 1] : c.bytes.size();
    return {contentOf(std::string_view(c.bytes).substr(begin, end - begin)), c.StampOf(i)};
}

qint64 TextStore::LineStart(qint64 line) const
{
    if (line <= 0)
        return 0;
    if (line >= realLines())
        return m_size;
    const Chunk &c = *m_chunks[std::size_t(chunkOfLine(line))];
    return c.firstByte + c.starts[std::size_t(line - c.firstLine)];
}

qint64 TextStore::LineEnd(qint64 line) const
{
    return LineStart(line) + qint64(LineAt(line).bytes.size());
}

qint64 TextStore::LineOf(qint64 position) const
{
    if (position >= m_size)
        return LineCount() - 1;
    if (position <= 0)
        return 0;
    const Chunk &c = *m_chunks[std::size_t(ChunkOf(position))];
    const auto offset = std::size_t(position - c.firstByte);
    const auto it = std::upper_bound(c.starts.begin(), c.starts.end(), offset);
    return c.firstLine + (it - c.starts.begin()) - 1;
}

qint64 TextStore::Position(qint64 line, qint64 column) const
{
    const qint64 length = qint64(LineAt(line).bytes.size());
    return LineStart(line) + std::clamp<qint64>(column, 0, length);
}

char TextStore::ByteAt(qint64 position) const
{
    const Chunk &c = *m_chunks[std::size_t(ChunkOf(position))];
    return c.bytes[std::size_t(position - c.firstByte)];
}

std::string TextStore::Bytes(qint64 from, qint64 to) const
{
    from = std::clamp<qint64>(from, 0, m_size);
    to = std::clamp<qint64>(to, from, m_size);
    std::string out;
    out.reserve(std::size_t(to - from));
    for (int i = from < to ? ChunkOf(from) : ChunkCount(); i < ChunkCount() && ChunkAt(i).firstByte < to; ++i) {
        const ChunkView c = ChunkAt(i);
        const qint64 b = std::max(from, c.firstByte);
        const qint64 e = std::min(to, c.firstByte + qint64(c.bytes.size()));
        out.append(c.bytes.substr(std::size_t(b - c.firstByte), std::size_t(e - b)));
    }
    return out;
}

void TextStore::WriteTo(QIODevice &out) const
{
    for (const auto &chunk : m_chunks)
        kx4::WriteAll(out, chunk->bytes);
}

} // namespace kx4
