// A developers' capture played by the simulated device while the window records it raw, in the
// lines mode, with the panel shown: the observer saw exactly the record's bytes, Copy summary,
// taken by the panel's button, equals the summary of the record itself and what the program's
// --summary --json prints of the record (but the file's name), and the rows show the capture's
// own figures.

#include "formfixture.h"

#include "glance/glancepanel.h"
#include "nmea/sentenceroom.h"
#include "nmea/summaryjson.h"
#include "tests/support/accessiblefind.h"
#include "tests/support/receiverprocess.h"
#include "tests/support/simprocess.h"

#include <QClipboard>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <QToolButton>

#include <algorithm>
#include <cmath>

using kx4::CommandMode;
using kx4::RecordFormat;

namespace {

QString summaryOfFile(const QByteArray &bytes, qint64 baud)
{
    kx4::nmea::SentenceRoom room;
    room.Feed(std::string_view(bytes.constData(), std::size_t(bytes.size())), 0);
    return QString::fromStdString(kx4::nmea::SummaryJson(room.Figures("(port)", baud)));
}

QJsonObject jsonObjectOf(const QByteArray &text)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        qFatal("not a JSON object: %s", qPrintable(error.errorString()));
    return document.object();
}

// The first place where `a` and `b` differ, empty when they agree: numbers within a relative
// 1e-9 (a figure may be printed as its shortest decimal by one and summed otherwise by the other).
QString differenceOf(const QJsonValue &a, const QJsonValue &b, const QString &at)
{
    if (a.isDouble() && b.isDouble()) {
        const double x = a.toDouble(), y = b.toDouble();
        const bool near = x == y || std::abs(x - y) <= 1e-9 * std::max(std::abs(x), std::abs(y));
        return near ? QString() : QStringLiteral("%1: %2 against %3").arg(at).arg(x, 0, 'g', 17).arg(y, 0, 'g', 17);
    }
    if (a.type() != b.type())
        return QStringLiteral("%1: of another type").arg(at);
    if (a.isObject()) {
        const QJsonObject x = a.toObject(), y = b.toObject();
        if (x.keys() != y.keys())
            return QStringLiteral("%1: keys %2 against %3").arg(at, x.keys().join(','), y.keys().join(','));
        for (const QString &key : x.keys())
            if (const QString d = differenceOf(x[key], y[key], at + '.' + key); !d.isEmpty())
                return d;
        return {};
    }
    if (a.isArray()) {
        const QJsonArray x = a.toArray(), y = b.toArray();
        if (x.size() != y.size())
            return QStringLiteral("%1: %2 items against %3").arg(at).arg(x.size()).arg(y.size());
        for (qsizetype i = 0; i < x.size(); ++i)
            if (const QString d = differenceOf(x[i], y[i], QStringLiteral("%1[%2]").arg(at).arg(i)); !d.isEmpty())
                return d;
        return {};
    }
    return a == b ? QString() : QStringLiteral("%1: %2 against %3").arg(at, a.toVariant().toString(), b.toVariant().toString());
}

// What the real program prints for `--summary record --json --baud 9600`.
QJsonObject programSummaryOf(const QString &record)
{
    const kx4::test::Ended ended = kx4::test::RunToEnd(kx4::test::ReceiverBinary(),
                                                       {"--summary", record, "--json", "--baud", "9600"},
                                                       QProcessEnvironment::systemEnvironment(), {}, 120000);
    if (ended.status != QProcess::NormalExit || ended.code != 0)
        qFatal("kx4-receiver --summary did not end well: %s", ended.err.constData());
    return jsonObjectOf(ended.out);
}

// "G04 31; G06 —" as "G04 dB; G06 —".
QJsonObject withoutFile(QJsonObject summary)
{
    summary.remove(QStringLiteral("file"));
    return summary;
}

} // namespace

