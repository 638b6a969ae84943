#pragma once
// A text view held in memory: the bytes a real view would hold, every line followed by CR LF,
// in one growing buffer. Used where no window exists (tests, replays, benchmarks).

#include "receiver/textlines.h"

#include <cstddef>
#include <limits>
#include <string>
#include <vector>

class MemoryLines final : public TextLines {
public:
    static constexpr std::size_t kUnlimited = std::numeric_limits<std::size_t>::max();

    // `capacity` bounds the content in bytes, CR LFs included; a line that would pass it is
    // refused as a full view refuses it.
    explicit MemoryLines(std::size_t capacity = kUnlimited) : m_capacity(capacity) {}

    void Add(std::string_view line) override;
    void Clear() override;
    void SaveToStream(QIODevice &out) const override;

    void SetCapacity(std::size_t capacity) { m_capacity = capacity; }
    void Reserve(std::size_t bytes) { m_bytes.reserve(bytes); }

    const std::string &Bytes() const { return m_bytes; }
    std::size_t LineCount() const { return m_lineCount; }
    // The lines without their CR LF, in order.
    std::vector<std::string> Lines() const;

private:
    std::string m_bytes;
    std::size_t m_lineCount = 0;
    std::size_t m_capacity;
};
