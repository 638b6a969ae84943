// The record's file on the writer's side: parts of one day moved aside under dated names that
// never replace a file, an existing file continued, the name that always holds the file being
// written with every byte since it was last seen, a file another recorder holds refused, a name
// that is not UTF-8 kept as its bytes, and the ways a write fails, each naming the file.

#include "recordingfixture.h"

#include "tests/support/bytenames.h"

#include "platform/exceptions.h"
#include "platform/filenames.h"
#include "recording/recordfile.h"

#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <optional>

using kx4::DecodeFileName;
using kx4::DiskSpace;
using kx4::Exception;
using kx4::RecordFile;
using kx4::RecordFormat;

namespace {

// Three days in a row; the first Write dated later than the one before starts a new part, and
// every expected part name in this file carries kDay1 or kDay2.
const QDate kDay1(2026, 12, 17);
const QDate kDay2(2026, 12, 18);
const QDate kDay3(2026, 12, 19);

// Answers the same for any folder: 100 GiB in all and 50 GiB free. That stays far above the floor
// that theFloorRefusesAWriteBeforeAByteOfIt checks, so no other test is refused for space.
std::optional<DiskSpace> plentyOfRoom(const QString &)
{
    return DiskSpace{qint64(100) << 30, qint64(50) << 30};
}

struct Failed {
    QString className;
    QString message;
};

// Runs call and catches only kx4::Exception; any other exception passes through and fails the
// test.
template <typename Call>
Failed failureOf(Call &&call)
{
    try {
        call();
    } catch (const Exception &e) {
        return {QString::fromUtf8(e.ClassName()), QString::fromStdString(e.Message())};
    }
    return {QStringLiteral("<none>"), {}};
}

using Step = std::function<void(RecordFile &, const QString &folder)>;

} // namespace

// Declared so that QTest::addColumn can carry a Step lambda and a RecordFormat as row data.
Q_DECLARE_METATYPE(Step)
Q_DECLARE_METATYPE(RecordFormat)

