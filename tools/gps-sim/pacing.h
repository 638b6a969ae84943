#pragma once
// Byte pacing of a serial line. A line of `baud` bits per second in 8N1 framing carries one
// byte per 10 bits. The schedule is pure arithmetic on durations and time points handed in by
// the caller, so it is tested without a clock.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace gpssim {

using Clock = std::chrono::steady_clock;

constexpr int kBitsPerByte = 10;

// Whole bytes the line has carried after `elapsed` (negative elapsed carries none).
std::uint64_t bytesCarried(std::chrono::nanoseconds elapsed, std::uint32_t baud);
// The shortest elapsed time after which `bytes` whole bytes have been carried.
std::chrono::nanoseconds timeToCarry(std::uint64_t bytes, std::uint32_t baud);
// Bytes handed to one write: about 20 ms of line time, so a slow line is not written a byte
// per wake-up and a fast one is not written in bursts the receiver would notice.
std::size_t chunkBytes(std::uint32_t baud);

// The pacing of one run of output. Unpaced (no baud) allows everything at once. After an idle
// spell the caller starts it again, so unused line time never turns into a burst.
class Pacer {
public:
    explicit Pacer(std::optional<std::uint32_t> baud) : m_baud(baud) {}

    void start(Clock::time_point now);
    // Bytes that may be written at `now`.
    std::size_t allowance(Clock::time_point now) const;
    void consumed(std::size_t bytes) { m_sent += bytes; }
    // When the next chunk of at most `pending` bytes may go; `now`-independent.
    Clock::time_point nextWrite(std::size_t pending) const;
    bool paced() const { return m_baud.has_value(); }

private:
    std::optional<std::uint32_t> m_baud;
    Clock::time_point m_origin{};
    std::uint64_t m_sent = 0;
};

} // namespace gpssim
