// The operator's own commands on the receiver: a save into a file of their choosing (written as
// a report is, confirmed, never opened, a file replaced only when they said so) and a clear
// that keeps the line under way.

#include "receiverharness.h"

#include "platform/exceptions.h"
#include "tests/support/legendname.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <unistd.h>

using kx4::DiskSpace;
using kx4::EFCreateError;
using kx4::EWriteError;
using kx4::ReportKind;
using kx4::ReportSave;

namespace {

// Every entry of `folder`, hidden ones included.
QStringList entriesOf(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

void writeFile(const QString &path, const char *content)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
}

// A view of "A" and "B", a folder of the operator's beside the report folder.
struct SaveAsCase : ::testing::Test {
    ReceiverHarness h{QStringLiteral("reports")};
    QString chosen = QDir(h.folder.path()).filePath(QStringLiteral("mine"));

    SaveAsCase()
    {
        QDir().mkpath(chosen);
        h.view.Add("A");
        h.view.Add("B");
    }
    QString path(const char *name) const { return QDir(chosen).filePath(QString::fromLatin1(name)); }
};

} // namespace

TEST_F(SaveAsCase, writesTheReportThereConfirmsAndOpensNothing)
{
    EXPECT_EQ(h.reports.SaveAs(path("drive.csv"), false), QStringLiteral("drive.csv"));
    EXPECT_EQ(ReadFile(path("drive.csv")), "A\r\nB\r\n");
    EXPECT_EQ(h.view.Bytes(), "A\r\nB\r\n\r\nfile: drive.csv saved.\r\n");
    EXPECT_TRUE(h.opener.requests.empty());
    EXPECT_EQ(entriesOf(chosen), QStringList{"drive.csv"}); // no temporary left
}

TEST_F(SaveAsCase, anExistingFileIsNotReplacedUnlessTheOperatorSaidSo)
{
    writeFile(path("drive.csv"), "theirs");
    try {
        h.reports.SaveAs(path("drive.csv"), false);
        ADD_FAILURE() << "replaced a file nobody allowed to replace";
    } catch (const EFCreateError &e) {
        EXPECT_EQ(e.Message(), "Cannot create file drive.csv");
    }
    EXPECT_EQ(ReadFile(path("drive.csv")), "theirs");
    EXPECT_EQ(entriesOf(chosen), QStringList{"drive.csv"});
    EXPECT_EQ(h.view.Bytes(), "A\r\nB\r\n");
}

// Replaced by a rename, not rewritten in place: a second name of the old file keeps the old
// bytes, so the chosen name held either the old file or the whole new one at every moment.
TEST_F(SaveAsCase, aConfirmedReplacementSwapsTheWholeFileInOneStep)
{
    writeFile(path("drive.csv"), "theirs");
    ASSERT_EQ(::link(QFile::encodeName(path("drive.csv")).constData(), QFile::encodeName(path("old")).constData()), 0);
    EXPECT_EQ(h.reports.SaveAs(path("drive.csv"), true), QStringLiteral("drive.csv"));
    EXPECT_EQ(ReadFile(path("drive.csv")), "A\r\nB\r\n");
    EXPECT_EQ(ReadFile(path("old")), "theirs");
    EXPECT_EQ(entriesOf(chosen), (QStringList{"drive.csv", "old"}));
    EXPECT_EQ(h.view.Bytes(), "A\r\nB\r\n\r\nfile: drive.csv saved.\r\n");
}

TEST_F(SaveAsCase, theFloorIsAskedOfTheChosenFolder)
{
    QStringList asked;
    ReportSave reports(h.view, h.opener, h.clock, h.reportFolder, [&](const QString &folder) {
        asked << folder;
        return std::optional(DiskSpace{100LL << 30, (1LL << 30) + 5});
    });
    EXPECT_THROW(reports.SaveAs(path("drive.csv"), false), EWriteError);
    EXPECT_EQ(asked, QStringList{chosen});
    EXPECT_EQ(entriesOf(chosen), QStringList());
    EXPECT_EQ(h.view.Bytes(), "A\r\nB\r\n");
}

TEST_F(SaveAsCase, aFolderThatIsGoneFailsAsACreate)
{
    EXPECT_THROW(h.reports.SaveAs(QDir(chosen).filePath("gone/drive.csv"), false), EFCreateError);
    EXPECT_EQ(h.view.Bytes(), "A\r\nB\r\n");
}

TEST(ReportSave, nextNameIsTheNameACsvSaveWouldGiveNow)
{
    ReceiverHarness h;
    EXPECT_EQ(h.reports.NextName(ReportKind::Csv).toStdString(), ReportName(ReportKind::Csv));
    h.reports.Save(ReportKind::Csv);
    EXPECT_EQ(h.reports.NextName(ReportKind::Csv).toStdString(), ReportName(ReportKind::Csv, 2));
}

struct ClearCase {
    const char *legend;
    std::string before, after, view;
};

void PrintTo(const ClearCase &c, std::ostream *out)
{
    *out << c.legend;
}

class OperatorClear : public ::testing::TestWithParam<ClearCase> {};

// What arrives around the operator's clear: the lines before it go, the line under way (and a
// marker run under way) goes on as if nothing had happened.
TEST_P(OperatorClear, emptiesTheViewAndKeepsWhatIsUnderWay)
{
    const ClearCase &c = GetParam();
    ReceiverHarness h;
    h.Feed(c.before);
    h.interpreter.ClearView();
    h.Feed(c.after);
    EXPECT_EQ(h.view.Bytes(), c.view);
    EXPECT_TRUE(h.failures.entries.empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, OperatorClear, ::testing::Values(
    ClearCase{"whole lines", "A\r\nB\r\n", "C\r\n", "C\r\n"},
    ClearCase{"a line under way", "A\r\npar", "tial\r\n", "partial\r\n"},
    ClearCase{"a save command under way", "A\r\n**", "*\r\n",
              "\r\nfile: Report05-03-2009_14-07-09.csv saved.\r\n"}),
    [](const auto &info) { return LegendName(info.param.legend); });
