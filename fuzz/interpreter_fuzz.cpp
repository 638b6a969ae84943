// Fuzzes the receive interpreter. Each input is interpreted twice, as one batch and cut into
// batches of sizes taken from the input, and both must give the same view, reports, failures
// and state; line feeds and zero bytes (in the runs mode marker bytes too) must never reach the
// view, and the state must keep its invariants. The first byte sets up the run (see Setup): a
// small view (refused lines), a report store that fails, whether reports are real files or kept
// in memory, and the command mode.

#include "fuzz/memoryreportsink.h"
#include "platform/clock.h"
#include "platform/exceptions.h"
#include "platform/shellopener.h"
#include "receiver/memorylines.h"
#include "receiver/receiveinterpreter.h"
#include "receiver/receivestate.h"
#include "receiver/reportsave.h"
#include "tests/support/failurelist.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

using kx4::CommandMode;
using kx4::DiskSpace;
using kx4::FixedClock;
using kx4::FreeSpaceQuery;
using kx4::LineSource;
using kx4::MemoryLines;
using kx4::ReceiveInterpreter;
using kx4::ReceiveState;
using kx4::ReportSave;
using kx4::ShellOpener;
using kx4::SystemFreeSpace;
using kx4::TextLines;
using kx4::kCommandModes;
using kx4::kLineBufferSize;

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

// Records each report as it is opened; a real file is read back and removed, so every run
// starts on an empty folder.
class RecordingOpener final : public ShellOpener {
public:
    explicit RecordingOpener(const QString *folder) : m_folder(folder) {}
    void Open(const QString &file, const QString &parameters) override
    {
        QByteArray content;
        if (m_folder) {
            QFile report(QDir(*m_folder).filePath(parameters.isEmpty() ? file : parameters));
            report.open(QIODevice::ReadOnly);
            content = report.readAll();
            report.remove();
        }
        records.push_back({file, parameters, content});
    }
    struct Record {
        QString file;
        QString parameters;
        QByteArray content; // only of a real file
        bool operator==(const Record &) const = default;
    };
    std::vector<Record> records;

private:
    const QString *m_folder; // null: reports are in memory
};

// The view, checked as it grows: every line the interpreter adds is free of line feeds and
// zero bytes (and, where markers are commands, of markers), so the whole view never needs a
// rescan.
class CheckedLines final : public TextLines {
public:
    CheckedLines(qint64 capacity, bool markersShown)
        : view(capacity), m_never(markersShown ? std::string_view("\n\0", 2) : std::string_view("*^~\n\0", 5))
    {
    }
    void Add(std::string_view line, LineSource source, qint64 arrivalMs) override
    {
        check(line.find_first_of(m_never) == std::string_view::npos);
        view.Add(line, source, arrivalMs);
    }
    void AddEntry(std::string_view line) override { view.AddEntry(line); }
    void Clear() override { view.Clear(); }
    void SaveToStream(QIODevice &out) const override { view.SaveToStream(out); }
    qint64 ByteSize() const override { return view.ByteSize(); }
    MemoryLines view;

private:
    std::string_view m_never;
};

// A real file costs about 50 us a save in system calls, and a run of carets saves every third
// byte: a 300-byte one took 10 ms an execution with real files, 2 ms in memory, against well
// under 0.5 ms for most inputs. Past this size an input keeps its reports in memory, so no
// input (and no corpus drawn to one) slows the run down.
constexpr std::size_t kRealFilesMaxInput = 64;

// How one input is run, from its first byte. Reports are real files for one first byte in
// sixteen, in short inputs only (above); the file code carries no coverage feedback, so the
// fuzzer is not drawn to that slow path, and most inputs keep their reports in memory.
struct Setup {
    bool failingStore;
    bool smallView;
    bool realFiles;
    CommandMode commandMode;
    Setup(std::uint8_t mode, std::size_t inputSize)
        : failingStore(mode & 1), smallView(mode & 2),
          realFiles(((mode >> 2) & 15) == 0 && inputSize <= kRealFilesMaxInput),
          commandMode(kCommandModes[(mode >> 6) % 3])
    {
    }
    bool MarkersShown() const { return commandMode != CommandMode::Runs; }
};

