// A standard NMEA receiver into the real program in its default runs mode: the "*hh" checksums
// command a report every third sentence. Every report is saved, but the desktop is asked to
// open at most one every five seconds, and the operator is told once where the saves come from;
// a desktop without xdg-open is told too. The program runs on an X server of the test's own
// (the offscreen platform opens nothing), with a recording stand-in for xdg-open on its PATH.

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include "tests/support/receiverprocess.h"
#include "tests/support/simprocess.h"
#include "tests/support/xserver.h"

using kx4::test::ReceiverOptions;
using kx4::test::ReceiverProcess;
using kx4::test::SimOptions;
using kx4::test::SimProcess;

namespace {

// A stand-in for xdg-open that notes the file of every request.
void writeRecordingOpener(const QString &folder, const QString &log)
{
    const QString path = QDir(folder).filePath(QStringLiteral("xdg-open"));
    QFile script(path);
    QVERIFY(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + log.toLocal8Bit() + "'\n");
    script.close();
    QVERIFY(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
}

QStringList openingsIn(const QString &log)
{
    QFile file(log);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList files = QString::fromLocal8Bit(file.readAll()).split('\n');
    files.removeAll(QString());
    return files;
}

// The files the program handed to the desktop and when, on its own clock (its debug log): a
// busy machine may start the opener late, but the throttle decides on this clock.
struct Handed {
    qint64 ms;
    QString file;
};

QList<Handed> handedIn(const QByteArray &errors)
{
    static const QRegularExpression kLine(QStringLiteral("opening (.+) at (\\d+) ms$"));
    QList<Handed> handed;
    for (const QByteArray &line : errors.split('\n'))
        if (const QRegularExpressionMatch m = kLine.match(QString::fromLocal8Bit(line)); m.hasMatch())
            handed.push_back({m.captured(2).toLongLong(), m.captured(1)});
    return handed;
}

// The simulated standard receiver, fast enough to command a few reports a second.
struct Device {
    SimProcess sim{{"--checksums", "--rate", "10", "--baud", "19200"}, {.errors = SimOptions::Errors::Forwarded}};
    QString path = sim.DevicePath();
};

// The program on an X server of its own in a folder of its own, with `path` as its PATH and its
// standard error kept.
struct Receiver {
    XServer server;
    ReceiverProcess program;
    Receiver(const QString &device, const QString &path)
        : program(QStringLiteral(KX4_RECEIVER_BIN), {"--connect", device}, options(server, path))
    {
    }
    static ReceiverOptions options(const XServer &server, const QString &path)
    {
        ReceiverOptions options{.platform = QStringLiteral("xcb"), .output = ReceiverOptions::Output::ErrorsKept};
        options.environment.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(server.Display()));
        options.environment.insert(QStringLiteral("PATH"), path);
        options.environment.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("kx4.platform.opener.debug=true"));
        return options;
    }
    QStringList reports() const { return QDir(program.Folder()).entryList({QStringLiteral("Report*.csv")}, QDir::Files); }
    QByteArray errors() { return program.Errors(); }
};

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
        const QDeadlineTimer deadline(120000);
        while (openingsIn(log).size() < 3 && !deadline.hasExpired() && receiver.program.Running())
            QTest::qWait(100);
        const QStringList openings = openingsIn(log).mid(0, 3);
        const QList<Handed> handed = handedIn(receiver.errors()).mid(0, 3);
        const QStringList reports = receiver.reports();
        QCOMPARE(openings.size(), 3);
        QCOMPARE(handed.size(), 3);
        for (qsizetype i = 0; i < handed.size(); ++i) {
            QCOMPARE(handed[i].file, openings[i]);
            if (i > 0)
                QVERIFY2(handed[i].ms - handed[i - 1].ms >= 5000, qPrintable(QString::number(handed[i].ms - handed[i - 1].ms)));
        }
        for (const QString &opening : openings) // the full path of a report written whole
            QVERIFY2(QFileInfo(opening).absolutePath() == QDir(receiver.program.Folder()).absolutePath()
                         && reports.contains(QFileInfo(opening).fileName()),
                     qPrintable(opening));
        QVERIFY2(reports.size() >= 3 * openings.size(), qPrintable(QString::number(reports.size())));
        qInfo("%lld reports saved, %lld opened, %.1f s between the first and the last opening",
              qlonglong(reports.size()), qlonglong(openings.size()), double(handed.last().ms - handed.first().ms) / 1e3);

        const QByteArray notice("Notice: standard NMEA checksums save reports; choose Communications > "
                                "Device commands > Lines of their own\n");
        QTRY_VERIFY(receiver.errors().contains(notice));
        QCOMPARE(receiver.errors().count(notice), 1); // once a connection
        QVERIFY(!receiver.errors().contains("not opened"));
        for (const QString &name : reports) { // nor is it in a report
            QFile report(QDir(receiver.program.Folder()).filePath(name));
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
        QVERIFY(receiver.program.Running());
    }
};

QTEST_GUILESS_MAIN(ReportFloodEndToEnd)
#include "reportflood_e2e_test.moc"
