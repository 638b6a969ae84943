#include "pacing.h"

#include <algorithm>
#include <limits>

namespace gpssim {

namespace {
constexpr std::uint64_t kNanosPerSecond = 1'000'000'000;
}

// Split into whole seconds and the rest so that days of elapsed time at megabaud rates stay
// far inside 64 bits; floor(s*baud + r*baud/1e9) is exact because s*baud is whole.
std::uint64_t bytesCarried(std::chrono::nanoseconds elapsed, std::uint32_t baud)
{
    if (elapsed.count() <= 0)
        return 0;
    const auto ns = static_cast<std::uint64_t>(elapsed.count());
    const std::uint64_t bits = ns / kNanosPerSecond * baud + ns % kNanosPerSecond * baud / kNanosPerSecond;
    return bits / kBitsPerByte;
}

std::chrono::nanoseconds timeToCarry(std::uint64_t bytes, std::uint32_t baud)
{
    const std::uint64_t bits = bytes * kBitsPerByte;
    const std::uint64_t seconds = bits / baud;
    const std::uint64_t restNs = (bits % baud * kNanosPerSecond + baud - 1) / baud;
    return std::chrono::nanoseconds(static_cast<std::int64_t>(seconds * kNanosPerSecond + restNs));
}

std::size_t chunkBytes(std::uint32_t baud)
{
    return std::max<std::size_t>(1, baud / kBitsPerByte / 50);
}

void Pacer::start(Clock::time_point now)
{
    m_origin = now;
    m_sent = 0;
}

std::size_t Pacer::allowance(Clock::time_point now) const
{
    if (!m_baud)
        return std::numeric_limits<std::size_t>::max();
    const std::uint64_t carried = bytesCarried(now - m_origin, *m_baud);
    return carried > m_sent ? static_cast<std::size_t>(carried - m_sent) : 0;
}

Clock::time_point Pacer::nextWrite(std::size_t pending) const
{
    if (!m_baud)
        return m_origin;
    const std::size_t want = std::clamp<std::size_t>(pending, 1, chunkBytes(*m_baud));
    return m_origin + std::chrono::duration_cast<Clock::duration>(timeToCarry(m_sent + want, *m_baud));
}

} // namespace gpssim
