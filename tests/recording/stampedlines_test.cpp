// The stamped format: the stamp's text, and how batches become record lines: one stamp per
// received line, taken when its first byte came, the line's bytes as received behind it.

#include "recordingfixture.h"

#include "recording/stampedlines.h"

#include <QTest>

using kx4::StampedLines;

namespace {

// One read as it arrived, with its bytes and arrival time; breakBefore makes the test call
// BreakLine before appending it.
struct Batch {
    QByteArray bytes;
    QDateTime at;
    bool breakBefore = false; // a new part begins before this batch
};

} // namespace

Q_DECLARE_METATYPE(Batch)

class StampedLinesTest : public QObject {
    Q_OBJECT
private slots:
    // The stamp uses the time's own offset and zero-padded milliseconds: 7 ms gives .007, and an
    // offset of -19800 s gives -05:30. A UTC time gives +00:00 rather than Z.
    void stampIsLocalTimeWithMillisecondsAndOffset_data()
    {
        QTest::addColumn<QDateTime>("time");
        QTest::addColumn<QByteArray>("stamp");
        QTest::newRow("an hour east") << at(2026, 12, 17, 14, 7, 9, 123) << QByteArray("2026-12-17T14:07:09.123+01:00");
        QTest::newRow("milliseconds padded") << at(2026, 6, 1, 0, 0, 0, 7) << QByteArray("2026-06-01T00:00:00.007+01:00");
        QTest::newRow("west, half hours") << at(2027, 1, 31, 23, 59, 59, 999, -(5 * 3600 + 1800))
                                          << QByteArray("2027-01-31T23:59:59.999-05:30");
        QTest::newRow("quarter hours") << at(2026, 3, 5, 9, 5, 3, 40, 5 * 3600 + 45 * 60)
                                       << QByteArray("2026-03-05T09:05:03.040+05:45");
        QTest::newRow("UTC") << QDateTime(QDate(2026, 12, 17), QTime(13, 7, 9, 123), Qt::UTC)
                             << QByteArray("2026-12-17T13:07:09.123+00:00");
    }

    void stampIsLocalTimeWithMillisecondsAndOffset()
    {
        QFETCH(QDateTime, time);
        QFETCH(QByteArray, stamp);
        QCOMPARE(StampedLines::ArrivalStamp(time), stamp);
    }

    void batchesBecomeOneStampedLinePerReceivedLine_data()
    {
        QTest::addColumn<QList<Batch>>("batches");
        QTest::addColumn<QByteArray>("record");
        QTest::addColumn<bool>("lineOpen");
        const QDateTime t1 = at(2026, 12, 17, 14, 7, 9, 123);
        const QDateTime t2 = at(2026, 12, 17, 14, 7, 10, 5);
        // Each stamp is followed by one space before the line's bytes.
        const QByteArray s1 = "2026-12-17T14:07:09.123+01:00 ";
        const QByteArray s2 = "2026-12-17T14:07:10.005+01:00 ";
        QTest::newRow("two lines in one batch share its stamp")
            << QList<Batch>{{"$GPGGA,1\r\n$GPRMC,2\r\n", t1}} << s1 + "$GPGGA,1\r\n" + s1 + "$GPRMC,2\r\n" << false;
        QTest::newRow("a line over two batches keeps the stamp of its first byte")
            << QList<Batch>{{"$GPG", t1}, {"GA\r\n", t2}} << s1 + "$GPGGA\r\n" << false;
        // b arrived at t1, so bc keeps s1; only d, which starts in the t2 batch, gets s2.
        QTest::newRow("the next batch's line gets its own stamp")
            << QList<Batch>{{"a\r\nb", t1}, {"c\r\nd\r\n", t2}} << s1 + "a\r\n" + s1 + "bc\r\n" + s2 + "d\r\n" << false;
        // Only \n ends a line, so CR, NUL and bytes above 0x7F pass through as received; the
        // explicit lengths keep the leading NUL.
        QTest::newRow("bytes as received: CR, NUL, markers, high bytes")
            << QList<Batch>{{QByteArray("\0~~~\r***\r\n^^^\xff\n", 15), t1}}
            << s1 + QByteArray("\0~~~\r***\r\n", 10) + s1 + "^^^\xff\n" << false;
        QTest::newRow("a bare line feed is a line; CR alone is not")
            << QList<Batch>{{"\n\r\r\n", t1}} << s1 + "\n" + s1 + "\r\r\n" << false;
        QTest::newRow("bytes after the last line feed are written at once, unfinished")
            << QList<Batch>{{"a\nb", t1}} << s1 + "a\n" + s1 + "b" << true;
        // After BreakLine, c, the rest of the open line, starts again behind the new batch's stamp
        // s2.
        QTest::newRow("a new part stamps the rest of an open line again")
            << QList<Batch>{{"ab", t1}, {"c\n", t2, true}} << s1 + "ab" + s2 + "c\n" << false;
        QTest::newRow("a new part between lines changes nothing")
            << QList<Batch>{{"a\n", t1}, {"b\n", t2, true}} << s1 + "a\n" + s2 + "b\n" << false;
    }

    void batchesBecomeOneStampedLinePerReceivedLine()
    {
        QFETCH(QList<Batch>, batches);
        QFETCH(QByteArray, record);
        QFETCH(bool, lineOpen);
        // One StampedLines serves all batches, because it carries across Append calls whether a
        // line is still open.
        StampedLines stamped;
        QByteArray out;
        for (const Batch &batch : batches) {
            if (batch.breakBefore)
                stamped.BreakLine();
            // Append adds to out, stamping with batch.at only the lines whose first byte is in
            // this batch.
            stamped.Append(out, batch.bytes.constData(), std::size_t(batch.bytes.size()), batch.at);
        }
        QCOMPARE(out, record);
        // LineOpen tells whether the bytes appended last left a line unfinished.
        QCOMPARE(stamped.LineOpen(), lineOpen);
    }
};

QTEST_GUILESS_MAIN(StampedLinesTest)
#include "stampedlines_test.moc"
