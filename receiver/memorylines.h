#pragma once
// A text view held in memory: the bytes a real view would hold, every line followed by CR LF,
// in one growing buffer, with a real view's capacity policy. Used where no window exists
// (tests, replays, benchmarks).

#include "receiver/textlines.h"
#include "receiver/viewcapacity.h"

#include <cstddef>
#include <limits>
#include <string>
#include <vector>

namespace kx4 {

class MemoryLines final : public TextLines {
public:
    static constexpr qint64 kUnlimited = std::numeric_limits<qint64>::max() / 2;

    // `capacity` bounds the content in bytes, CR LFs included, and `lineCost` more for every
    // line: what a real view's line index costs, to hold what that view holds.
    explicit MemoryLines(qint64 capacity = kUnlimited, qint64 lineCost = 0)
        : m_capacity(capacity), m_lineCost(lineCost)
    {
    }

    void Add(std::string_view line, LineSource source = LineSource::Device,
             qint64 arrivalMs = kNoArrival) override;
    void AddEntry(std::string_view line) override;
    void Clear() override;
    void SaveToStream(QIODevice &out) const override;
    qint64 ByteSize() const override { return qint64(m_bytes.size()); }

    void SetCapacity(qint64 capacity) { m_capacity.SetCapacity(capacity); }
    void Reserve(std::size_t bytes) { m_bytes.reserve(bytes); }

    const std::string &Bytes() const { return m_bytes; }
    std::size_t LineCount() const { return m_lineCount; }
    // The lines without their CR LF, in order.
    std::vector<std::string> Lines() const;

private:
    void append(std::string_view line);
    qint64 held() const { return ByteSize() + qint64(m_lineCount) * m_lineCost; }
    qint64 cost(std::string_view line) const { return qint64(line.size()) + 2 + m_lineCost; }

    std::string m_bytes;
    std::size_t m_lineCount = 0;
    ViewCapacity m_capacity;
    qint64 m_lineCost;
};

} // namespace kx4
