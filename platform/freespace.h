#pragma once
// The room left on a file system, and the floor that reports and records leave free. A device
// decides when a report is written and the report holds the whole view, so without a floor a
// fast feed of save commands fills the disk in seconds; a report (or a record's write) that
// would leave less than the floor free is not written at all.

#include <QString>
#include <QtGlobal>

#include <functional>
#include <optional>

namespace kx4 {

struct DiskSpace {
    qint64 total = 0;     // bytes of the file system
    qint64 available = 0; // bytes this process may still write there
};

// The room of the file system that holds `folder`; nullopt when that cannot be told (a missing
// folder: creating the report then fails on its own).
using FreeSpaceQuery = std::function<std::optional<DiskSpace>(const QString &folder)>;

// The system's answer (statvfs; QStorageInfo on Windows).
std::optional<DiskSpace> SystemFreeSpace(const QString &folder);

// The floor: 1 GiB, or 5 % of the file system when that is less.
inline constexpr qint64 kFreeSpaceFloor = qint64(1) << 30;
inline constexpr qint64 kFreeSpaceFloorPercent = 5;

// True when writing `bytes` still leaves the floor free.
bool LeavesFloorFree(const DiskSpace &space, qint64 bytes);

} // namespace kx4
