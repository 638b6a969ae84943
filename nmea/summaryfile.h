#pragma once
// A recorded file judged as a whole: read in pieces of 64 KiB into a sentence room, so the
// memory stays the same whatever the file's size. Raw and stamped recordings read alike (the
// room tells them apart line by line). A FIFO or a device is read to its end as well.

#include "nmea/summary.h"

#include <QtGlobal>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace kx4::nmea {

class SummaryFile final {
public:
    // Called after each piece with the bytes read so far.
    using Progress = std::function<void(std::int64_t bytesRead)>;

    // Opens the file `name` (its bytes, as the system has them); EFOpenError when it cannot.
    explicit SummaryFile(std::string name);
    ~SummaryFile();
    Q_DISABLE_COPY_MOVE(SummaryFile)

    // The size of a regular file; unknown for a FIFO or a device.
    std::optional<std::int64_t> Size() const { return size_; }

    // Reads the file to its end and returns its figures, `baud` the line speed it was
    // recorded at (if known); EReadError when a read fails (a folder, an I/O error).
    Summary Read(std::optional<std::int64_t> baud, const Progress &progress = {});

private:
    std::string name_;
    int fd_ = -1;
    std::optional<std::int64_t> size_;
};

} // namespace kx4::nmea
