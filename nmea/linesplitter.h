#pragma once
// Bytes in pieces of any size → lines. A line is everything up to and including a LF; its
// text is that without the LF and without every CR at its end. A line still arriving is kept
// across pieces, but only its first kKeptBytes: a longer line (far beyond any sentence) is
// judged from those, while its length still counts in full. Cutting the stream anywhere gives
// the same lines.

#include <QtGlobal>

#include <cstdint>
#include <string>
#include <string_view>

namespace kx4::nmea {

class LineSink {
public:
    virtual ~LineSink() = default;
    // text: at most kKeptBytes; rawBytes: the line's bytes, the terminator included.
    virtual void Line(std::string_view text, std::int64_t rawBytes, bool terminated) = 0;
};

class LineSplitter final {
public:
    static constexpr std::size_t kKeptBytes = 4096;

    LineSplitter();
    Q_DISABLE_COPY_MOVE(LineSplitter)

    void Feed(std::string_view bytes, LineSink &sink);
    // Hands the line still arriving, if any, as the unterminated one. Changes nothing.
    void Pending(LineSink &sink) const;
    // What the splitter holds, whatever the stream's length.
    std::size_t RetainedBytes() const { return kept_.capacity(); }

private:
    void Keep(std::string_view piece);
    void EndKept(LineSink &sink);

    std::string kept_;           // the first kKeptBytes of the line still arriving
    std::int64_t length_ = 0;    // its bytes so far
    std::int64_t trailingCr_ = 0; // how many of them, at its end, are CR
};

} // namespace kx4::nmea
