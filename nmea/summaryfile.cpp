/*
 * Opens the named file read-only at construction. Its size is recorded only when it is a regular
 * file. Read then streams the file piece by piece into a SentenceRoom, whose figures become the
 * Summary. The descriptor stays open until destruction, so a second Read starts where the first
 * stopped, at the end.
 */
#include "nmea/summaryfile.h"

#include "nmea/sentenceroom.h"
#include "platform/exceptions.h"

#include <cerrno>
#include <cstring>
#include <string_view>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kx4::nmea {

namespace {

constexpr std::size_t kPieceBytes = 64 * 1024;

std::string cannotRead(const std::string &name, int error)
{
    return "Cannot read " + name + ": " + std::strerror(error);
}

} // namespace

SummaryFile::SummaryFile(std::string name) : name_(std::move(name))
{
    fd_ = ::open(name_.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0)
        throw EFOpenError(cannotRead(name_, errno));
    struct stat status {};
    // A failed fstat or a file that is not regular leaves size_ empty, which Size() reports as
    // unknown.
    if (::fstat(fd_, &status) == 0 && S_ISREG(status.st_mode))
        size_ = status.st_size;
}

SummaryFile::~SummaryFile()
{
    ::close(fd_);
}

Summary SummaryFile::Read(std::optional<std::int64_t> baud, const Progress &progress)
{
    SentenceRoom room;
    std::vector<char> piece(kPieceBytes);
    std::int64_t read = 0;
    for (;;) {
        const ssize_t got = ::read(fd_, piece.data(), piece.size());
        // A read interrupted by a signal is retried rather than reported as a failure.
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            throw EReadError(cannotRead(name_, errno));
        if (got == 0)
            break;
        room.Feed(std::string_view(piece.data(), static_cast<std::size_t>(got)));
        read += got;
        if (progress)
            progress(read);
    }
    return room.Figures(name_, baud);
}

} // namespace kx4::nmea
