/*
 * Reads a folder's disk space through QStorageInfo and tests whether a write leaves a floor free.
 */
#include "receiver/freespace.h"

#include <QStorageInfo>

#include <algorithm>

std::optional<DiskSpace> SystemFreeSpace(const QString &folder)
{
    const QStorageInfo storage(folder);
    if (!storage.isValid() || !storage.isReady())
        return std::nullopt;
    return DiskSpace{storage.bytesTotal(), storage.bytesAvailable()};
}

bool LeavesFloorFree(const DiskSpace &space, qint64 bytes)
{
    // The floor is the smaller of the fixed floor and the percentage of the disk's total.
    const qint64 floor = std::min(kFreeSpaceFloor, space.total * kFreeSpaceFloorPercent / 100);
    return space.available - bytes >= floor;
}
