#pragma once
// The receive interpreter with everything it drives, held in memory or in a temporary folder:
// an in-memory view, a recording opener, a fixed clock and a report folder of its own.

#include "platform/clock.h"
#include "receiver/memorylines.h"
#include "receiver/receiveinterpreter.h"
#include "receiver/reportsave.h"
#include "tests/support/failurelist.h"
#include "tests/support/recordingopener.h"
#include "tests/support/memoryfolder.h"

#include <QTemporaryDir>

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

// A report as the operator gets it: the kind and name the opener was asked for (the opener gets
// the file's full path in the report folder; the name is its last part), and the file.
struct SavedReport {
    kx4::ReportKind kind;
    std::string name;
    std::string content;
    bool operator==(const SavedReport &) const = default;
};
void PrintTo(const SavedReport &report, std::ostream *out);

// 5 March 2009 14:07:09, the clock of every harness unless a test sets another time.
QDateTime DefaultTime();
// The name of the `nth` report (1, 2, ...) of `kind` saved within the default second.
std::string ReportName(kx4::ReportKind kind, int nth = 1);
// The confirmation line of that report.
std::string SavedLine(kx4::ReportKind kind, int nth = 1);

class ReceiverHarness final {
public:
    // Reports go into the harness's temporary folder, or into `reportSubfolder` of it (which
    // need not exist).
    explicit ReceiverHarness(const QString &reportSubfolder = QString());

    void Feed(std::string_view bytes) { interpreter.Interpret(bytes.data(), bytes.size()); }
    // Every report the opener was asked to open, in order, read back from its file.
    std::vector<SavedReport> Reports() const;
    // The full path of the report `name` in the report folder, as the opener is given it.
    QString ReportPath(const std::string &name) const;
    // The name of the file at `path` when that is its full path in the report folder, else
    // `path` unchanged: a relative or misplaced path then fails a comparison with the name.
    QString NameInFolder(const QString &path) const;

    QTemporaryDir folder{InMemoryFolderTemplate()};
    QString reportFolder;
    kx4::MemoryLines view;
    RecordingOpener opener;
    kx4::FixedClock clock{DefaultTime()};
    kx4::ReportSave reports;
    FailureList failures;
    kx4::ReceiveInterpreter interpreter;
};

std::string ReadFile(const QString &path);

// Everything interpreting leaves behind: the view's bytes, the reports, the open requests (by
// the reports' names in the folder), the failures, the counts and flag carried over, and the
// line gathered so far.
struct InterpreterOutcome {
    std::string view;
    std::vector<SavedReport> reports;
    std::vector<OpenRequest> opens;
    std::vector<std::string> failures;
    std::vector<int> counts; // tilde, star, caret, line start lost
    std::string gathered;
    bool operator==(const InterpreterOutcome &) const = default;
};
InterpreterOutcome OutcomeOf(const ReceiverHarness &h);
