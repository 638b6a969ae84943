// Report files: the stamped name, the bytes of the view, the open request, the confirmation
// lines, names already taken, the ways a save fails, and where a save command ends.

#include "receiverharness.h"

#include "platform/exceptions.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <string>
#include <sys/resource.h>
#include <sys/statvfs.h>

using kx4::DiskSpace;
using kx4::EFCreateError;
using kx4::EOutOfResources;
using kx4::EWriteError;
using kx4::FixedClock;
using kx4::LineSource;
using kx4::MemoryLines;
using kx4::ReceiveInterpreter;
using kx4::ReceiveState;
using kx4::ReportKind;
using kx4::ReportSave;
using kx4::ShellOpener;
using kx4::SystemFreeSpace;
using kx4::TextLines;

namespace {

void addLines(MemoryLines &view, std::initializer_list<const char *> lines)
{
    for (const char *line : lines)
        view.Add(line);
}

// A line on its way and a run of three stars that no line feed has ended yet.
void gatherPartialLineAndRuns(ReceiveInterpreter &interpreter)
{
    interpreter.Interpret("part***", 7);
}

bool stateIsReset(const ReceiveInterpreter &interpreter)
{
    const ReceiveState &s = interpreter.State();
    // Checks the line length and the three marker counts only; lineStartLost is not part of being
    // reset.
    return s.lineLength == 0 && s.tildeCount == 0 && s.starCount == 0 && s.caretCount == 0;
}

// open holds the expected request with the bare report name where the path goes; inFolder puts the
// full path in before the comparison.
struct NameCase {
    const char *legend;
    ReportKind kind;
    QDateTime at;
    QString name;
    OpenRequest open;
};

void PrintTo(const NameCase &c, std::ostream *out)
{
    *out << c.legend;
}

// Every entry of `folder`, hidden ones included.
QStringList entriesOf(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

// The request with the report's name as the opener is given it: its full path in the folder.
OpenRequest inFolder(const ReceiverHarness &h, const OpenRequest &request)
{
    // A CSV request has empty parameters and the report in file. A text request keeps its program
    // in file and gets the report's path in parameters.
    if (request.parameters.isEmpty())
        return {h.ReportPath(request.file.toStdString()), QString()};
    return {request.file, h.ReportPath(request.parameters.toStdString())};
}

class SaveUnderStampedName : public ::testing::TestWithParam<NameCase> {};

TEST_P(SaveUnderStampedName, writesViewOpensAndConfirms)
{
    const NameCase &c = GetParam();
    ReceiverHarness h;
    h.clock.Set(c.at);
    addLines(h.view, {"A", "B"});
    // A partial line and a star run are under way before the save, so the test can check that the
    // command clears them.
    gatherPartialLineAndRuns(h.interpreter);

    // Saving through the interpreter, not straight through reports, is what lets the reset of the
    // interpreter's state be checked afterwards.
    EXPECT_EQ(h.interpreter.SaveReport(c.kind), c.name);
    // "Report" (6) + day-month-year (10) + "_" (1) + hours-minutes-seconds (8) + extension (4) =
    // 29. The fields are zero-padded, as 09-05-03 in the text case shows, so the length does not
    // depend on the time.
    EXPECT_EQ(c.name.size(), 29);
    EXPECT_EQ(ReadFile(h.ReportPath(c.name.toStdString())), "A\r\nB\r\n");
    EXPECT_EQ(h.opener.requests, std::vector<OpenRequest>{inFolder(h, c.open)});
    // The confirmation is an empty line followed by "file: NAME saved.". The partial "part" under
    // way is not added to the view.
    EXPECT_EQ(h.view.Lines(), (std::vector<std::string>{"A", "B", "", "file: " + c.name.toStdString()
                                                                       + " saved."}));
    EXPECT_TRUE(stateIsReset(h.interpreter));
    // Only the report is left in the folder, with no temporary beside it.
    EXPECT_EQ(entriesOf(h.folder.path()), QStringList{c.name});
}

INSTANTIATE_TEST_SUITE_P(Names, SaveUnderStampedName, ::testing::Values(
    NameCase{"CSV report opened as a document", ReportKind::Csv, DefaultTime(),
             "Report05-03-2009_14-07-09.csv", {"Report05-03-2009_14-07-09.csv", ""}},
    NameCase{"text report opened with write.exe", ReportKind::Text,
             QDateTime(QDate(2009, 12, 1), QTime(9, 5, 3)), "Report01-12-2009_09-05-03.txt",
             {"write.exe", "Report01-12-2009_09-05-03.txt"}},
    NameCase{"hours after noon on the 24-hour clock", ReportKind::Csv,
             QDateTime(QDate(2009, 12, 1), QTime(17, 30, 0)), "Report01-12-2009_17-30-00.csv",
             {"Report01-12-2009_17-30-00.csv", ""}}));

TEST(ReportSave, emptyViewGivesEmptyFileAndOnlyTheConfirmation)
{
    ReceiverHarness h;
    const QString name = h.reports.Save(ReportKind::Csv);
    // An empty view gives a file of zero bytes; the view then holds only the empty line and the
    // confirmation.
    EXPECT_EQ(QFileInfo(h.ReportPath(name.toStdString())).size(), 0);
    EXPECT_EQ(h.view.Lines(), (std::vector<std::string>{"", SavedLine(ReportKind::Csv)}));
}

TEST(ReportSave, sameSecondSameKindTakesNextSuffixAndKeepsEveryFile)
{
    ReceiverHarness h;
    addLines(h.view, {"A"});
    // Each save adds its confirmation lines to the view before the next save, so later files
    // contain the earlier confirmations. With the clock fixed, all three saves fall in the same
    // second and take the names with no suffix, _2 and _3.
    h.reports.Save(ReportKind::Csv);
    addLines(h.view, {"C"});
    h.reports.Save(ReportKind::Csv);
    h.reports.Save(ReportKind::Csv);

    const std::string first = "A\r\n";
    const std::string second = first + "\r\n" + SavedLine(ReportKind::Csv) + "\r\nC\r\n";
    // The third file is the second plus the second save's empty line and confirmation: A, empty
    // line, confirmation 1, C, empty line, confirmation 2.
    const std::string third = second + "\r\n" + SavedLine(ReportKind::Csv, 2) + "\r\n";
    const std::vector<SavedReport> expected{{ReportKind::Csv, ReportName(ReportKind::Csv), first},
                                            {ReportKind::Csv, ReportName(ReportKind::Csv, 2), second},
                                            {ReportKind::Csv, ReportName(ReportKind::Csv, 3), third}};
    EXPECT_EQ(h.Reports(), expected);
    EXPECT_EQ(h.view.Lines().back(), SavedLine(ReportKind::Csv, 3));
}

TEST(ReportSave, csvAndTextInTheSameSecondAreTwoFiles)
{
    ReceiverHarness h;
    EXPECT_EQ(h.reports.Save(ReportKind::Csv).toStdString(), ReportName(ReportKind::Csv));
    EXPECT_EQ(h.reports.Save(ReportKind::Text).toStdString(), ReportName(ReportKind::Text));
    // CSV and text reports differ by extension, so neither needs a suffix.
    EXPECT_EQ(QDir(h.folder.path()).entryList(QDir::Files).size(), 2);
}

TEST(ReportSave, fileOfAnotherProgramIsNeverReplaced)
{
    ReceiverHarness h;
    // The foreign file takes the first text name before the save, so the save must go to _2 and
    // leave "foreign" untouched.
    QFile foreign(h.ReportPath(ReportName(ReportKind::Text)));
    ASSERT_TRUE(foreign.open(QIODevice::WriteOnly));
    foreign.write("foreign");
    foreign.close();

    EXPECT_EQ(h.reports.Save(ReportKind::Text).toStdString(), ReportName(ReportKind::Text, 2));
    EXPECT_EQ(ReadFile(foreign.fileName()), "foreign");
    // The opener is given the _2 path, in parameters because the report is a text one.
    EXPECT_EQ(h.opener.requests.at(0).parameters, h.ReportPath(ReportName(ReportKind::Text, 2)));
}

// A view of the lines A and B that, half way through writing itself into a file, lets the test
// look at the folder or act on it, as a kill or another program could at that moment.
class HalfWayView final : public TextLines {
public:
    // halfWay runs while the view writes itself out, between its two lines.
    explicit HalfWayView(std::function<void()> halfWay) : m_halfWay(std::move(halfWay)) {}
    void Add(std::string_view, LineSource, qint64) override {}
    void AddEntry(std::string_view) override {}
    void Clear() override {}
    // Six bytes, the size of the two lines with CR LF, which the save may compare with the free
    // space.
    qint64 ByteSize() const override { return 6; }
    void SaveToStream(QIODevice &out) const override
    {
        out.write("A\r\n");
        // The hook runs only for a file device, so a write to any other device does not trigger
        // it.
        if (qobject_cast<QFileDevice *>(&out))
            m_halfWay();
        out.write("B\r\n");
    }

private:
    std::function<void()> m_halfWay;
};

class HalfWritten : public ::testing::TestWithParam<ReportKind> {};

// Killed half way (or the power gone), a save must leave no file under a report's name: only a
// temporary whose name says what it is.
TEST_P(HalfWritten, reportHasNoReportNameUntilItIsWhole)
{
    ReceiverHarness h;
    QStringList whileWriting;
    HalfWayView view([&] { whileWriting = entriesOf(h.reportFolder); });
    ReportSave reports(view, h.opener, h.clock, h.reportFolder);

    const QString name = reports.Save(GetParam());
    // The temporary is expected to be named "." + report name + "." + process id + ".partial".
    const QString pid = QString::number(QCoreApplication::applicationPid());
    const QString stamp = GetParam() == ReportKind::Csv ? "Report05-03-2009_14-07-09.csv"
                                                        : "Report05-03-2009_14-07-09.txt";
    // While the report is being written, the folder holds only the temporary; no file carries the
    // report's name yet.
    EXPECT_EQ(whileWriting, QStringList{"." + stamp + "." + pid + ".partial"});
    EXPECT_EQ(name, stamp);
    EXPECT_EQ(entriesOf(h.reportFolder), QStringList{stamp});
    EXPECT_EQ(ReadFile(h.ReportPath(stamp.toStdString())), "A\r\nB\r\n");
}

// Another program (a second instance in the same folder) takes the report's name while the
// report is written: both files stay whole, the report moves on to the next suffix.
TEST_P(HalfWritten, nameTakenMeanwhileMovesToTheNextSuffix)
{
    ReceiverHarness h;
    const QString name = QString::fromStdString(ReportName(GetParam()));
    bool taken = false;
    HalfWayView view([&] {
        QFile foreign(h.ReportPath(name.toStdString()));
        // NewOnly makes the open fail if the name exists, so taken being true shows the report's
        // name was still free half way through the write.
        taken = foreign.open(QIODevice::WriteOnly | QIODevice::NewOnly) && foreign.write("foreign") == 7;
    });
    ReportSave reports(view, h.opener, h.clock, h.reportFolder);

    // The finished report finds its name taken and goes to _2; the foreign file keeps its bytes.
    EXPECT_EQ(reports.Save(GetParam()).toStdString(), ReportName(GetParam(), 2));
    EXPECT_TRUE(taken) << "the name was held while the report was written";
    EXPECT_EQ(ReadFile(h.ReportPath(name.toStdString())), "foreign");
    EXPECT_EQ(ReadFile(h.ReportPath(ReportName(GetParam(), 2))), "A\r\nB\r\n");
    // Two entries: the foreign file and the report, with no temporary left behind.
    EXPECT_EQ(entriesOf(h.reportFolder).size(), 2);
}

// The opener is given the file's full path: after the process's current folder was removed and
// made again, a name relative to it leads nowhere.
class FolderMadeAnew : public ::testing::TestWithParam<ReportKind> {};

TEST_P(FolderMadeAnew, openerGetsThePathOfTheFileWritten)
{
    ReceiverHarness h;
    const QString before = QDir::currentPath();
    // The guard restores the current folder even when a later ASSERT ends the test early, so other
    // tests are not left in a removed folder.
    const auto back = qScopeGuard([&] { QDir::setCurrent(before); });
    ASSERT_TRUE(QDir::setCurrent(h.reportFolder));
    // The report folder is given as the current path. After it is removed and made again, the
    // process's current folder is the removed one, so a name relative to it would not reach the
    // new file.
    ReportSave reports(h.view, h.opener, h.clock, QDir::currentPath());
    ASSERT_TRUE(QDir(h.reportFolder).removeRecursively());
    ASSERT_TRUE(QDir().mkpath(h.reportFolder));

    const QString name = reports.Save(GetParam());
    ASSERT_EQ(h.opener.requests.size(), 1u);
    const OpenRequest &request = h.opener.requests[0];
    // A CSV report's path is in file; a text report's path is in parameters.
    const QString opened = GetParam() == ReportKind::Csv ? request.file : request.parameters;
    EXPECT_TRUE(QFileInfo(opened).isAbsolute()) << opened.toStdString();
    EXPECT_TRUE(QFileInfo(opened).isFile()) << opened.toStdString();
    // The paths are compared in canonical form, so a symbolic link in the temporary folder's path
    // does not make them differ.
    EXPECT_EQ(QFileInfo(opened).canonicalFilePath(),
              QFileInfo(h.ReportPath(name.toStdString())).canonicalFilePath());
}

// A failed save opens nothing and confirms nothing, but the command is over.
void expectFailedSave(const ReceiverHarness &h, const std::vector<std::string> &view,
                      const ReceiveInterpreter &interpreter)
{
    // A failed save leaves no open request, adds no lines to the view and still clears the line
    // and marker counts.
    EXPECT_TRUE(h.opener.requests.empty());
    EXPECT_EQ(h.view.Lines(), view);
    EXPECT_TRUE(stateIsReset(interpreter));
}

void expectFailedSave(const ReceiverHarness &h, const std::vector<std::string> &view)
{
    // Checks against the harness's own interpreter; the three-argument form serves tests that
    // build a separate interpreter.
    expectFailedSave(h, view, h.interpreter);
}

class CreateFails : public ::testing::TestWithParam<ReportKind> {};

TEST_P(CreateFails, inMissingFolderAndInFolderThatIsAFile)
{
    // "missing" is never created. For "plain-file", an empty file is made at the report folder's
    // path, so creating a report inside it fails.
    for (const QString sub : {"missing", "plain-file"}) {
        ReceiverHarness h(sub);
        if (sub == "plain-file") {
            QFile plain(h.reportFolder);
            ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
        }
        addLines(h.view, {"A"});
        gatherPartialLineAndRuns(h.interpreter);
        try {
            h.interpreter.SaveReport(GetParam());
            ADD_FAILURE() << "saved into " << sub.toStdString();
        } catch (const EFCreateError &e) {
            // The message names the report by file name, not by full path.
            EXPECT_EQ(e.Message(), "Cannot create file " + ReportName(GetParam()));
        }
        // The view keeps only "A", with no empty line and no confirmation.
        expectFailedSave(h, {"A"});
    }
}

// A file size limit makes the system refuse the write part way, as a full disk does.
class FileSizeLimit : public ::testing::TestWithParam<ReportKind> {
protected:
    void SetUp() override
    {
        // The current limits are saved so that TearDown can put them back.
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &m_saved), 0);
        // With SIGXFSZ ignored, a write past the limit fails with an error instead of killing the
        // test process.
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limited = m_saved;
        // Only the soft limit is lowered, to 4096 bytes; the hard limit stays, so TearDown can
        // raise the soft limit again.
        limited.rlim_cur = kLimit;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    }
    void TearDown() override
    {
        setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_oldHandler);
    }
    static constexpr rlim_t kLimit = 4096;

