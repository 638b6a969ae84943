#pragma once
// One batch of bytes as the port delivered it, built once where it is read and handed, in
// order, to everything that reads the port's data: the recorder, the interpreter, the observer.

#include <QtGlobal>

#include <string_view>

namespace kx4 {

struct Batch {
    std::string_view bytes; // valid until the next batch is read
    qint64 readAtMs = 0;    // the window's clock, ms since the epoch: the stamp of each line it ends
    qint64 hostMs = 0;      // the monotonic clock, ms: what link health and the panel's ages use
};

} // namespace kx4
