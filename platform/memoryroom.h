#pragma once
// How much more memory the process may take before the system refuses it, so that what grows
// with the input (the text view's bytes) stops while the rest of the program still has room.
// A failed allocation cannot always be caught: a thread Qt starts to paint reserves an 8 MiB
// stack and a 64 MiB heap arena, and GLib ends the process when it gets no memory. So growth
// asks first and leaves a headroom.
//
// The room is the least of what the limits that apply leave: the address-space limit
// (RLIMIT_AS) less the mapped size, the cgroup's memory limit (v2 memory.max, v1
// memory.limit_in_bytes) less the resident size, and the memory the machine still has
// available (MemAvailable). With no limit known there is no bound.
//
// Functions
//   RoomOf(readings)          the room the readings leave; nullopt when nothing bounds it.
//   ReadMemoryReadings()      the readings of this process and machine now.
//   GrowthGuard::Allows(n)    true while growing by n bytes leaves the headroom; the readings
//                             are taken again only every `every` bytes of growth allowed, and
//                             after a refusal at most every kRetryMs (a refused view is asked
//                             again at every line).
//   GrowthGuard::Released(n)  n bytes of what it allowed were freed: the heap keeps them for
//                             the next allocations without the readings showing it, so they
//                             are allowed again before any reading.

#include <QElapsedTimer>
#include <QtGlobal>

#include <functional>
#include <optional>

namespace kx4 {

struct MemoryReadings {
    std::optional<qint64> addressLimit{}; // RLIMIT_AS
    qint64 mapped = 0;                    // VmSize
    std::optional<qint64> cgroupLimit{};  // memory.max / memory.limit_in_bytes
    qint64 resident = 0;                  // VmRSS
    std::optional<qint64> available{};    // MemAvailable
};

std::optional<qint64> RoomOf(const MemoryReadings &readings);
MemoryReadings ReadMemoryReadings();

class GrowthGuard final {
public:
    static constexpr qint64 kHeadroom = qint64(96) << 20;
    static constexpr qint64 kEvery = qint64(1) << 20;
    static constexpr qint64 kRetryMs = 100;
    using Readings = std::function<MemoryReadings()>;

    explicit GrowthGuard(Readings read = ReadMemoryReadings, qint64 headroom = kHeadroom, qint64 every = kEvery,
                         qint64 retryMs = kRetryMs);

    bool Allows(qint64 bytes);
    void Released(qint64 bytes);

private:
    bool allowsFromReadings(qint64 bytes);

    Readings m_read;
    qint64 m_headroom;
    qint64 m_every;
    qint64 m_retryMs;
    qint64 m_sinceReading = -1; // bytes allowed since the last reading; -1: read at the next ask
    std::optional<qint64> m_room;
    QElapsedTimer m_refused; // valid while refusing
    qint64 m_credit = 0;     // freed bytes the heap still holds
};

} // namespace kx4
