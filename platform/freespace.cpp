#include "platform/freespace.h"

#include "platform/filenames.h"

#include <algorithm>

#ifdef _WIN32
#include <QStorageInfo>
#else
#include <sys/statvfs.h>
namespace kx4 {

#endif

std::optional<DiskSpace> SystemFreeSpace(const QString &folder)
{
#ifdef _WIN32
    const QStorageInfo storage(folder);
    if (!storage.isValid() || !storage.isReady())
        return std::nullopt;
    return DiskSpace{storage.bytesTotal(), storage.bytesAvailable()};
#else
    // statvfs itself: QStorageInfo reads the whole mount table on every query (180 us a query
    // here, against 2 us), and every save asks.
    struct statvfs fs {};
    if (::statvfs(EncodeFileName(folder).constData(), &fs) != 0)
        return std::nullopt;
    const auto block = static_cast<qint64>(fs.f_frsize);
    return DiskSpace{static_cast<qint64>(fs.f_blocks) * block, static_cast<qint64>(fs.f_bavail) * block};
#endif
}

bool LeavesFloorFree(const DiskSpace &space, qint64 bytes)
{
    const qint64 floor = std::min(kFreeSpaceFloor, space.total * kFreeSpaceFloorPercent / 100);
    return space.available - bytes >= floor;
}

} // namespace kx4
