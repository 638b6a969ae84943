// The receive interpreter alone, over an in-memory view, in 4 KB batches: NMEA-like text with
// no marker bytes, text dense with marker runs that never complete a command, and standard
// NMEA sentences with their checksums in the lines mode. The counter
// allocs_per_batch shows that the per-byte path allocates nothing.

#include "tests/support/countingnew.h"
#include "platform/clock.h"
#include "platform/exceptionsink.h"
#include "platform/shellopener.h"
#include "receiver/memorylines.h"
#include "receiver/receiveinterpreter.h"
#include "receiver/reportsave.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

using kx4::CommandMode;
using kx4::Exception;
using kx4::ExceptionSink;
using kx4::FixedClock;
using kx4::MemoryLines;
using kx4::ReceiveInterpreter;
using kx4::ReportSave;
using kx4::ShellOpener;

namespace {

// A benchmark's stream never fails: a failure would measure the wrong path.
class AbortingSink final : public ExceptionSink {
public:
    void Log(const Exception &) override { std::abort(); }
    void Note(std::string_view, std::string_view) override { std::abort(); }
};

class NoOpener final : public ShellOpener {
public:
    void Open(const QString &, const QString &) override {}
};

constexpr std::size_t kBatch = 4096;
constexpr std::size_t kStreamBytes = 1 << 20;
constexpr std::size_t kViewBytes = 8 << 20;

std::string repeatTo(std::size_t size, const std::string &unit)
{
    std::string stream;
    stream.reserve(size + unit.size());
    while (stream.size() < size)
        stream += unit;
    stream.resize(size);
    return stream;
}

void interpretStream(benchmark::State &state, const std::string &stream,
                     CommandMode mode = CommandMode::Runs)
{
    MemoryLines view;
    view.Reserve(kViewBytes + kBatch * 2);
    NoOpener opener;
    const FixedClock clock(QDateTime(QDate(2009, 3, 5), QTime(14, 7, 9)));
    ReportSave reports(view, opener, clock, QStringLiteral("/nonexistent"));
    AbortingSink failures;
    ReceiveInterpreter interpreter(view, reports, failures);
    interpreter.SetMode(mode);

    std::size_t at = 0;
    const std::size_t allocationsBefore = kx4::test::Allocations();
    for (auto _ : state) {
        interpreter.Interpret(stream.data() + at, kBatch);
        at = (at + kBatch) % (stream.size() - kBatch);
        if (view.Bytes().size() > kViewBytes)
            view.Clear(); // keeps its storage
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBatch));
    state.counters["allocs_per_batch"] = benchmark::Counter(
        double(kx4::test::Allocations() - allocationsBefore) / double(state.iterations()));
}

void BM_InterpretNmeaText(benchmark::State &state)
{
    // A GGA sentence with its checksum delimiter taken out: no marker byte at all.
    static const std::string stream = repeatTo(
        kStreamBytes, "$GPGGA,020935.000,4404.1351,N,12118.8556,W,1,08,0.9,1123.9,M,-19.6,M,,0000,5E\r\n");
    interpretStream(state, stream);
}
BENCHMARK(BM_InterpretNmeaText);

void BM_InterpretDenseMarkers(benchmark::State &state)
{
    // Runs of every kind, each broken before it completes; the LF always finds a tilde run of 1.
    static const std::string stream = repeatTo(kStreamBytes, "~~*^^~ab~~*^^~cd~~*^^~\r\n");
    interpretStream(state, stream);
}
BENCHMARK(BM_InterpretDenseMarkers);

void BM_InterpretNmeaChecksumsLines(benchmark::State &state)
{
    // Every sentence keeps its "*hh"; in the lines mode a star is an ordinary byte.
    static const std::string stream = repeatTo(
        kStreamBytes, "$GPGGA,020935.000,4404.1351,N,12118.8556,W,1,08,0.9,1123.9,M,-19.6,M,,0000*5E\r\n");
    interpretStream(state, stream, CommandMode::Lines);
}
BENCHMARK(BM_InterpretNmeaChecksumsLines);

} // namespace

BENCHMARK_MAIN();
