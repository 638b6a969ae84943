#pragma once
// Bytes per second of the time line: each epoch's bytes go to the second floor(t / 1000).
// The seconds of the last few epochs stay open, so that a step back by a second or two adds
// to the second it names; a second left further behind counts as it stood.

#include "nmea/summary.h"

#include <array>
#include <cstdint>
#include <optional>

namespace kx4::nmea {

class LinkRate final {
public:
    static constexpr std::size_t kOpenSeconds = 16;

    void AddEpoch(std::int64_t t, std::int64_t bytes);
    // The figures as if every open second were closed; baud as given.
    void Fill(LinkFigures &figures, std::optional<std::int64_t> baud) const;

private:
    struct Second {
        std::int64_t second = 0;
        std::int64_t bytes = 0;
    };
    void Close(const Second &second);

    std::array<Second, kOpenSeconds> open_{}; // a ring, oldest at next_ once full
    std::size_t openCount_ = 0;
    std::size_t next_ = 0;
    std::optional<std::int64_t> max_;
    std::int64_t total_ = 0;
    std::int64_t seconds_ = 0;
};

} // namespace kx4::nmea
