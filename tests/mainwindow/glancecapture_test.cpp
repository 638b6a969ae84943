// A developers' capture played by the simulated device while the window records it raw, in the
// lines mode, with the panel shown: the observer saw exactly the record's bytes, and Copy
// summary, taken by the panel's button, equals the summary of the record itself.

#include "formfixture.h"

#include "glance/glancepanel.h"
#include "nmea/sentenceroom.h"
#include "nmea/summaryjson.h"

#include <QClipboard>
#include <QFileInfo>
#include <QProcess>
#include <QTest>
#include <QToolButton>

namespace {

QString summaryOfFile(const QByteArray &bytes, qint64 baud)
{
    kx4::nmea::SentenceRoom room;
    room.Feed(std::string_view(bytes.constData(), std::size_t(bytes.size())), 0);
    return QString::fromStdString(kx4::nmea::SummaryJson(room.Figures("(port)", baud)));
}

} // namespace

class GlanceCaptureTest : public QObject {
    Q_OBJECT
private slots:
    void copySummaryEqualsTheSummaryOfTheRawRecord_data()
    {
        QTest::addColumn<QString>("capture");
        QTest::newRow("multi-constellation") << QStringLiteral("ublox-8.log");
        QTest::newRow("dual frequency") << QStringLiteral("quectel-l76k-dual.log");
    }

    void copySummaryEqualsTheSummaryOfTheRawRecord()
    {
        QFETCH(QString, capture);
        const QString file = QStringLiteral(KX4_NMEA_DIR "/") + capture;
        if (!QFileInfo::exists(file))
            QSKIP(qPrintable(QStringLiteral("no capture at %1").arg(file)));
        QProcess device;
        device.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        device.start(QStringLiteral(KX4_GPS_SIM_BIN), {"--play", file, "--fast", "--once", "--settle-ms", "500"});
        QVERIFY(device.waitForStarted(10000) && device.waitForReadyRead(10000));
        const QString path = QString::fromLocal8Bit(device.readLine()).trimmed();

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
        QTRY_COMPARE_WITH_TIMEOUT(device.state(), QProcess::NotRunning, 120000);
        QCOMPARE(device.exitCode(), 0);

        // Everything sent has been read once the record and the observer agree on its size and
        // the record holds the whole capture (the device sends nothing else).
        const qint64 size = QFileInfo(file).size();
        QTRY_COMPARE_WITH_TIMEOUT(QFileInfo(record).size(), size, 60000);
        QTRY_COMPARE_WITH_TIMEOUT(f.form->Observer().Snapshot().observedBytes, size, 60000);
        QCOMPARE(contentOf(record), contentOf(file));

        QApplication::clipboard()->clear();
        QTest::mouseClick(&f.form->Glance().CopyButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!QApplication::clipboard()->text().isEmpty(), 30000);
        QCOMPARE(QApplication::clipboard()->text(), summaryOfFile(contentOf(record), 9600));
    }
};

KX4_FORM_TEST_MAIN(GlanceCaptureTest)
#include "glancecapture_test.moc"