class GlanceCaptureTest : public QObject {
    Q_OBJECT
private slots:
    void copySummaryEqualsTheSummaryOfTheRawRecord_data()
    {
        QTest::addColumn<QString>("capture");
        QTest::addColumn<QString>("satellites");
        QTest::addColumn<QString>("sentences");
        QTest::addColumn<QString>("bars");
        QTest::newRow("multi-constellation") << QStringLiteral("ublox-8.log")
                                          << QStringLiteral("used 13 / in view 25\nGPS 8/13\nGLONASS 5/9\nSBAS 0/3")
                                          << QStringLiteral("1008 good · 0 bad · 0 malformed · 1 no checksum · 10 not NMEA")
                                          << QStringLiteral("G02 —; G03 27 used; G04 31; G06 —; G07 36 used; G08 23; G09 40 used; G16 32 used; "
                                                         "G22 31 used; G23 32 used; G26 24 used; G27 30 used; G30 25; R05 19 used; "
                                                         "R06 —; R07 22 used; R09 21 used; R15 19 used; R16 21 used; R17 —; R23 —; "
                                                         "R24 —; S133 —; S135 —; S138 —");
        QTest::newRow("dual frequency") << QStringLiteral("quectel-l76k-dual.log")
                                     << QStringLiteral("used 17 / in view 24\nGPS 10/11\nGLONASS 3/9\nBeiDou 4/4")
                                     << QStringLiteral("2080 good · 0 bad · 75 malformed · 0 no checksum · 553 not NMEA")
                                     << QStringLiteral("G01 30 used; G06 31 used; G12 —; G14 21 used; G15 20 used; G17 25 used; G19 29 used; "
                                                    "G20 22 used; G22 27 used; G24 26 used; G30 22 used; R01 —; R02 36; R03 —; "
                                                    "R10 —; R11 32 used; R12 27; R20 19 used; R21 27 used; R22 33; C13 26 used; "
                                                    "C27 32 used; C28 27 used; C38 31 used");
    }

    void copySummaryEqualsTheSummaryOfTheRawRecord()
    {
        QFETCH(QString, capture);
        const QString file = QStringLiteral(KX4_NMEA_DIR "/") + capture;
        if (!QFileInfo::exists(file))
            QSKIP(qPrintable(QStringLiteral("no capture at %1").arg(file)));
        using kx4::test::SimOptions;
        kx4::test::SimProcess device({"--play", file, "--fast", "--once", "--settle-ms", "500"},
                                     {.errors = SimOptions::Errors::Forwarded, .linked = true});
        QVERIFY(!device.DevicePath().isEmpty());
        const QString path = device.Link(); // the window retries it after the device's end

        FormFixture f;
        f.usePort(path);
        f.form->SetCommandMode(CommandMode::Lines);
        f.form->ShowGlance(true);
        f.form->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.form.get()));
        const QString record = f.dir.filePath(QStringLiteral("record.log"));
        f.form->StartRecording(record, RecordFormat::Raw);
        f.form->ConnectAction().trigger();
        QVERIFY(f.form->Port().Connected());
        // The window reads in this event loop: the device's end is waited for in it.
        QTRY_VERIFY_WITH_TIMEOUT(!device.Running(), 120000);
        QCOMPARE(device.WaitForExit(), 0);

        // Everything sent has been read once the record and the observer agree on its size and
        // the record holds the whole capture (the device sends nothing else).
        const qint64 size = QFileInfo(file).size();
        QTRY_COMPARE_WITH_TIMEOUT(QFileInfo(record).size(), size, 60000);
        QTRY_COMPARE_WITH_TIMEOUT(f.form->Observer().Snapshot().observedBytes, size, 60000);
        QCOMPARE(contentOf(record), contentOf(file));

        QApplication::clipboard()->clear();
        QTest::mouseClick(&f.form->Glance().CopyButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!QApplication::clipboard()->text().isEmpty(), 30000);
        const QString copied = QApplication::clipboard()->text();
        QCOMPARE(copied, summaryOfFile(contentOf(record), 9600));
        const QJsonObject program = programSummaryOf(record);
        QVERIFY(program.contains(QStringLiteral("file")));
        const QString difference =
            differenceOf(withoutFile(jsonObjectOf(copied.toUtf8())), withoutFile(program), QStringLiteral("summary"));
        QVERIFY2(difference.isEmpty(), qPrintable(difference));

        // The rows and the bars as a screen reader reads them: the capture's own figures.
        QFETCH(QString, satellites);
        QFETCH(QString, sentences);
        QFETCH(QString, bars);
        // The last epoch is still open when the play ends: the panel shows the one before until
        // the last has been quiet a while, and then the last, whatever the batches' cuts.
        QTRY_COMPARE_WITH_TIMEOUT((f.form->Glance().Refresh(), AccessibleBars(*f.form)), bars, 30000);
        QCOMPARE(AccessibleValue(*f.form, QStringLiteral("Satellites")), satellites);
        QCOMPARE(AccessibleValue(*f.form, QStringLiteral("Sentences")), sentences);
    }
};

KX4_FORM_TEST_MAIN(GlanceCaptureTest)
#include "glancecapture_test.moc"
