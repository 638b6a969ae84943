#pragma once
// The text of a line's arrival time: the view's margin shows the clock time, the stamped
// record the whole local time with its offset from UTC. Both are made for every row painted
// or batch recorded, so neither goes through QDateTime's formatting.
//
// Functions
//   ArrivalText(ms, offset, form)  the time `ms` (milliseconds since the epoch, UTC) in a zone
//                                  `offset` seconds east of UTC:
//                                    Clock  "14:07:09.123"
//                                    Full   "2026-12-17T14:07:09.123+01:00"
//   LocalOffsetAt(ms)              the system zone's offset at `ms`, in seconds. Every zone's
//                                  offset and change since 1980 is at a whole quarter hour of
//                                  UTC, so one conversion serves a quarter hour (per thread).

#include <QByteArray>
#include <QtGlobal>

namespace kx4 {

enum class ArrivalForm { Clock, Full };

inline constexpr int kClockTextCells = 12; // "hh:mm:ss.zzz"

QByteArray ArrivalText(qint64 ms, int offsetSeconds, ArrivalForm form);
int LocalOffsetAt(qint64 ms);

} // namespace kx4
