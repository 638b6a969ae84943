#include "serial/readpacing.h"

#include <algorithm>

namespace kx4 {

bool RestAfterBatch(qint64 bytes, qint64 sinceLastUs)
{
    // The rate the last batch came at, over the rest: what the queue would hold after it.
    const qint64 gathered = bytes * kReadRestMs * 1000 / std::max<qint64>(sinceLastUs, 1);
    return gathered < kReadRestBytes;
}

} // namespace kx4
