#include "nmea/sentenceroom.h"

#include "nmea/linesplitter.h"
#include "nmea/sentencestream.h"

namespace kx4::nmea {

namespace {

// Receivers send a second's sentences in one burst: once this long has passed since the open
// epoch's last good sentence, the panel shows it as if it were closed.
constexpr std::int64_t kBurstOverMs = 300;

} // namespace

struct SentenceRoom::State {
    LineSplitter splitter;
    SentenceStream stream;
};

SentenceRoom::SentenceRoom() : state_(std::make_unique<State>()) {}
SentenceRoom::~SentenceRoom() = default;

void SentenceRoom::Feed(std::string_view bytes, std::int64_t hostMs)
{
    state_->stream.SetHostMs(hostMs);
    state_->splitter.Feed(bytes, state_->stream);
}

Summary SentenceRoom::Figures(const std::string &file, std::optional<std::int64_t> baud) const
{
    SentenceStream ended = state_->stream;
    state_->splitter.Pending(ended);
    ended.Finish();
    Summary summary;
    summary.file = file;
    ended.Fill(summary, baud);
    return summary;
}

EpochView SentenceRoom::Shown(std::int64_t nowHostMs) const
{
    const SentenceStream &stream = state_->stream;
    if (stream.EpochOpen() && nowHostMs - stream.OpenEpochLastHostMs() >= kBurstOverMs) {
        SentenceStream closed = stream;
        closed.Finish();
        return closed.LastClosed(nowHostMs);
    }
    return stream.LastClosed(nowHostMs);
}

std::size_t SentenceRoom::RetainedBytesForTest() const
{
    return state_->splitter.RetainedBytes() + state_->stream.RetainedBytes();
}

} // namespace kx4::nmea
