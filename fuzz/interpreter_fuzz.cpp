// Fuzzes the receive interpreter. Each input is interpreted twice, as one batch and cut into
// batches of sizes taken from the input, and both must give the same view, reports, failures
// and state; line feeds and zero bytes (in the runs mode marker bytes too) must never reach the
// view, and the state must keep its invariants. The first byte chooses a small view (refused
// lines), a missing report folder (failed saves) and, in bits 2-3, the command mode.

#include "platform/clock.h"
#include "platform/exceptions.h"
#include "platform/shellopener.h"
#include "receiver/memorylines.h"
#include "receiver/receiveinterpreter.h"
#include "receiver/receivestate.h"
#include "receiver/reportsave.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Records each report as it is opened and removes it, so every run starts on an empty folder.
class RecordingOpener final : public ShellOpener {
public:
    explicit RecordingOpener(QString folder) : m_folder(std::move(folder)) {}
    void Open(const QString &file, const QString &parameters) override
    {
        const QString name = parameters.isEmpty() ? file : parameters;
        QFile report(QDir(m_folder).filePath(name));
        report.open(QIODevice::ReadOnly);
        records.push_back(file.toStdString() + '|' + parameters.toStdString() + '|'
                          + report.readAll().toStdString());
        report.remove();
    }
    std::vector<std::string> records;

private:
    QString m_folder;
};

struct Outcome {
    std::string view;
    std::vector<std::string> reports;
    std::vector<std::string> failures;
    std::string state;
    bool operator==(const Outcome &) const = default;
};

void check(bool condition)
{
    if (!condition)
        std::abort();
}

void checkInvariants(const ReceiveState &s, const MemoryLines &view, CommandMode commandMode)
{
    check(s.lineLength >= 0 && s.lineLength <= std::int32_t(kLineBufferSize));
    check((s.tildeCount != 0) + (s.starCount != 0) + (s.caretCount != 0) <= 1);
    const std::string &bytes = view.Bytes();
    const bool markersShown = commandMode != CommandMode::Runs;
    check(!markersShown || s.tildeCount + s.starCount + s.caretCount == 0);
    const std::string never = markersShown ? std::string(1, '\0') : std::string("*^~\0", 4);
    check(bytes.find_first_of(never) == std::string::npos);
    std::size_t lineFeeds = 0;
    for (std::size_t at = bytes.find('\n'); at != std::string::npos; at = bytes.find('\n', at + 1)) {
        check(at > 0 && bytes[at - 1] == '\r');
        ++lineFeeds;
    }
    check(lineFeeds == view.LineCount());
}

Outcome run(const std::uint8_t *data, std::size_t size, std::uint8_t mode, bool cut)
{
    // In memory where the system offers it: every report is a real file.
    static QTemporaryDir folder(QDir(QStringLiteral("/dev/shm")).exists()
                                    ? QStringLiteral("/dev/shm/kx4-fuzz-XXXXXX")
                                    : QDir::tempPath() + QStringLiteral("/kx4-fuzz-XXXXXX"));
    const QString reportFolder = (mode & 1) ? folder.path() + "/missing" : folder.path();
    ReceiveState state;
    MemoryLines view((mode & 2) ? 64 : MemoryLines::kUnlimited);
    RecordingOpener opener(reportFolder);
    const FixedClock clock(QDateTime(QDate(2009, 3, 5), QTime(14, 7, 9)));
    ReportSave reports(view, opener, clock, reportFolder);
    Outcome out;
    ReceiveInterpreter interpreter(state, view, reports, [&out](const Exception &failure) {
        out.failures.push_back(std::string(failure.ClassName()) + ": " + failure.Message());
    });
    const CommandMode commandMode = kCommandModes[(mode >> 2) % 3];
    interpreter.SetMode(commandMode);
    const char *bytes = reinterpret_cast<const char *>(data);
    std::size_t at = 0;
    while (at < size) {
        // Batch sizes from 1 to 512, so pieces both below and past the receive buffer occur.
        const std::size_t batch = cut ? 1 + (data[at] * 131u + at) % 512 : size;
        const std::size_t n = std::min(batch, size - at);
        interpreter.Interpret(bytes + at, n);
        at += n;
        checkInvariants(state, view, commandMode);
    }
    out.view = view.Bytes();
    out.reports = opener.records;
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
    const std::uint8_t mode = data[0];
    check(run(data + 1, size - 1, mode, false) == run(data + 1, size - 1, mode, true));
    return 0;
}
