#pragma once
// The text view's bytes, held in chunks of about 64 KiB so that an append never copies what is
// held and an edit anywhere costs one chunk's copy plus a walk over the chunk list.
//
// How it works
// - Every chunk ends right after a line feed, so a line never spans two chunks; only the last
//   chunk may end in an open line (one the operator typed without an end). A line longer than a
//   chunk gets a chunk of its own.
// - Each chunk has its lines' start offsets (16 bits: a chunk with more than one line is at
//   most 64 KiB) and each line's arrival stamp as milliseconds from a base of the chunk (32
//   bits: a line whose stamp is more than 24 days from the base starts a new chunk). Each
//   chunk knows its first line's number and first byte's position, renewed after an edit.
// - A line is the bytes up to a line feed; the line feed and a carriage return right before it
//   are its line end. A bare carriage return is part of the line. The store's last line is the
//   (possibly empty) one after its last line feed, so an empty store has one line.
// - Every allocation that grows with the input is caught: a call that runs out of memory
//   leaves the store unchanged and says so (false).
// - Growth asks the growth guard first (platform/memoryroom.h), so the store stops while the
//   program still has room to paint and log; a refusal there is a failed allocation.
// - One empty chunk is kept aside once the store has made its first: when the memory is gone,
//   the program's own lines (the entry that says so) still go into it (AppendFromReserve). It
//   is taken again at the next chunk the store makes.
// - A stamp is the arrival of a line's line feed, so after an edit it goes with that line
//   end: the line that now ends in the last edited line's end keeps that line's stamp, a line
//   that ends in an inserted line feed has none (typed or pasted lines, and a received line
//   cut in two keeps its stamp on the part holding its line end); the empty line after a
//   final line end never has one.
//
// Functions
//   AppendLine(line, stamp)  appends `line` and CR LF; an open last line gets its CR LF first.
//   AppendFromReserve(line)  the same without a stamp, into the chunk kept aside when the memory
//                            is gone; false when that is used up too.
//   Replace(from, to, bytes) replaces the bytes [from, to) with `bytes`; Insert, Remove.
//   Clear()                  empties the store (and drops what ClearKeeping kept).
//   ClearKeeping()           empties it as Clear() does, keeping what it held aside, whole, in
//                            place of anything kept before; KeptSize() is its bytes,
//                            KeptFootprint() what they cost with their line index.
//   RestoreKept()            puts what was kept ahead of what the store holds now (a last line
//                            it left open gets its CR LF); false when memory runs out, and
//                            then nothing changed. DropKept() frees it.
//   ByteSize(), LineCount(), EndsInOpenLine()
//   Footprint()              what the bytes and their line index cost: ByteSize() and
//                            kLineIndexBytes for every line with a start in a chunk.
//   LineAt(i)                line i's bytes without its line end (valid until the next change)
//                            and its stamp.
//   LineStart(i), LineEnd(i) where line i begins, where its line end begins.
//   LineOf(position)         the line that holds `position` (the last line for ByteSize()).
//   Position(line, column)   a column within a line, clamped to its end.
//   ByteAt(p), Bytes(from, to)
//   WriteTo(out)             every byte, chunk by chunk; EWriteError "Failed to Save Stream" when
//                            `out` does not take them all.
//   ChunkCount(), ChunkAt(i), ChunkOf(position)   the chunks, for a search.
//   EditCount()              counts changes other than appends, so a search can tell its
//                            positions went stale.
//   Readers (storereader.h) hear of every change as it happens.

#include "platform/memoryroom.h"
#include "textview/storereader.h"

#include <QtGlobal>

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class QIODevice;

namespace kx4 {

inline constexpr qint64 kNoStamp = std::numeric_limits<qint64>::min();
inline constexpr std::size_t kChunkBytes = 64 * 1024;

class TextStore final {
public:
    struct Line {
        std::string_view bytes; // without the line end
        qint64 stamp = kNoStamp;
    };
    struct ChunkView {
        std::string_view bytes;
        qint64 firstByte = 0;
    };

    // `chunkBytes` (at most 64 KiB) is what a chunk is filled to; tests use small ones.
    explicit TextStore(std::size_t chunkBytes = kChunkBytes, GrowthGuard growth = GrowthGuard());
    ~TextStore();
    Q_DISABLE_COPY_MOVE(TextStore)

