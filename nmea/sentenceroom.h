#pragma once
// The sentence room: takes the bytes a receiver sent, in pieces of any size, and keeps what
// they say (lines, sentences and their judgement, epochs, fix, satellites, DOPs, link use).
// Feeding a stream in one piece or cut anywhere gives the same figures, and the state does not
// grow with the stream's length (the count per sentence type aside).

#include "nmea/epochview.h"
#include "nmea/summary.h"

#include <QtGlobal>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace kx4::nmea {

class SentenceRoom final {
public:
    SentenceRoom();
    ~SentenceRoom();
    Q_DISABLE_COPY_MOVE(SentenceRoom)

    // Takes the next bytes of the stream, read at hostMs on the monotonic clock (the
    // summary of a file has no host clock and gives 0).
    void Feed(std::string_view bytes, std::int64_t hostMs = 0);
    // The figures of everything fed so far, as if the stream ended here: the open epoch closed
    // and a line still arriving counted as the unterminated one. Changes nothing.
    Summary Figures(const std::string &file, std::optional<std::int64_t> baud) const;

    // The epoch the live panel shows at nowHostMs: the last closed one, or the open one once
    // 300 ms have passed since its last good sentence; GSV groups older than 10 s of host
    // time are left out of it. Changes nothing.
    EpochView Shown(std::int64_t nowHostMs) const;

    // The bytes the room holds for the stream, the count per sentence type aside: the same
    // after a minute as after a week.
    std::size_t RetainedBytesForTest() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace kx4::nmea
