#include "source.h"

#include "capture.h"

namespace gpssim {

Pull CaptureSource::pull(Clock::time_point)
{
    if (m_pos == m_bytes.size() && m_loop)
        m_pos = 0;
    if (m_pos == m_bytes.size())
        return {};
    const std::string_view line = lineAt(m_bytes, m_pos);
    m_pos += line.size();
    return {Pull::Kind::Data, std::string(line), {}};
}

GeneratedSource::GeneratedSource(double fixesPerSecond, bool withChecksums, bool once)
    : m_period(std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / fixesPerSecond))),
      m_checksums(withChecksums), m_once(once), m_trackStart(Clock::now())
{
}

void GeneratedSource::startSession(Clock::time_point now)
{
    m_nextFix = now;
}

Pull GeneratedSource::pull(Clock::time_point now)
{
    if (m_once && m_sentOne)
        return {};
    if (now < m_nextFix)
        return {Pull::Kind::Idle, {}, m_nextFix};
    while (m_nextFix <= now)
        m_nextFix += m_period;
    m_sentOne = true;
    const double onTrack = std::chrono::duration<double>(now - m_trackStart).count();
    const Fix fix = fixOnTrack(m_track, onTrack, std::chrono::system_clock::now());
    return {Pull::Kind::Data, fixSentences(fix, m_checksums), {}};
}

} // namespace gpssim
