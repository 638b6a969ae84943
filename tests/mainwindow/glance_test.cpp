// The panel in the window over real pseudo-terminals: View -> NMEA at a Glance and its key
// toggle it (it starts hidden); the observer sees exactly the bytes the device sent, whatever
// the command mode does with them in the view; Copy summary equals the summary of the same
// bytes; Connect counts afresh, an automatic reconnect does not; the pseudo-terminal is named;
// and a line kept full is warned of where the same bytes at half the line's use are not.

#include "formfixture.h"
#include "linkeddevice.h"

#include "glance/glancepanel.h"
#include "nmea/sentenceroom.h"
#include "nmea/summaryjson.h"
#include "tests/support/pty.h"

#include <QAccessible>
#include <QClipboard>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QToolButton>
#include <QTest>

using kx4::CommandMode;
using kx4::TForm1;
using kx4::glance::GlancePanel;
using kx4::glance::Row;

namespace {

// Standard sentences, as the lines mode takes them (in the default mode their stars command saves).
const QByteArray kSentences = "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47\r\n"
                              "$GPGSA,A,3,04,05,,09,12,,,24,,,,,2.5,1.3,2.1*39\r\n"
                              "$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6A\r\n";

struct Connected {
    Pty pty;
    FormFixture f;
    explicit Connected(bool panel = true)
    {
        f.usePort(pty.SlavePath());
        f.form->ShowGlance(panel);
        f.form->show();
        if (!QTest::qWaitForWindowExposed(f.form.get()))
            qFatal("the window was never shown");
        f.form->ConnectAction().trigger();
    }
    GlancePanel &panel() { return f.form->Glance(); }
    qint64 observed() { return f.form->Observer().Snapshot().observedBytes; }
};

QString summaryOf(const QByteArray &bytes)
{
    kx4::nmea::SentenceRoom room;
    room.Feed(std::string_view(bytes.constData(), std::size_t(bytes.size())), 0);
    return QString::fromStdString(kx4::nmea::SummaryJson(room.Figures("(port)", 9600)));
}

QAction *viewMenu(TForm1 &form)
{
    for (QAction *a : form.menuBar()->actions())
        if (a->text() == QStringLiteral("&View"))
            return a;
    return nullptr;
}

} // namespace

