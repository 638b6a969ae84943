// When the port rests after a batch: trickles rest at every serial rate the settings offer,
// floods never do, whatever the size of the batch in hand.

#include "serial/readpacing.h"

#include <QtTest>

using kx4::RestAfterBatch;

class ReadPacingTest : public QObject {
    Q_OBJECT
private slots:
    void restAfterBatch_data();
    void restAfterBatch();
};

void ReadPacingTest::restAfterBatch_data()
{
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<qint64>("sinceLastUs");
    QTest::addColumn<bool>("rests");
    // The counts are what a line delivers in 30 ms at ten bits a byte: 9600 / 10 × 0.03 ≈ 29,
    // 115200 gives 345, 256000 gives 768.
    QTest::newRow("9,600 baud after a rest") << qint64(29) << qint64(30000) << true;
    QTest::newRow("115,200 baud after a rest") << qint64(345) << qint64(30000) << true;
    QTest::newRow("256,000 baud after a rest") << qint64(768) << qint64(30000) << true;
    QTest::newRow("a receiver's burst after a quiet second") << qint64(600) << qint64(1000000) << true;
    QTest::newRow("one byte a millisecond after the last batch") << qint64(1) << qint64(1000) << true;
    // The boundary: after 30 ms, 2047 bytes still rest and 2048 do not.
    QTest::newRow("just under 2 KiB a rest") << qint64(2047) << qint64(30000) << true;
    QTest::newRow("2 KiB a rest: read without rests") << qint64(2048) << qint64(30000) << false;
    QTest::newRow("a flood's full batch after a rest") << qint64(4095) << qint64(30000) << false;
    // 20 µs after the previous batch there is no rest, although 50 bytes is small.
    QTest::newRow("a flood's short batch right after a full one") << qint64(50) << qint64(20) << false;
    // A zero gap counts as a flood too.
    QTest::newRow("a batch in the same microsecond") << qint64(100) << qint64(0) << false;
    // Past the 2 KiB mark even a five-second stall does not bring the rest back.
    QTest::newRow("Qt's whole buffer after a stall") << qint64(1024 * 1024) << qint64(5000000) << false;
}

void ReadPacingTest::restAfterBatch()
{
    QFETCH(qint64, bytes);
    QFETCH(qint64, sinceLastUs);
    QFETCH(bool, rests);
    QCOMPARE(RestAfterBatch(bytes, sinceLastUs), rests);
}

// RestAfterBatch is a plain function, so no QApplication is built.
QTEST_APPLESS_MAIN(ReadPacingTest)
#include "readpacing_test.moc"