class RecordFileTest : public QObject {
    Q_OBJECT
private slots:
    // The date goes in before the last suffix only, and n above 1 adds _n after it: n = 2 gives
    // drive.2026-12-17_2.log, while a name without a suffix just gets the date at its end.
    void partNameCarriesItsDayBeforeTheSuffix_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("n");
        QTest::addColumn<QString>("name");
        QTest::newRow("first") << "/rec/drive.log" << 1 << "/rec/drive.2026-12-17.log";
        QTest::newRow("taken once") << "/rec/drive.log" << 2 << "/rec/drive.2026-12-17_2.log";
        QTest::newRow("no suffix") << "/rec/drive" << 1 << "/rec/drive.2026-12-17";
        QTest::newRow("the last suffix only") << "/rec/a.b.nmea" << 3 << "/rec/a.b.2026-12-17_3.nmea";
    }

    void partNameCarriesItsDayBeforeTheSuffix()
    {
        QFETCH(QString, path);
        QFETCH(int, n);
        QFETCH(QString, name);
        QCOMPARE(RecordFile::PartName(path, kDay1, n), name);
    }

    void aNewDayMovesThePartAsideWithoutReplacingAnything()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("drive.log");
        // The plain dated name and its _2 form are both taken, the second by a symlink to nothing.
        // The first part must therefore land at _3, overwriting neither and not following the
        // link.
        QVERIFY(writeFile(dir.filePath("drive.2026-12-17.log"), "someone else's"));
        QVERIFY(QFile::link(dir.filePath("nowhere"), dir.filePath("drive.2026-12-17_2.log")));
        RecordFile file(path, RecordFormat::Raw, plentyOfRoom);
        file.Open();
        file.Write("a\r\n", kDay1);
        file.Write("b", kDay1);
        // The first kDay2 write moves a\r\nb aside under kDay1's name before c\r\n goes into a new
        // file under the given name.
        file.Write("c\r\n", kDay2);
        // kDay3 moves c\r\n aside as drive.2026-12-18.log, so the given name keeps only d.
        file.Write("d", kDay3);
        file.Close();

        QCOMPARE(contentOf(dir.filePath("drive.2026-12-17.log")), QByteArray("someone else's"));
        QVERIFY(QFileInfo(dir.filePath("drive.2026-12-17_2.log")).isSymLink());
        QCOMPARE(contentOf(dir.filePath("drive.2026-12-17_3.log")), QByteArray("a\r\nb"));
        QCOMPARE(contentOf(dir.filePath("drive.2026-12-18.log")), QByteArray("c\r\n"));
        QCOMPARE(contentOf(path), QByteArray("d"));
        // Five entries: the two made beforehand, the two parts and the file under the given name,
        // so nothing else was created.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::System).size(), 5);
    }

    void anExistingFileIsContinuedOrMovedAsideAsThePartOfItsDay_data()
    {
        QTest::addColumn<RecordFormat>("format");
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QDate>("changed");  // the file's day; none: today
        QTest::addColumn<QDate>("written");  // the bytes' day; none: the file's
        QTest::addColumn<QByteArray>("named");    // under the given name afterwards
        QTest::addColumn<QByteArray>("movedAside"); // as drive.2026-12-10.log
        // Default-built QDate values are invalid; the test reads today as setting the file's time
        // to now, and same as dating the bytes with the file's own day.
        const QDate today, same;
        // Raw continues the old bytes exactly as they end, even in the middle of a line:
        // old\r\nope followed by n\r\n.
        QTest::newRow("same day, raw") << RecordFormat::Raw << QByteArray("old\r\nope") << today << same
                                       << QByteArray("old\r\nopen\r\n") << QByteArray("<no file>");
        // A stamped file that ends in the middle of a line first gets a \n, so the new bytes do
        // not join the cut line.
        QTest::newRow("same day, stamped, a cut line is ended first")
            << RecordFormat::Stamped << QByteArray("S old\r\nS ope") << today << same
            << QByteArray("S old\r\nS ope\nn\r\n") << QByteArray("<no file>");
        QTest::newRow("same day, stamped, whole lines") << RecordFormat::Stamped << QByteArray("S old\n") << today
                                                        << same << QByteArray("S old\nn\r\n") << QByteArray("<no file>");
        // The file's day, 12-10, is before the bytes' day, so the whole old file is moved aside as
        // it is and the given name starts fresh with n\r\n.
        QTest::newRow("an earlier day") << RecordFormat::Stamped << QByteArray("S ope") << QDate(2026, 12, 10) << kDay1
                                        << QByteArray("n\r\n") << QByteArray("S ope");
        // The file's day is later than the bytes' day, and the file is continued rather than moved
        // aside.
        QTest::newRow("a later day than the bytes' (a clock set back)")
            << RecordFormat::Stamped << QByteArray("S old\n") << QDate(2026, 12, 20) << kDay1
            << QByteArray("S old\nn\r\n") << QByteArray("<no file>");
    }

    void anExistingFileIsContinuedOrMovedAsideAsThePartOfItsDay()
    {
        QFETCH(RecordFormat, format);
        QFETCH(QByteArray, before);
        QFETCH(QDate, changed);
        QFETCH(QDate, written);
        QFETCH(QByteArray, named);
        QFETCH(QByteArray, movedAside);
        QTemporaryDir dir;
        const QString path = dir.filePath("drive.log");
        QVERIFY(writeFile(path, before));
        // Noon keeps the local date of the time that is set equal to the row's day.
        const QDateTime changedAt = changed.isValid() ? QDateTime(changed, QTime(12, 0)) : QDateTime::currentDateTime();
        QFile existing(path);
        // The row's day reaches RecordFile only through this modification time, so it is set
        // before the RecordFile is made.
        QVERIFY(existing.open(QIODevice::ReadWrite) && existing.setFileTime(changedAt, QFileDevice::FileModificationTime));
        existing.close();

        RecordFile file(path, format, plentyOfRoom);
        file.Open();
        // Without a row date the bytes carry the file's own day, so nothing should be moved aside.
        file.Write("n\r\n", written.isValid() ? written : changedAt.date());
        file.Close();
        QCOMPARE(contentOf(path), named);
        // contentOf gives "<no file>" when nothing was moved aside.
        QCOMPARE(contentOf(dir.filePath("drive.2026-12-10.log")), movedAside);
    }

    // What was written since the name last held the file is written again into the new one.
    void aFileRemovedOrMovedAwayIsMadeAgainWithEverythingSinceTheLastCheck_data()
    {
        QTest::addColumn<bool>("moved");
        QTest::newRow("removed") << false;
        QTest::newRow("moved away") << true;
    }

    void aFileRemovedOrMovedAwayIsMadeAgainWithEverythingSinceTheLastCheck()
    {
        QFETCH(bool, moved);
        QTemporaryDir dir;
        const QString path = dir.filePath("drive.log");
        RecordFile file(path, RecordFormat::Raw, plentyOfRoom);
        int madeAgain = 0;
        file.OnMadeAgain = [&madeAgain] { ++madeAgain; };
        file.Open();
        file.Write("seen\r\n", kDay1);
        // This check confirms seen\r\n under the name; only what is written after it is kept for
        // writing again.
        file.CheckStillNamed();
        file.Write("unseen\r\n", kDay1);
        // Either way the name no longer leads to the open file; a renamed file goes on receiving
        // writes until the next check.
        QVERIFY(moved ? QFile::rename(path, dir.filePath("elsewhere.log")) : QFile::remove(path));
        file.Write("after\r\n", kDay1);
        // The check finds the name gone, makes the file again and writes unseen and after into it
        // again, calling OnMadeAgain once.
        file.CheckStillNamed();
        QCOMPARE(madeAgain, 1);
        file.Write("later\r\n", kDay1);
        file.CheckStillNamed();
        file.Close();
        QCOMPARE(madeAgain, 1);
        // The new file starts with unseen: seen was confirmed before the loss, so it lives only in
        // the moved file.
        QCOMPARE(contentOf(path), QByteArray("unseen\r\nafter\r\nlater\r\n"));
        // The moved file kept every write up to the check that found the loss, including after,
        // and nothing later.
        if (moved)
            QCOMPARE(contentOf(dir.filePath("elsewhere.log")), QByteArray("seen\r\nunseen\r\nafter\r\n"));
    }

    // Past the bound of what is kept a write looks at the name first, without waiting for a check.
    void muchWrittenSinceTheLastCheckChecksTheNameAtOnce()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("drive.log");
        RecordFile file(path, RecordFormat::Raw, plentyOfRoom);
        int madeAgain = 0;
        file.OnMadeAgain = [&madeAgain] { ++madeAgain; };
        file.Open();
        file.Write("unseen\r\n", kDay1);
        QVERIFY(QFile::remove(path));
        // kMostUnconfirmedBytes bytes on top of unseen go past the bound, so this write checks the
        // name before writing and makes the file again with unseen first.
        const QByteArray much(RecordFile::kMostUnconfirmedBytes, 'm');
        file.Write(much, kDay1);
        QCOMPARE(madeAgain, 1);
        file.Write("x", kDay1); // the bound again: the name holds the file, nothing is made
        // x plus kMostUnconfirmedBytes passes the bound once more, so this write checks again and
        // finds the file still under its name.
        file.Write(much, kDay1);
        file.Close();
        QCOMPARE(madeAgain, 1);
        // Nothing was lost: the remade file holds the replayed unseen, then every later write in
        // order.
        QVERIFY(contentOf(path) == "unseen\r\n" + much + "x" + much);
    }

    // The file is this recorder's alone, whatever name leads to it; the first one goes on.
    void aFileAnotherRecorderWritesIsRefusedUntouched_data()
    {
        QTest::addColumn<bool>("throughLink");
        QTest::newRow("the same name") << false;
        QTest::newRow("a link to it") << true;
    }

    void aFileAnotherRecorderWritesIsRefusedUntouched()
    {
        QFETCH(bool, throughLink);
        QTemporaryDir dir;
        const QString path = dir.filePath("drive.log");
        // With throughLink the second recorder opens a symlink to the first recorder's file, so
        // the refusal cannot come from comparing names.
        const QString second = throughLink ? dir.filePath("link.log") : path;
        if (throughLink)
            QVERIFY(QFile::link(path, second));
        RecordFile first(path, RecordFormat::Raw, plentyOfRoom);
        first.Open();
        first.Write("first\r\n", kDay1);
        RecordFile other(second, RecordFormat::Stamped, plentyOfRoom);
        // The second Open throws while the first recorder still has the file open.
        const Failed failed = failureOf([&] { other.Open(); });
        QCOMPARE(failed.className, QStringLiteral("EFCreateError"));
        QCOMPARE(failed.message, "Recording to " + second + " stopped: another recording writes into the file");
        QVERIFY(other.Refused());
        QVERIFY(!first.Refused());
        first.Write("goes on\r\n", kDay1);
        first.CheckStillNamed();
        // The refused Open wrote nothing, so the file holds only the first recorder's lines.
        QCOMPARE(contentOf(path), QByteArray("first\r\ngoes on\r\n"));
        first.Close();

        // After first.Close the file is free, so the same refused object can open it and is no
        // longer Refused.
        other.Open(); // free again
        QVERIFY(!other.Refused());
        other.Close();
    }

    // The name's bytes as given, for the file and for its parts.
    void aNameThatIsNotUtf8IsThoseBytes()
    {
        QTemporaryDir dir;
        const QByteArray folder = QFile::encodeName(dir.path());
        // 0xff 0xfe is not valid UTF-8; DecodeFileName turns these bytes into a QString, and
        // RecordFile must turn that QString back into the same bytes.
        const QString path = DecodeFileName(folder + "/drive\xff\xfe.log");
        // Removes every entry by its bytes when the test returns, including when a check fails.
        const auto cleanUp = qScopeGuard([&folder] { RemoveAllIn(folder); });
        RecordFile file(path, RecordFormat::Raw, plentyOfRoom);
        file.Open();
        file.Write("a\r\n", kDay1);
        file.Write("b\r\n", kDay2);
        file.Close();
        // The part and the file under the given name both keep 0xff 0xfe unchanged, with the date
        // put in before .log.
        QCOMPARE(NamesIn(folder), (QList<QByteArray>{"drive\xff\xfe.2026-12-17.log", "drive\xff\xfe.log"}));
        QCOMPARE(BytesOf(folder + "/drive\xff\xfe.log"), QByteArray("b\r\n"));
        QCOMPARE(BytesOf(folder + "/drive\xff\xfe.2026-12-17.log"), QByteArray("a\r\n"));
    }

    void aFailureNamesTheFileAndWhatWentWrong_data()
    {
        QTest::addColumn<QString>("file"); // in the test's folder, unless absolute
        QTest::addColumn<Step>("step");
        QTest::addColumn<QString>("className");
        QTest::addColumn<QString>("why");
        const Step open = [](RecordFile &f, const QString &) { f.Open(); };
        // The folder missing is never made, so creating the file fails with the text of ENOENT.
        QTest::newRow("no such folder") << "missing/drive.log" << open << "EFCreateError"
                                        << "the file cannot be created (No such file or directory)";
        // A directory made under the record's name makes Open fail with the text of EISDIR.
        QTest::newRow("a folder under the name") << "folder" << Step([](RecordFile &f, const QString &folder) {
            QDir(folder).mkdir("folder");
            f.Open();
        }) << "EFCreateError" << "the file cannot be created (Is a directory)";
        // /dev/full opens but fails every write with ENOSPC, so here the failure comes from Write
        // and not from Open.
        QTest::newRow("a full disk") << "/dev/full" << Step([](RecordFile &f, const QString &) {
            f.Open();
            f.Write("x", kDay1);
        }) << "EWriteError" << "the file cannot be written (No space left on device)";
        // Removing the folder after a write lets CheckStillNamed find the name gone and then fail
        // to make the file again.
        QTest::newRow("the folder removed") << "sub/drive.log" << Step([](RecordFile &f, const QString &folder) {
            QDir(folder).mkdir("sub");
            f.Open();
            f.Write("x", kDay1);
            QDir(folder + "/sub").removeRecursively();
            f.CheckStillNamed();
        }) << "EFCreateError" << "the file was removed and cannot be created again (No such file or directory)";
        // Here no check is called: the new day's Write itself finds the file gone and fails in the
        // same way.
        QTest::newRow("the folder removed before the day ends") << "sub/drive.log" << Step([](RecordFile &f, const QString &folder) {
            QDir(folder).mkdir("sub");
            f.Open();
            f.Write("x", kDay1);
            QDir(folder + "/sub").removeRecursively();
            f.Write("y", kDay2); // no part left to move aside
        }) << "EFCreateError" << "the file was removed and cannot be created again (No such file or directory)";
    }

    void aFailureNamesTheFileAndWhatWentWrong()
    {
        QFETCH(QString, file);
        QFETCH(Step, step);
        QFETCH(QString, className);
        QFETCH(QString, why);
        QTemporaryDir dir;
        // An absolute row path such as /dev/full is used as it is; any other path goes into the
        // test's own folder.
        const QString path = QFileInfo(file).isAbsolute() ? file : dir.filePath(file);
        RecordFile record(path, RecordFormat::Raw, plentyOfRoom);
        const Failed failed = failureOf([&] { step(record, dir.path()); });
        QCOMPARE(failed.className, className);
        // Every message has the same frame: Recording to, the full path, stopped:, then the
        // reason.
        QCOMPARE(failed.message, "Recording to " + path + " stopped: " + why);
    }

    void theFloorRefusesAWriteBeforeAByteOfIt()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("drive.log");
        // 100 GiB with 1 GiB and 10 bytes free before the record: the floor is 1 GiB.
        QString folder;
        // The callback keeps the folder it was asked about and reports free space that shrinks by
        // the file's current size, as if the record used the disk.
        RecordFile file(path, RecordFormat::Raw, [&](const QString &asked) -> std::optional<DiskSpace> {
            folder = asked;
            return DiskSpace{qint64(100) << 30, (qint64(1) << 30) + 10 - QFileInfo(path).size()};
        });
        file.Open();
        // Ten bytes bring free space down to exactly 1 GiB, which is still allowed.
        file.Write("0123456789", kDay1);
        // One byte more would leave 1 GiB minus 1 free, below the floor, so Write throws.
        const Failed failed = failureOf([&] { file.Write("a", kDay1); });
        file.Close();
        QCOMPARE(failed.className, QStringLiteral("EWriteError"));
        QCOMPARE(failed.message, "Recording to " + path
                                     + " stopped: the disk is nearly full (less than 1 GiB or 5 % of it would be free)");
        QCOMPARE(folder, dir.path());
        // Refused before writing anything: the file still holds only the ten digits.
        QCOMPARE(contentOf(path), QByteArray("0123456789"));
    }
};

QTEST_GUILESS_MAIN(RecordFileTest)
#include "recordfile_test.moc"
