/*
 * Keeps the view's lines as one string of CR LF–ended lines and asks ViewCapacity before each
 * addition. Add throws on Refuse, AddEntry only skips the line, and Lines splits the buffer at
 * each LF.
 */
#include "receiver/memorylines.h"

#include "platform/exceptions.h"
#include "platform/writeall.h"

#include <QIODevice>

namespace kx4 {

void MemoryLines::Add(std::string_view line, LineSource, qint64)
{
    // Both sides count the line cost for each line: a 10-byte line with lineCost 40 costs 52.
    switch (m_capacity.AdmitLine(held(), cost(line))) {
    case ViewCapacity::Verdict::Take: append(line); break;
    case ViewCapacity::Verdict::Refuse: throw EOutOfResources("RichEdit line insertion error");
    case ViewCapacity::Verdict::RefuseSilently: break;
    }
}

void MemoryLines::AddEntry(std::string_view line)
{
    if (m_capacity.AdmitEntry(held(), cost(line)))
        append(line);
}

void MemoryLines::append(std::string_view line)
{
    m_bytes.append(line);
    m_bytes.append("\r\n", 2);
    ++m_lineCount;
}

void MemoryLines::Clear()
{
    m_bytes.clear();
    m_lineCount = 0;
    m_capacity.Reset();
}

void MemoryLines::SaveToStream(QIODevice &out) const
{
    WriteAll(out, m_bytes);
}

std::vector<std::string> MemoryLines::Lines() const
{
    std::vector<std::string> lines;
    lines.reserve(m_lineCount);
    std::size_t start = 0;
    // Every line ends in the CR LF that Add wrote; the lines the interpreter adds hold no LF.
    for (std::size_t i = 0; i < m_lineCount; ++i) {
        const std::size_t lf = m_bytes.find('\n', start);
        // lf - 1 - start leaves out the CR before the LF.
        lines.push_back(m_bytes.substr(start, lf - 1 - start));
        start = lf + 1;
    }
    return lines;
}

} // namespace kx4