private:
    rlimit m_saved{};
    void (*m_oldHandler)(int) = nullptr;
};

TEST_P(FileSizeLimit, shortWriteFailsTheSave)
{
    ReceiverHarness h;
    // 100 lines of 98 bytes plus CR LF make 10,000 bytes, more than twice the 4096-byte limit.
    const std::string line(98, 'x');
    for (int i = 0; i < 100; ++i)
        h.view.Add(line);
    const std::vector<std::string> before = h.view.Lines();
    gatherPartialLineAndRuns(h.interpreter);
    try {
        h.interpreter.SaveReport(GetParam());
        ADD_FAILURE() << "a short write was taken for success";
    } catch (const EWriteError &e) {
        EXPECT_EQ(e.Message(), "Failed to Save Stream");
    }
    expectFailedSave(h, before);
    // The part that was written is gone: a truncated file would pass for a good report.
    EXPECT_EQ(entriesOf(h.reportFolder), QStringList());
}

constexpr qint64 kGiB = qint64(1) << 30;

struct SpaceCase {
    const char *legend;
    std::optional<DiskSpace> space;
    bool saved;
};

void PrintTo(const SpaceCase &c, std::ostream *out)
{
    *out << c.legend;
}

// The view holds "A" and "B": a 6-byte report.
class FreeSpaceFloor : public ::testing::TestWithParam<SpaceCase> {};

