// The report save of a large view: 1 M lines of 50 bytes (52 MB with the CR LFs) written into a
// new file in a temporary folder, per iteration.

#include "platform/clock.h"
#include "platform/shellopener.h"
#include "receiver/memorylines.h"
#include "receiver/reportsave.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <string>

using kx4::FixedClock;
using kx4::MemoryLines;
using kx4::ReportKind;
using kx4::ReportSave;
using kx4::ShellOpener;

namespace {

// Open does nothing, so each timed save covers only writing the report, with nothing opened
// afterwards.
class NoOpener final : public ShellOpener {
public:
    void Open(const QString &, const QString &) override {}
};

void BM_ReportSaveMillionLines(benchmark::State &state)
{
    MemoryLines view;
    // The line is 50 bytes; with the CR LF each one gets in the report, it is 52, and a million of
    // them make 52 MB.
    const std::string line = std::string("$GPRMC,020935.000,A,4404.1351,N,12118.8556,W,0.0,") + "1";
    // Room for the million lines with their CR LFs plus 1024 bytes of slack: 52 × 1,000,000 + 1024
    // = 52,001,024.
    view.Reserve((line.size() + 2) * 1000000 + 1024);
    for (int i = 0; i < 1000000; ++i)
        view.Add(line);
    const std::size_t bytes = view.Bytes().size();

    QTemporaryDir folder;
    NoOpener opener;
    const FixedClock clock(QDateTime(QDate(2009, 3, 5), QTime(14, 7, 9)));
    ReportSave reports(view, opener, clock, folder.path());
    // Each iteration writes a new file, which is removed with timing paused, so only the save is
    // measured and the folder does not fill up.
    for (auto _ : state) {
        const QString name = reports.Save(ReportKind::Csv);
        state.PauseTiming();
        QFile::remove(QDir(folder.path()).filePath(name));
        state.ResumeTiming();
    }
    // The bytes per save times the iterations gives the rate in bytes per second.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
    state.counters["report_MB"] = double(bytes) / 1e6;
}
BENCHMARK(BM_ReportSaveMillionLines)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
