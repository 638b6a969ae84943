#pragma once
// How much a text view holds, and what it does when full. A view holds at most its capacity in
// bytes of what it costs: its bytes (CR LFs included) and whatever it keeps for each line, as
// the view counts it (`held` and `bytes` below). A received line that does not fit is refused, and the first refusal
// after a clear is reported (the caller throws "RichEdit line insertion error"); later ones are
// silent, so a full view is logged once, not once per line. The program's own log entries may
// use a fixed reserve above the capacity, so failures are still logged in a full view; an entry
// beyond that is dropped, and the view stays bounded whatever the device sends.

#include <QtGlobal>

namespace kx4 {

inline constexpr qint64 kTextViewCapacity = qint64(256) * 1024 * 1024;
inline constexpr qint64 kLogReserve = qint64(1) << 20;

class ViewCapacity final {
public:
    enum class Verdict { Take, Refuse, RefuseSilently };

    explicit ViewCapacity(qint64 capacity = kTextViewCapacity) : m_capacity(capacity) {}

    // A received line that adds `bytes` to a view that holds `held`. Refuse once, then
    // RefuseSilently until Reset().
    Verdict AdmitLine(qint64 held, qint64 bytes);
    // A line the view could not take for want of memory: refused as a full view refuses.
    Verdict Refused();
    // A log entry's line that adds `bytes`: within the capacity and the reserve.
    bool AdmitEntry(qint64 held, qint64 bytes) const;
    // The view was cleared: the next refusal is reported again.
    void Reset() { m_refusing = false; }

    qint64 Capacity() const { return m_capacity; }
    void SetCapacity(qint64 capacity) { m_capacity = capacity; }

private:
    qint64 m_capacity;
    bool m_refusing = false;
};

} // namespace kx4
