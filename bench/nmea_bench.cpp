// The sentence room over the developers' logs, concatenated and fed in a loop in 4 KB pieces as
// the port would hand them: bytes per second on one core. The counter allocs_per_piece shows
// that judging a line allocates nothing once the stream's types are known.

#include "tests/support/countingnew.h"
#include "nmea/sentenceroom.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <new>
#include <sstream>
#include <string>

namespace {

constexpr std::size_t kPiece = 4096;

std::string Logs()
{
    std::string all;
#ifdef KX4_NMEA_DIR
    for (const char *name :
         {"ait250.log", "garmin-10x.log", "gp-320fw-2019-04-07-coldboot.log", "hp58534a.log",
          "mtk-3301.log", "nmea-rtk.log", "quectel-l76k-dual.log", "sirfstarv-nmea.log",
          "telit-pls83-w.log", "ublox-8.log"}) {
        std::ifstream in(std::string(KX4_NMEA_DIR) + "/" + name, std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        all += bytes.str();
        if (!all.empty() && all.back() != '\n')
            all += "\r\n";
    }
#endif
    return all;
}

void BM_SentenceRoomOverLogs(benchmark::State &state)
{
    static const std::string logs = Logs();
    if (logs.size() < kPiece) {
        state.SkipWithError("no developers' logs (KX4_NMEA_DIR)");
        return;
    }
    kx4::nmea::SentenceRoom room;
    std::size_t at = 0;
    long pieces = 0;
    std::size_t allocationsBefore = 0;
    for (auto _ : state) {
        room.Feed(std::string_view(logs).substr(at, kPiece));
        at += kPiece;
        if (at >= logs.size())
            at = 0;
        if (++pieces == 64)
            allocationsBefore = kx4::test::Allocations(); // past the first pass's new types
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kPiece));
    if (pieces > 64)
        state.counters["allocs_per_piece"] = benchmark::Counter(
            double(kx4::test::Allocations() - allocationsBefore) / double(pieces - 64));
}
BENCHMARK(BM_SentenceRoomOverLogs);

// What the live panel asks twice a second, on a room that has seen the logs once.
void BM_FiguresAndShown(benchmark::State &state)
{
    static const std::string logs = Logs();
    kx4::nmea::SentenceRoom room;
    room.Feed(logs, 0);
    for (auto _ : state) {
        benchmark::DoNotOptimize(room.Figures("(port)", 9600));
        benchmark::DoNotOptimize(room.Shown(1000));
    }
}
BENCHMARK(BM_FiguresAndShown);

} // namespace

BENCHMARK_MAIN();