    [[nodiscard]] bool AppendLine(std::string_view line, qint64 stamp = kNoStamp);
    [[nodiscard]] bool AppendFromReserve(std::string_view line);
    [[nodiscard]] bool Replace(qint64 from, qint64 to, std::string_view bytes);
    [[nodiscard]] bool Insert(qint64 at, std::string_view bytes) { return Replace(at, at, bytes); }
    [[nodiscard]] bool Remove(qint64 from, qint64 to) { return Replace(from, to, {}); }
    void Clear();
    void ClearKeeping();
    [[nodiscard]] bool RestoreKept();
    void DropKept();
    qint64 KeptSize() const { return m_keptSize; }
    qint64 KeptFootprint() const { return m_keptFootprint; } // its bytes and their line index

    // A line's entry in its chunk's index: its start and its stamp.
    static constexpr qint64 kLineIndexBytes = qint64(sizeof(quint16) + sizeof(qint32));

    qint64 ByteSize() const { return m_size; }
    qint64 Footprint() const { return m_size + realLines() * kLineIndexBytes; }
    qint64 LineCount() const;
    bool EndsInOpenLine() const;

    Line LineAt(qint64 line) const;
    qint64 LineStart(qint64 line) const;
    qint64 LineEnd(qint64 line) const;
    qint64 LineOf(qint64 position) const;
    qint64 Position(qint64 line, qint64 column) const;
    char ByteAt(qint64 position) const;
    std::string Bytes(qint64 from, qint64 to) const;

    void WriteTo(QIODevice &out) const;

    int ChunkCount() const { return int(m_chunks.size()); }
    ChunkView ChunkAt(int index) const;
    int ChunkOf(qint64 position) const; // the chunk holding `position` < ByteSize()
    quint64 EditCount() const { return m_edits; }

private:
    friend class kx4::StoreReader;
    struct Chunk;
    struct Start {
        qint64 position;
        qint64 stamp;
    };
    // The chunks [first, end) an edit rebuilds, the bytes [start, stop) they hold, and the size
    // of what replaces them.
    struct Region {
        std::size_t first, end;
        qint64 start, stop, resultSize;
    };

    bool replace(qint64 from, qint64 to, std::string_view bytes, qint64 lastFeedStamp);
    Region regionOf(qint64 from, qint64 to, std::string_view inserted) const;
    std::vector<std::string_view> piecesOf(const Region &region, qint64 from, qint64 to,
                                           std::string_view inserted) const;
    std::vector<Start> startsOf(const Region &region, qint64 from, qint64 to, std::string_view inserted,
                                qint64 lastFeedStamp) const;
    void putInPlace(const Region &region, std::vector<std::unique_ptr<Chunk>> rebuilt);
    qint64 chunkEnd(std::size_t index) const;
    void tell(kx4::StoreChange change) const;
    bool appendToLast(std::string_view line, qint64 stamp);
    bool appendAfterOpenLine(std::string_view line, qint64 stamp);
    std::unique_ptr<Chunk> newChunk(std::size_t bytes, std::size_t lines) const;
    void pushChunk(std::unique_ptr<Chunk> chunk);
    void keepReserve();
    std::vector<std::unique_ptr<Chunk>> split(const std::vector<std::string_view> &pieces, std::size_t size,
                                              const std::vector<Start> &starts) const;
    void renumberFrom(std::size_t index);
    int chunkOfLine(qint64 line) const;
    qint64 realLines() const; // lines with a start in a chunk: all but an empty last line

    std::size_t m_chunkBytes;
    GrowthGuard m_growth;
    std::vector<std::unique_ptr<Chunk>> m_chunks; // with room for one more: the reserve's
    std::unique_ptr<Chunk> m_reserve;
    const Chunk *m_reserveInUse = nullptr; // the last chunk, while it is the reserve's
    qint64 m_size = 0;
    quint64 m_edits = 0;
    mutable std::vector<kx4::StoreReader *> m_readers; // hearing is no change of the store
    std::vector<std::unique_ptr<Chunk>> m_kept; // what ClearKeeping() emptied
    qint64 m_keptSize = 0;
    qint64 m_keptFootprint = 0;
};

} // namespace kx4