TEST_P(FreeSpaceFloor, reportIsWrittenOnlyWhenItLeavesTheFloorFree)
{
    const SpaceCase &c = GetParam();
    ReceiverHarness h;
    addLines(h.view, {"A", "B"});
    QStringList asked;
    // The function replaces the system's free-space query and records each folder it is asked
    // about.
    ReportSave reports(h.view, h.opener, h.clock, h.reportFolder, [&](const QString &folder) {
        asked << folder;
        return c.space;
    });
    ReceiveInterpreter interpreter(h.view, reports, h.failures);
    gatherPartialLineAndRuns(interpreter);
    if (c.saved) {
        EXPECT_EQ(interpreter.SaveReport(ReportKind::Csv).toStdString(), ReportName(ReportKind::Csv));
        EXPECT_EQ(h.Reports().at(0).content, "A\r\nB\r\n");
    } else {
        try {
            interpreter.SaveReport(ReportKind::Csv);
            ADD_FAILURE() << "saved below the floor";
        } catch (const EWriteError &e) {
            EXPECT_EQ(e.Message(), "Failed to Save Stream");
        }
        expectFailedSave(h, {"A", "B"}, interpreter);
        EXPECT_EQ(entriesOf(h.reportFolder), QStringList());
    }
    // The folder is asked about exactly once, whether or not the report is saved.
    EXPECT_EQ(asked, QStringList{h.reportFolder});
}

