/*
 * Builds the receive interpreter into a harness and supplies the helpers the receiver tests share:
 * the fixed default time and the report names and confirmation lines it yields, reading files
 * back, and gathering what interpreting left behind into one comparable outcome. Saved reports are
 * recovered from the recording opener's requests, whose file or parameters field holds the
 * report's full path. Those paths are cut down to names in the report folder, so two harnesses
 * with folders of their own can compare equal.
 */
#include "receiverharness.h"

#include "platform/exceptions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using kx4::ReceiveState;
using kx4::ReportKind;

void PrintTo(const SavedReport &report, std::ostream *out)
{
    *out << (report.kind == ReportKind::Csv ? "csv " : "txt ") << report.name << " ["
         << ::testing::PrintToString(report.content) << "]";
}

QDateTime DefaultTime()
{
    return QDateTime(QDate(2009, 3, 5), QTime(14, 7, 9));
}

std::string ReportName(ReportKind kind, int nth)
{
    // The stamp is the one DefaultTime gives. With kind Csv and nth 3 the result is
    // "Report05-03-2009_14-07-09_3.csv"; nth 1 (or less) adds no suffix.
    std::string name = "Report05-03-2009_14-07-09";
    if (nth > 1)
        name += "_" + std::to_string(nth);
    return name + (kind == ReportKind::Csv ? ".csv" : ".txt");
}

std::string SavedLine(ReportKind kind, int nth)
{
    return "file: " + ReportName(kind, nth) + " saved.";
}

std::string ReadFile(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened yields a marker naming the path, so a comparison with expected
    // content fails and shows why.
    if (!file.open(QIODevice::ReadOnly))
        return "<missing " + path.toStdString() + ">";
    return file.readAll().toStdString();
}

// reportFolder is computed from folder, reports takes view, opener, clock and reportFolder, and
// interpreter takes view, reports and failures. This works only because the header declares these
// members in that order, folder first and interpreter last.
ReceiverHarness::ReceiverHarness(const QString &reportSubfolder)
    : reportFolder(reportSubfolder.isEmpty() ? folder.path()
                                             : QDir(folder.path()).filePath(reportSubfolder)),
      reports(view, opener, clock, reportFolder),
      interpreter(view, reports, failures)
{
}

QString ReceiverHarness::ReportPath(const std::string &name) const
{
    return QDir(reportFolder).absoluteFilePath(QString::fromStdString(name));
}

QString ReceiverHarness::NameInFolder(const QString &path) const
{
    const QString name = QFileInfo(path).fileName();
    return path == QDir(reportFolder).absoluteFilePath(name) ? name : path;
}

std::vector<SavedReport> ReceiverHarness::Reports() const
{
    std::vector<SavedReport> saved;
    for (const OpenRequest &request : opener.requests) {
        // An empty parameters field marks a CSV request, where the report itself is the file
        // opened. A text request names a program in file and puts the report's path in parameters.
        const bool csv = request.parameters.isEmpty();
        const QString path = csv ? request.file : request.parameters;
        saved.push_back({csv ? ReportKind::Csv : ReportKind::Text, NameInFolder(path).toStdString(),
                         ReadFile(path)});
    }
    return saved;
}

InterpreterOutcome OutcomeOf(const ReceiverHarness &h)
{
    const ReceiveState &s = h.interpreter.State();
    // By name: two harnesses have folders of their own.
    std::vector<OpenRequest> opens;
    for (const OpenRequest &request : h.opener.requests)
        opens.push_back({h.NameInFolder(request.file), h.NameInFolder(request.parameters)});
    // lineStartLost goes into the counts as an int beside the three marker counts, and the
    // gathered line is copied from the buffer up to lineLength.
    return {h.view.Bytes(), h.Reports(), opens, h.failures.entries,
            {s.tildeCount, s.starCount, s.caretCount, s.lineStartLost},
            std::string(s.lineBuffer, std::size_t(s.lineLength))};
}