class GlanceTest : public QObject {
    Q_OBJECT
private slots:
    void theMenuItemAndItsKeyToggleThePanelWhichStartsHidden()
    {
        FormFixture f;
        f.form->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.form.get()));
        GlancePanel &panel = f.form->Glance();
        QCOMPARE(panel.objectName(), QStringLiteral("nmeaGlance"));
        QCOMPARE(panel.windowTitle(), QStringLiteral("NMEA at a glance"));
        QVERIFY(!panel.isVisible());
        QAction &item = f.form->GlanceAction();
        QVERIFY(!item.isChecked());

        // The operator opens View with the mouse and chooses the item.
        QMenuBar *bar = f.form->menuBar();
        QAction *view = viewMenu(*f.form);
        QVERIFY(view && view->menu());
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(view).center());
        QMenu &menu = *view->menu();
        QTRY_VERIFY(menu.isVisible());
        QVERIFY(menu.actions().contains(&item));
        QCOMPARE(item.text(), QStringLiteral("NMEA at a &Glance"));
        QTest::mouseClick(&menu, Qt::LeftButton, {}, menu.actionGeometry(&item).center());
        QTRY_VERIFY(panel.isVisible());
        QVERIFY(item.isChecked());
        QCOMPARE(f.form->dockWidgetArea(&panel), Qt::RightDockWidgetArea);

        // Its key, as the menu shows it.
        QCOMPARE(item.shortcut(), QKeySequence(Qt::Key_F9));
        QTest::keyClick(f.form.get(), Qt::Key_F9);
        QTRY_VERIFY(!panel.isVisible());
        QVERIFY(!item.isChecked());
        QTest::keyClick(f.form.get(), Qt::Key_F9);
        QTRY_VERIFY(panel.isVisible());

        // Its own close button unchecks the item.
        QTest::mouseClick(&panel.CloseButton(), Qt::LeftButton);
        QTRY_VERIFY(!panel.isVisible());
        QVERIFY(!item.isChecked());
    }

    void theObserverSeesEveryByteTheDeviceSentWhateverTheView()
    {
        Connected c;
        c.f.form->SetCommandMode(CommandMode::Lines);
        QByteArray sent;
        for (int i = 0; i < 20; ++i)
            sent += kSentences;
        sent += "~~~\r\n"; // the device clears the view: the observer keeps its count
        sent += kSentences;
        sent += "$GPGGA,1235"; // a line still arriving
        QVERIFY(c.pty.Write(sent));
        QTRY_COMPARE_WITH_TIMEOUT(c.observed(), qint64(sent.size()), 30000);
        QTRY_COMPARE_WITH_TIMEOUT(c.f.viewBytes(), kSentences, 30000);
        QVERIFY(c.f.opener.requests.empty());

        QApplication::clipboard()->clear();
        QTest::mouseClick(&c.panel().CopyButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!QApplication::clipboard()->text().isEmpty(), 30000);
        QCOMPARE(QApplication::clipboard()->text(), summaryOf(sent));
        c.panel().Refresh();
        // The clear's line is not NMEA; the line still arriving counts as it stands.
        QCOMPARE(c.panel().Value(Row::Sentences).text(),
                 QStringLiteral("63 good · 0 bad · 0 malformed · 1 no checksum · 1 not NMEA"));
        QTRY_VERIFY_WITH_TIMEOUT(c.panel().Value(Row::Link).text().endsWith(QStringLiteral("(pseudo-terminal)")), 30000);
    }

    void connectAndResetCountAfreshAndAReconnectDoesNot()
    {
        LinkedDevice device;
        FormFixture f;
        f.usePort(device.Path());
        f.form->ConnectAction().trigger();
        QVERIFY(device.Device().Write(kSentences));
        QTRY_COMPARE_WITH_TIMEOUT(f.form->Observer().Snapshot().observedBytes, qint64(kSentences.size()), 30000);
        device.GoAway();
        QTRY_VERIFY_WITH_TIMEOUT(f.form->Connection().Reconnecting(), 30000);
        device.ComeBack();
        QTRY_VERIFY_WITH_TIMEOUT(f.form->Port().Connected(), 30000);
        QVERIFY(device.Device().Write(kSentences));
        QTRY_COMPARE_WITH_TIMEOUT(f.form->Observer().Snapshot().observedBytes, 2 * qint64(kSentences.size()), 30000);

        f.form->ConnectAction().trigger(); // Disconnect
        f.form->ConnectAction().trigger(); // Connect
        QVERIFY(f.form->Port().Connected());
        QCOMPARE(f.form->Observer().Snapshot().observedBytes, 0);
        QVERIFY(device.Device().Write(kSentences));
        QTRY_COMPARE_WITH_TIMEOUT(f.form->Observer().Snapshot().observedBytes, qint64(kSentences.size()), 30000);

        f.form->ShowGlance(true);
        f.form->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.form.get()));
        QTest::mouseClick(&f.form->Glance().ResetButton(), Qt::LeftButton);
        QCOMPARE(f.form->Observer().Snapshot().observedBytes, 0);
    }

    // 960 bytes a second on 9600 baud: at the line's full rate the batches never pause, so the
    // warning comes; the same bytes sent in half a second leave a pause each second, and none
    // comes.
    void aLineKeptFullIsWarnedOfAndOneAtHalfRateIsNot()
    {
        {
            Connected c;
            QTimer pace;
            pace.setInterval(35);
            QObject::connect(&pace, &QTimer::timeout, [&c] { c.pty.Write(QByteArray(34, 'x').append("\n")); });
            pace.start();
            QTRY_VERIFY_WITH_TIMEOUT(c.panel().Warning().isVisible(), 60000);
            QVERIFY(c.panel().Warning().text().contains(QStringLiteral("never pauses")));
        }
        {
            Connected c;
            const QByteArray second(480, 'y');
            qint64 sent = 0;
            for (int s = 0; s < 4; ++s) {
                QVERIFY(c.pty.Write(second));
                sent += second.size();
                QTRY_COMPARE_WITH_TIMEOUT(c.observed(), sent, 30000);
                const qint64 at = QDateTime::currentMSecsSinceEpoch();
                QTRY_VERIFY_WITH_TIMEOUT(QDateTime::currentMSecsSinceEpoch() - at >= 500, 30000); // the pause
            }
            c.panel().Refresh();
            QVERIFY2(!c.f.form->Observer().Snapshot().link.neverPauses, "a line with pauses is not full");
            QVERIFY(c.panel().Warning().text().isEmpty());
        }
    }
};

KX4_FORM_TEST_MAIN(GlanceTest)
#include "glance_test.moc"