// The cases fit a floor of 1 GiB on a 100 GiB system and 5 % of the total (100,000,000 bytes) on a
// 2,000,000,000-byte one. For the 6-byte report, kGiB + 6 leaves exactly kGiB and is saved, while
// kGiB + 5 leaves one byte under and is refused. A nullopt space still saves.
INSTANTIATE_TEST_SUITE_P(Room, FreeSpaceFloor, ::testing::Values(
    SpaceCase{"plenty of room", DiskSpace{100 * kGiB, 50 * kGiB}, true},
    SpaceCase{"large file system: leaves exactly 1 GiB", DiskSpace{100 * kGiB, kGiB + 6}, true},
    SpaceCase{"large file system: one byte under 1 GiB", DiskSpace{100 * kGiB, kGiB + 5}, false},
    SpaceCase{"small file system: leaves exactly 5 %", DiskSpace{2'000'000'000, 100'000'006}, true},
    SpaceCase{"small file system: one byte under 5 %", DiskSpace{2'000'000'000, 100'000'005}, false},
    SpaceCase{"full", DiskSpace{100 * kGiB, 0}, false},
    SpaceCase{"room cannot be told", std::nullopt, true}));

// A view that claims more bytes than the disk has free. It writes them only to devices that
// are not files: asked to write into a file, it notes that and writes nothing, so a missing
// check fails the test instead of filling the disk.
class HugeView final : public TextLines {
public:
    explicit HugeView(qint64 bytes) : m_bytes(bytes) {}
    void Add(std::string_view, LineSource, qint64) override {}
    void AddEntry(std::string_view) override {}
    void Clear() override {}
    qint64 ByteSize() const override { return m_bytes; }
    void SaveToStream(QIODevice &out) const override
    {
        if (qobject_cast<QFileDevice *>(&out)) {
            askedForFile = true;
            throw EWriteError("Failed to Save Stream");
        }
        // The bytes are written in 1 MiB chunks; std::min shortens the last chunk to the bytes
        // still left.
        static const std::string chunk(1 << 20, 'x');
        for (qint64 left = m_bytes; left > 0; left -= qint64(chunk.size()))
            out.write(chunk.data(), std::min(left, qint64(chunk.size())));
    }

    // Mutable because SaveToStream is const; the throw above sets it before failing.
    mutable bool askedForFile = false;

private:
    qint64 m_bytes;
};

TEST(FreeSpaceFloorOnTheRealFileSystem, reportLargerThanTheRoomLeftIsNotWritten)
{
    ReceiverHarness h;
    struct statvfs fs {};
    // statvfs on the same folder gives the expected total: f_blocks times f_frsize.
    ASSERT_EQ(::statvfs(QFile::encodeName(h.reportFolder).constData(), &fs), 0);
    const auto space = SystemFreeSpace(h.reportFolder);
    ASSERT_TRUE(space);
    EXPECT_EQ(space->total, qint64(fs.f_blocks) * qint64(fs.f_frsize));

    // One byte more than the space available, so the report cannot fit whatever the floor is.
    HugeView view(space->available + 1);
    ReportSave reports(view, h.opener, h.clock, h.reportFolder);
    EXPECT_THROW(reports.Save(ReportKind::Text), EWriteError);
    // askedForFile stays false, so the save is refused before any write into a file begins.
    EXPECT_FALSE(view.askedForFile);
    EXPECT_TRUE(h.opener.requests.empty());
    EXPECT_EQ(entriesOf(h.reportFolder), QStringList());
    // A folder that does not exist gives an empty optional, not a size.
    EXPECT_FALSE(SystemFreeSpace(h.reportFolder + "/missing"));
}

class ConfirmationRefused : public ::testing::TestWithParam<ReportKind> {};

TEST_P(ConfirmationRefused, propagatesAfterTheFileIsSavedAndOpened)
{
    ReceiverHarness h;
    addLines(h.view, {"A"});
    // "A\r\n" is 3 bytes; 2 more leave room for the empty line's CR LF but not for the
    // confirmation.
    h.view.SetCapacity(h.view.Bytes().size() + 2); // room for the empty line only
    gatherPartialLineAndRuns(h.interpreter);
    EXPECT_THROW(h.interpreter.SaveReport(GetParam()), EOutOfResources);
    // The refusal comes after the file was written and opened, so the report exists with the
    // view's earlier contents.
    EXPECT_EQ(h.Reports().at(0).content, "A\r\n");
    EXPECT_EQ(h.view.Lines(), (std::vector<std::string>{"A", ""}));
    // The exception from the view still leaves the command over, with the line and counts cleared.
    EXPECT_TRUE(stateIsReset(h.interpreter));
}

// The view and the opener note, at each step of a save command, whether the command was
// already over (line length and counts 0).
struct StepLog {
    // Set only after the interpreter is built, because the interpreter needs the views that hold
    // this log. It must be set before the save, the first call that leads to Note.
    const ReceiveInterpreter *interpreter = nullptr;
    std::vector<std::string> steps;
    void Note(const std::string &step)
    {
        steps.push_back(step + (stateIsReset(*interpreter) ? " reset" : " held"));
    }
};

class NotingLines final : public TextLines {
public:
    explicit NotingLines(StepLog &log) : m_log(log) {}
    void Add(std::string_view line, LineSource, qint64) override
    {
        // The confirmation step is told from the empty line by whether the added line is empty.
        m_log.Note(line.empty() ? "empty line" : "confirmation");
    }
    void AddEntry(std::string_view) override {}
    void Clear() override {}
    qint64 ByteSize() const override { return 0; }
    void SaveToStream(QIODevice &out) const override
    {
        // Only a write into a file is noted, so the step log records the report's own write and
        // nothing else.
        if (qobject_cast<QFileDevice *>(&out))
            m_log.Note("write");
    }

private:
    StepLog &m_log;
};

class NotingOpener final : public ShellOpener {
public:
    explicit NotingOpener(StepLog &log) : m_log(log) {}
    void Open(const QString &, const QString &) override { m_log.Note("open"); }

private:
    StepLog &m_log;
};

class SaveCommandOrder : public ::testing::TestWithParam<ReportKind> {};

TEST_P(SaveCommandOrder, textReportEndsTheCommandBeforeItsConfirmationCsvAfterIt)
{
    QTemporaryDir folder;
    StepLog log;
    NotingLines lines(log);
    NotingOpener opener(log);
    const FixedClock clock(DefaultTime());
    ReportSave reports(lines, opener, clock, folder.path());
    FailureList failures;
    ReceiveInterpreter interpreter(lines, reports, failures);
    // Set before any step can call Note, which dereferences this pointer.
    log.interpreter = &interpreter;
    gatherPartialLineAndRuns(interpreter);
    interpreter.SaveReport(GetParam());
    // A text report is expected to end the command before its empty line and confirmation; a CSV
    // report keeps it held until both are added. In both kinds the write and the open see it held.
    const char *confirmed = GetParam() == ReportKind::Text ? " reset" : " held";
    EXPECT_EQ(log.steps, (std::vector<std::string>{"write held", "open held",
                                                   std::string("empty line") + confirmed,
                                                   std::string("confirmation") + confirmed}));
    // Whichever order was taken, the command ends reset once SaveReport returns.
    EXPECT_TRUE(stateIsReset(interpreter));
}

// The hook of one save runs once the report is written and opened, before its confirmation
// lines; a save that fails runs it not at all.
class SaveHook : public ::testing::TestWithParam<ReportKind> {};

TEST_P(SaveHook, runsBetweenTheOpenAndTheConfirmationOfASavedReport)
{
    ReceiverHarness h;
    addLines(h.view, {"A"});
    std::vector<std::size_t> seen; // the open requests and the view's lines when it ran
    // The second argument of Save is the hook.
    const QString name = h.reports.Save(GetParam(), [&] {
        seen = {h.opener.requests.size(), h.view.Lines().size()};
    });
    // {1, 1}: the report had been opened once, and the view still held only "A" when the hook ran.
    EXPECT_EQ(seen, (std::vector<std::size_t>{1, 1}));
    EXPECT_EQ(h.view.Lines(), (std::vector<std::string>{"A", "", "file: " + name.toStdString() + " saved."}));
}

TEST_P(SaveHook, isNotRunWhenTheReportCannotBeCreated)
{
    ReceiverHarness h("missing");
    addLines(h.view, {"A"});
    bool ran = false;
    // The create fails before the hook, the opener or the view is reached.
    EXPECT_THROW(h.reports.Save(GetParam(), [&ran] { ran = true; }), EFCreateError);
    EXPECT_FALSE(ran);
    EXPECT_TRUE(h.opener.requests.empty());
    EXPECT_EQ(h.view.Lines(), (std::vector<std::string>{"A"}));
}

const auto kBothKinds = ::testing::Values(ReportKind::Csv, ReportKind::Text);
// Gives the instantiations readable names ending in csv or txt instead of parameter indices.
std::string kindName(const ::testing::TestParamInfo<ReportKind> &info)
{
    return info.param == ReportKind::Csv ? "csv" : "txt";
}
INSTANTIATE_TEST_SUITE_P(Kinds, CreateFails, kBothKinds, kindName);
INSTANTIATE_TEST_SUITE_P(Kinds, HalfWritten, kBothKinds, kindName);
INSTANTIATE_TEST_SUITE_P(Kinds, FolderMadeAnew, kBothKinds, kindName);
INSTANTIATE_TEST_SUITE_P(Kinds, FileSizeLimit, kBothKinds, kindName);
INSTANTIATE_TEST_SUITE_P(Kinds, ConfirmationRefused, kBothKinds, kindName);
INSTANTIATE_TEST_SUITE_P(Kinds, SaveCommandOrder, kBothKinds, kindName);
INSTANTIATE_TEST_SUITE_P(Kinds, SaveHook, kBothKinds, kindName);

} // namespace
