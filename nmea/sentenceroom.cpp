#include "nmea/sentenceroom.h"

namespace kx4::nmea {

// A placeholder until the room is built: counts bytes only.
struct SentenceRoom::State {
    std::int64_t bytes = 0;
};

SentenceRoom::SentenceRoom() : state_(std::make_unique<State>()) {}
SentenceRoom::~SentenceRoom() = default;

void SentenceRoom::Feed(std::string_view bytes, std::int64_t /*hostMs*/)
{
    state_->bytes += static_cast<std::int64_t>(bytes.size());
}

Summary SentenceRoom::Figures(const std::string &file, std::optional<std::int64_t> baud) const
{
    Summary summary;
    summary.file = file;
    summary.bytes = state_->bytes;
    summary.link.baud = baud;
    return summary;
}

EpochView SentenceRoom::Shown(std::int64_t /*nowHostMs*/) const
{
    return {};
}

} // namespace kx4::nmea
