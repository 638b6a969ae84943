#pragma once
// When the port rests after a batch of received bytes.
//
// Qt reads a serial port whenever its descriptor has data, so a device that delivers in small
// pieces (a USB adapter every few milliseconds, a pseudo-terminal for every write) wakes the
// program for each piece, and the wake costs more than the bytes it brings. After a batch the
// port therefore rests kReadRestMs, unless bytes arrive so fast that a rest would gather
// kReadRestBytes or more: the kernel holds what a rest gathers (4 KiB in the line discipline,
// 64 KiB in the driver's buffers) without loss, and a flood is read without rests.
//
// Functions
//   RestAfterBatch(bytes, sinceLastUs)  true when the port should rest after a batch of `bytes`
//                                       that came `sinceLastUs` microseconds after the last one

#include <QtGlobal>

namespace kx4 {

inline constexpr int kReadRestMs = 30;       // a line shown within 100 ms: this and a picture
inline constexpr qint64 kReadRestBytes = 2048; // 680,000 baud still rests, half the line discipline

bool RestAfterBatch(qint64 bytes, qint64 sinceLastUs);

} // namespace kx4
