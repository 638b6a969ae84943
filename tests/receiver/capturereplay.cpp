/*
 * Replays a capture by feeding ReplayInput's bytes to a ReceiveInterpreter in 1024-byte batches,
 * against a counting view, a ReportSave on a fixed clock writing into a temporary folder, and a
 * FailureList. Each report the save asks to open is summarised and deleted by SummarisingOpener.
 * The counts, the view's hash and the last report's hash are then gathered into the returned
 * summary, with any failure texts beside it.
 */
#include "capturereplay.h"

#include "platform/clock.h"
#include "platform/exceptions.h"
#include "platform/shellopener.h"
#include "receiver/memorylines.h"
#include "receiver/receiveinterpreter.h"
#include "receiver/reportsave.h"
#include "tests/support/failurelist.h"
#include "tests/support/memoryfolder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>

using kx4::CommandMode;
using kx4::FixedClock;
using kx4::LineSource;
using kx4::MemoryLines;
using kx4::ReceiveInterpreter;
using kx4::ReportSave;
using kx4::ShellOpener;
using kx4::TextLines;

namespace {

// Batches as large as the serial input queue that the program asks the system for.
constexpr std::size_t kBatch = 1024;

class CountingLines final : public TextLines {
public:
    void Add(std::string_view line, LineSource source, qint64 arrivalMs) override
    {
        view.Add(line, source, arrivalMs);
        // The bool adds 1 only for lines whose source is the device; lines from other sources
        // still reach the view but are not counted.
        adds += source == LineSource::Device;
    }
    void AddEntry(std::string_view line) override { view.AddEntry(line); }
    void Clear() override
    {
        view.Clear();
        ++clears;
    }
    void SaveToStream(QIODevice &out) const override { view.SaveToStream(out); }
    qint64 ByteSize() const override { return view.ByteSize(); }

    MemoryLines view;
    qint64 adds = 0; // the device's lines
    qint64 clears = 0;
};

// Summarises each report as it is opened, then removes the file: the replay never keeps more
// than one report on disk, and every report gets the name without a suffix.
class SummarisingOpener final : public ShellOpener {
public:
    SummarisingOpener(QString folder, std::vector<ReplayReport> &reports)
        : m_folder(std::move(folder)), m_reports(reports)
    {
    }
    void Open(const QString &file, const QString &parameters) override
    {
        // An empty parameter string marks a CSV report opened by its own path; a text report's
        // path arrives as the parameter instead.
        const bool csv = parameters.isEmpty();
        QFile report(QDir(m_folder).filePath(csv ? file : parameters));
        report.open(QIODevice::ReadOnly);
        m_reports.push_back(SummariseReport(csv ? "csv" : "txt", report.readAll()));
        // Removing the file keeps a single report on disk, so the next save again gets the name
        // without a suffix.
        report.remove();
    }

private:
    QString m_folder;
    std::vector<ReplayReport> &m_reports;
};

} // namespace

CaptureReplay ReplayCapture(const QString &name, const QByteArray &capture, CommandMode mode)
{
    CaptureReplay replay;
    ReplaySummary &s = replay.summary;
    const QByteArray input = ReplayInput(capture, mode);
    QTemporaryDir folder(InMemoryFolderTemplate());
    CountingLines lines;
    SummarisingOpener opener(folder.path(), s.reports);
    // A fixed time makes report names and stamps the same on every replay, so summaries can be
    // compared with stored ones.
    const FixedClock clock(QDateTime(QDate(2009, 3, 5), QTime(14, 7, 9)));
    ReportSave reports(lines, opener, clock, folder.path());
    FailureList failures;
    ReceiveInterpreter interpreter(lines, reports, failures);
    interpreter.SetMode(mode);
    // The last batch takes what remains: 2500 input bytes go in as 1024, 1024 and 452.
    for (qsizetype at = 0; at < input.size(); at += qsizetype(kBatch))
        interpreter.Interpret(input.constData() + at,
                              std::min(kBatch, std::size_t(input.size() - at)));

    for (const std::string &failure : failures.entries)
        replay.failures << QString::fromStdString(failure);
    s.capture = name;
    s.inputBytes = input.size();
    for (const ReplayReport &report : s.reports)
        ++(report.kind == QLatin1String("csv") ? s.csvReports : s.txtReports);
    s.linesAppended = lines.adds;
    s.clears = lines.clears;
    s.viewLines = qint64(lines.view.LineCount());
    const std::string &view = lines.view.Bytes();
    s.viewSha256 = Sha256Hex(NormaliseReportNames(QByteArray(view.data(), qsizetype(view.size()))));
    // With no report the final hash keeps its default.
    if (!s.reports.empty())
        s.finalReportSha256 = s.reports.back().sha256;
    return replay;
}
