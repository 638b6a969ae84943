#pragma once
// What the simulator sends: a stream of whole lines, pulled one piece at a time at a line
// boundary, so in-band commands can go between lines and never inside one.

#include "nmea.h"
#include "pacing.h"

#include <memory>
#include <string>

namespace gpssim {

struct Pull {
    enum class Kind { Data, Idle, Finished };
    Kind kind = Kind::Finished;
    std::string bytes;          // Data: one or more whole lines (the last may lack its LF at EOF)
    Clock::time_point until{};  // Idle: nothing is due before this
};

class Source {
public:
    virtual ~Source() = default;
    // A reader has appeared (again) and is settled.
    virtual void startSession(Clock::time_point now) = 0;
    virtual Pull pull(Clock::time_point now) = 0;
};

// A capture played from memory, line by line; with `loop` it starts over at the end.
class CaptureSource : public Source {
public:
    CaptureSource(std::string bytes, bool loop) : m_bytes(std::move(bytes)), m_loop(loop) {}
    void startSession(Clock::time_point) override {}
    Pull pull(Clock::time_point now) override;

private:
    std::string m_bytes;
    bool m_loop;
    std::size_t m_pos = 0;
};

// One fix of generated sentences per period, with the current UTC time. Fixes that fall due
// while the previous one is still being sent are skipped, as a device with a slow line does.
class GeneratedSource : public Source {
public:
    GeneratedSource(double fixesPerSecond, bool withChecksums, bool once);
    void startSession(Clock::time_point now) override;
    Pull pull(Clock::time_point now) override;

private:
    Track m_track;
    Clock::duration m_period;
    bool m_checksums;
    bool m_once;
    bool m_sentOne = false;
    Clock::time_point m_trackStart;
    Clock::time_point m_nextFix{};
};

} // namespace gpssim
