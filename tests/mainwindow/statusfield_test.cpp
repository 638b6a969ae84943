// The status field's text from its pieces: nothing when nothing is under way, the recording's
// file by its name, and the whole path in the tool tip.

#include "mainwindow/statusfield.h"

#include <QTest>

class StatusFieldTest : public QObject {
    Q_OBJECT
private slots:
    void textSaysWhetherItRecordsAndWhere_data()
    {
        QTest::addColumn<QString>("recordingFile");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("toolTip");
        QTest::newRow("not recording") << QString() << QString() << QString();
        QTest::newRow("recording") << "/home/op/drives/drive.log" << "\u25cf recording to drive.log"
                                   << "Recording to /home/op/drives/drive.log";
        QTest::newRow("a name without a suffix") << "/var/log/gps" << "\u25cf recording to gps"
                                                 << "Recording to /var/log/gps";
    }

    void textSaysWhetherItRecordsAndWhere()
    {
        QFETCH(QString, recordingFile);
        QFETCH(QString, text);
        QFETCH(QString, toolTip);
        const StatusField field{recordingFile};
        QCOMPARE(field.Text(), text);
        QCOMPARE(field.ToolTip(), toolTip);
    }
};

QTEST_GUILESS_MAIN(StatusFieldTest)
#include "statusfield_test.moc"