struct Outcome {
    std::string view;
    std::vector<RecordingOpener::Record> reports;
    std::vector<std::pair<QString, QByteArray>> stored;
    std::vector<std::uint64_t> digests;
    std::vector<std::string> failures;
    std::string state;
    bool operator==(const Outcome &) const = default;
};

const QString &fileFolder()
{
    // In memory where the system offers it.
    static QTemporaryDir folder(QDir(QStringLiteral("/dev/shm")).exists()
                                    ? QStringLiteral("/dev/shm/kx4-fuzz-XXXXXX")
                                    : QDir::tempPath() + QStringLiteral("/kx4-fuzz-XXXXXX"));
    static const QString path = folder.path();
    return path;
}

void checkState(const ReceiveState &s, const Setup &setup)
{
    check(s.lineLength >= 0 && s.lineLength <= std::int32_t(kLineBufferSize));
    check((s.tildeCount != 0) + (s.starCount != 0) + (s.caretCount != 0) <= 1);
    // Outside the runs mode no marker run is ever counted.
    check(!setup.MarkersShown() || s.tildeCount + s.starCount + s.caretCount == 0);
}

Outcome run(const std::uint8_t *data, std::size_t size, const Setup &setup, bool cut)
{
    const QString folder = fileFolder() + (setup.failingStore ? "/missing" : "");
    CheckedLines lines(setup.smallView ? 64 : MemoryLines::kUnlimited, setup.MarkersShown());
    lines.view.Reserve(4096);
    RecordingOpener opener(setup.realFiles ? &folder : nullptr);
    MemoryReportSink memory({.refuseCreate = setup.failingStore, .digestOnly = true});
    // In UTC: a local time asks the system's zone file for every stamp.
    static const FixedClock clock(QDateTime(QDate(2009, 3, 5), QTime(14, 7, 9), Qt::UTC));
    // In memory the file system's room is not asked for: it is one more system call a save.
    const FreeSpaceQuery unknownRoom = [](const QString &) { return std::optional<DiskSpace>(); };
    ReportSave reports(lines, opener, clock, folder,
                       setup.realFiles ? FreeSpaceQuery(SystemFreeSpace) : unknownRoom);
    if (!setup.realFiles)
        reports.SetSink(memory);
    FailureList failures;
    ReceiveInterpreter interpreter(lines, reports, failures);
    const ReceiveState &state = interpreter.State();
    interpreter.SetMode(setup.commandMode);
    const char *bytes = reinterpret_cast<const char *>(data);
    for (std::size_t at = 0; at < size;) {
        // Batch sizes from 1 to 512: any cut must give the one-batch outcome.
        const std::size_t batch = cut ? 1 + (data[at] * 131u + at) % 512 : size;
        const std::size_t n = std::min(batch, size - at);
        interpreter.Interpret(bytes + at, n);
        at += n;
        checkState(state, setup);
    }
    const std::string &view = lines.view.Bytes();
    check(std::size_t(std::count(view.begin(), view.end(), '\n')) == lines.view.LineCount());
    Outcome out;
    out.failures = std::move(failures.entries);
    out.view = view;
    out.reports = std::move(opener.records);
    out.stored = std::move(memory.reports);
    out.digests = std::move(memory.digests);
    out.state = std::to_string(state.tildeCount) + ' ' + std::to_string(state.starCount) + ' '
                + std::to_string(state.caretCount) + ' '
                + std::string(state.lineBuffer, std::size_t(state.lineLength));
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    const Setup setup(data[0], size);
    check(run(data + 1, size - 1, setup, false) == run(data + 1, size - 1, setup, true));
    return 0;
}
