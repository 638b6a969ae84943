// A standard NMEA receiver into the real program in its default runs mode: the "*hh" checksums
// command a report every third sentence. Every report is saved, but the desktop is asked to
// open at most one every five seconds, and the operator is told once where the saves come from;
// a desktop without xdg-open is told too. The program runs on an X server of the test's own
// (the offscreen platform opens nothing), with a recording stand-in for xdg-open on its PATH.

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include "tests/support/xserver.h"

namespace {

// A stand-in for xdg-open that notes the time (ns) and the file of every request.
void writeRecordingOpener(const QString &folder, const QString &log)
{
    const QString path = QDir(folder).filePath(QStringLiteral("xdg-open"));
    QFile script(path);
    QVERIFY(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\nprintf '%s %s\\n' \"$(date +%s%N)\" \"$1\" >> '" + log.toLocal8Bit() + "'\n");
    script.close();
    QVERIFY(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
}

struct Opening {
    qint64 ns;
    QString file;
};

QList<Opening> openingsIn(const QString &log)
{
    QFile file(log);
    QList<Opening> openings;
    if (!file.open(QIODevice::ReadOnly))
        return openings;
    for (const QByteArray &line : file.readAll().split('\n'))
        if (const qsizetype space = line.indexOf(' '); space > 0)
            openings.push_back({line.left(space).toLongLong(), QString::fromLocal8Bit(line.mid(space + 1))});
    return openings;
}

// The simulated standard receiver, fast enough to command a few reports a second.
struct Device {
    QProcess sim;
    QString path;
    Device()
    {
        sim.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        sim.start(QStringLiteral(KX4_GPS_SIM_BIN), {"--checksums", "--rate", "10", "--baud", "19200"});
        if (sim.waitForStarted(10000) && sim.waitForReadyRead(10000))
            path = QString::fromLocal8Bit(sim.readLine()).trimmed();
    }
    ~Device()
    {
        sim.terminate();
        sim.waitForFinished(10000);
    }
};

// The program on an X server of its own in a folder of its own, with `path` as its PATH and its
// standard error kept.
struct Receiver {
    XServer server;
    QTemporaryDir folder;
    QProcess program;
    Receiver(const QString &device, const QString &path)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        environment.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(server.Display()));
        environment.insert(QStringLiteral("PATH"), path);
        program.setProcessEnvironment(environment);
        program.setWorkingDirectory(folder.path());
        program.start(QStringLiteral(KX4_RECEIVER_BIN), {"--connect", device});
        program.waitForStarted(10000);
    }
    ~Receiver()
    {
        program.terminate();
        if (!program.waitForFinished(10000))
            program.kill();
    }
    QStringList reports() const { return QDir(folder.path()).entryList({QStringLiteral("Report*.csv")}, QDir::Files); }
    // Standard error so far, read while the program runs so its pipe never fills.
    QByteArray errors()
    {
        m_errors += program.readAllStandardError();
        return m_errors;
    }

private:
    QByteArray m_errors;
};

constexpr qint64 kFiveSecondsNs = 5'000'000'000;

} // namespace

class ReportFloodEndToEnd : public QObject {
    Q_OBJECT
private slots:
    void reportsAreSavedButOpenedAtMostOnceInFiveSeconds()
    {
        QTemporaryDir bin;
        const QString log = QDir(bin.path()).filePath(QStringLiteral("openings"));
        writeRecordingOpener(bin.path(), log);
        Device device;
        QVERIFY(!device.path.isEmpty());
        Receiver receiver(device.path, bin.path() + QStringLiteral(":/usr/bin:/bin"));
        QVERIFY(!receiver.server.Display().isEmpty());

        // Three openings take at least ten seconds; meanwhile the saves go on.
        const QDeadlineTimer deadline(60000);
        while (openingsIn(log).size() < 3 && !deadline.hasExpired() && receiver.program.state() == QProcess::Running)
            QTest::qWait(100);
        const QList<Opening> openings = openingsIn(log);
        const QStringList reports = receiver.reports();
        QCOMPARE(openings.size(), 3);
        for (qsizetype i = 1; i < openings.size(); ++i)
            QVERIFY2(openings[i].ns - openings[i - 1].ns >= kFiveSecondsNs - 50'000'000,
                     qPrintable(QString::number(openings[i].ns - openings[i - 1].ns)));
        for (const Opening &opening : openings) // the full path of a report written whole
            QVERIFY2(QFileInfo(opening.file).absolutePath() == QDir(receiver.folder.path()).absolutePath()
                         && reports.contains(QFileInfo(opening.file).fileName()),
                     qPrintable(opening.file));
        QVERIFY2(reports.size() >= 3 * openings.size(), qPrintable(QString::number(reports.size())));
        qInfo("%lld reports saved, %lld opened, %.1f s between the first and the last opening",
              qlonglong(reports.size()), qlonglong(openings.size()), double(openings.last().ns - openings.first().ns) / 1e9);

        const QByteArray notice("Notice: standard NMEA checksums save reports; choose Communications > "
                                "Device commands > Lines of their own\n");
        QTRY_VERIFY(receiver.errors().contains(notice));
        QCOMPARE(receiver.errors().count(notice), 1); // once a connection
        QVERIFY(!receiver.errors().contains("not opened"));
        for (const QString &name : reports) { // nor is it in a report
            QFile report(QDir(receiver.folder.path()).filePath(name));
            QVERIFY(report.open(QIODevice::ReadOnly));
            QVERIFY(!report.readAll().contains("Notice"));
        }
    }

    void aDesktopWithoutXdgOpenIsToldSo()
    {
        QTemporaryDir bin; // a PATH with no xdg-open on it
        Device device;
        QVERIFY(!device.path.isEmpty());
        Receiver receiver(device.path, bin.path());
        QVERIFY(!receiver.server.Display().isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(receiver.errors().contains("was not opened: xdg-open is not installed (package xdg-utils)"),
                                 30000);
        QVERIFY(!receiver.reports().isEmpty());
        QCOMPARE(receiver.program.state(), QProcess::Running);
    }
};

QTEST_GUILESS_MAIN(ReportFloodEndToEnd)
#include "reportflood_e2e_test.moc"
