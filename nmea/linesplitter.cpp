/*
 * Splits bytes that arrive in pieces of any size into lines and hands each line to a LineSink.
 * Feed looks for each LF. A line that lies wholly inside one piece is passed straight from that
 * piece. Bytes with no LF yet go to Keep, which stores at most kKeptBytes of them together with
 * the line's full length and its count of trailing CRs. When the LF arrives, EndKept reports the
 * kept line and resets those three fields; Pending reports it as unterminated and leaves them as
 * they are.
 */
#include "nmea/linesplitter.h"

#include <algorithm>
#include <cstring>

namespace kx4::nmea {

namespace {

// Counts the CRs at the end of bytes, stopping at the first other byte: "AB\r\r" gives 2, "\r\r"
// gives 2, and an empty view gives 0.
std::size_t TrailingCr(std::string_view bytes)
{
    std::size_t count = 0;
    while (count < bytes.size() && bytes[bytes.size() - 1 - count] == '\r')
        ++count;
    return count;
}

// Keeps the shorter of kept and textLength, so a line longer than kKeptBytes shows only its stored
// prefix.
std::string_view Visible(std::string_view kept, std::int64_t textLength)
{
    return kept.substr(0, std::min(kept.size(), static_cast<std::size_t>(textLength)));
}

} // namespace

LineSplitter::LineSplitter()
{
    kept_.reserve(kKeptBytes);
}

void LineSplitter::Feed(std::string_view bytes, LineSink &sink)
{
    while (!bytes.empty()) {
        const void *lf = std::memchr(bytes.data(), '\n', bytes.size());
        if (lf == nullptr) {
            Keep(bytes);
            return;
        }
        const auto end = static_cast<std::size_t>(static_cast<const char *>(lf) - bytes.data());
        const std::string_view content = bytes.substr(0, end);
        if (length_ == 0) {
            // The whole line lies in this piece: judged where it lies, nothing copied.
            const auto textLength = static_cast<std::int64_t>(end - TrailingCr(content));
            // rawBytes includes the LF: for "$A*00\r\n", end is 6, the text is "$A*00" (5 bytes)
            // and rawBytes is 7.
            sink.Line(Visible(content.substr(0, kKeptBytes), textLength),
                      static_cast<std::int64_t>(end) + 1, true);
        } else {
            // The line began in an earlier piece, so its last part joins the kept bytes and the CR
            // count before the line is reported.
            Keep(content);
            EndKept(sink);
        }
        bytes.remove_prefix(end + 1);
    }
}

void LineSplitter::Keep(std::string_view piece)
{
    if (piece.empty())
        return;
    // Appends only what still fits; kept_.size() never exceeds kKeptBytes, so the subtraction
    // cannot wrap.
    kept_.append(piece.substr(0, kKeptBytes - kept_.size()));
    length_ += static_cast<std::int64_t>(piece.size());
    const std::size_t crs = TrailingCr(piece);
    // A piece made only of CRs extends the run from the earlier pieces; any other piece restarts
    // the run at its own end. "AB\r" then "\r" gives 1 then 2, the same count as "AB\r\r" fed in
    // one piece.
    trailingCr_ = crs == piece.size() ? trailingCr_ + static_cast<std::int64_t>(crs)
                                      : static_cast<std::int64_t>(crs);
}

void LineSplitter::EndKept(LineSink &sink)
{
    // length_ + 1 adds the LF that ended the line.
    sink.Line(Visible(kept_, length_ - trailingCr_), length_ + 1, true);
    kept_.clear();
    length_ = 0;
    trailingCr_ = 0;
}

void LineSplitter::Pending(LineSink &sink) const
{
    if (length_ > 0)
        sink.Line(Visible(kept_, length_ - trailingCr_), length_, false);
}

} // namespace kx4::nmea
