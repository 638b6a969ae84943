// The window as it starts: its parts, texts, layout and the text view's manners.

#include "formfixture.h"

#include "platform/application.h"

#include <QMenuBar>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

using kx4::CommandMode;
using kx4::TApplication;
using kx4::TBaudRate;
using kx4::TComPortSettings;
using kx4::TDTRFlowControl;
using kx4::TDataBits;
using kx4::TParityBits;
using kx4::TRTSFlowControl;
using kx4::TStopBits;
using kx4::TextView;
using kx4::kCommandModes;

// Q_OBJECT in a class defined in this source file needs the window_test.moc include at the end of
// the file, or the private slots are never registered as test functions.
class WindowTest : public QObject {
    Q_OBJECT
private slots:
    // Builds a fresh form through FormFixture and checks its state before any port is opened or
    // any user action is taken.
    void startsClosedWithEmptyViewAndStatus()
    {
        FormFixture f;
        // The window caption and the application's own title are checked separately and are
        // expected to differ.
        QCOMPARE(f.form->windowTitle(), QStringLiteral("Vantrel GPS Receiver 2"));
        QCOMPARE(TApplication::Instance()->Title(), QStringLiteral("KX4 Receiver 2"));
        QVERIFY(f.viewLines().isEmpty());
        QCOMPARE(f.status(), literal::kStatusNotConnected);
        QCOMPARE(f.caption(), literal::kCaptionConnect);
        QVERIFY(!f.form->Port().Connected());
        // The status timer must already run at 1000 ms on start, so the status line is refreshed
        // even while no port is open.
        QCOMPARE(f.form->StatusTimer().interval(), 1000);
        QVERIFY(f.form->StatusTimer().isActive());

        // The first serial port of the system, 9600 8N1, no flow control, DTR and RTS held off.
        const TComPortSettings start = f.form->Port().Settings();
        QCOMPARE(start.Port, QStringLiteral("ttyS0"));
        QCOMPARE(start.BaudRate, TBaudRate::br9600);
        QCOMPARE(start.CustomBaudRate, 9600);
        QCOMPARE(start.DataBits, TDataBits::dbEight);
        QCOMPARE(start.StopBits, TStopBits::sbOneStopBit);
        QCOMPARE(start.Parity.Bits, TParityBits::prNone);
        QCOMPARE(start.FlowControl.OutCTSFlow, false);
        QCOMPARE(start.FlowControl.OutDSRFlow, false);
        QCOMPARE(start.FlowControl.ControlDTR, TDTRFlowControl::dtrDisable);
        QCOMPARE(start.FlowControl.ControlRTS, TRTSFlowControl::rtsDisable);
        QCOMPARE(start.FlowControl.XonXoffOut, false);
        QCOMPARE(start.FlowControl.XonXoffIn, false);

        // The spy waits up to 30000 ms for one timeout; after that tick the status must still read
        // not connected, so a refresh with no port leaves the text unchanged.
        QSignalSpy ticks(&f.form->StatusTimer(), &QTimer::timeout);
        QVERIFY(ticks.wait(30000));
        QCOMPARE(f.status(), literal::kStatusNotConnected);
    }

    // Reads each menu's captions in order; an ampersand marks the access key, and an empty entry
    // stands for a separator.
    void menuTreeHasCaptionsWithAccessKeys()
    {
        FormFixture f;
        const QList<QAction *> bar = f.form->menuBar()->actions();
        QStringList top;
        for (const QAction *a : bar)
            top << a->text();
        QCOMPARE(top, (QStringList{"&File", "&Edit", "&View", "&Communications", "&Help"}));
        const auto captions = [&bar](int menu) {
            QStringList items;
            for (const QAction *a : bar[menu]->menu()->actions())
                items << a->text();
            return items;
        };
        QCOMPARE(captions(0), (QStringList{"&Save View As...", "&Record to File...", "", "&Exit"}));
        QCOMPARE(captions(1), (QStringList{"&Undo Clear View", "", "Cu&t", "&Copy", "&Paste", "Select &All", "",
                                           "&Find...", "Find &Next", "Find Pre&vious", "", "C&lear View"}));
        QCOMPARE(captions(2),
                 (QStringList{"&Zoom In", "Z&oom Out", "&Normal Size", "", "NMEA at a &Glance", "Show Bytes as &Hex", "&Show Arrival Times"}));
        QCOMPARE(captions(3), (QStringList{"&Connect", "&Setup...", "&Reconnect automatically", "",
                                           "&Device commands"}));
        // Entry 2 of the Communications menu is the reconnect option, which starts checked.
        const QAction *reconnect = bar[3]->menu()->actions().value(2);
        QVERIFY(reconnect->isCheckable());
        QVERIFY(reconnect->isChecked());
        QVERIFY(bar[4]->menu() == nullptr); // Help is a command of its own
    }

    // The submenu is the last entry of the Communications menu; its three items are exclusive, and
    // the test drives them both from the menu and from code.
    void deviceCommandsAreThreeRadioItemsThatSetTheMode()
    {
        FormFixture f;
        const QMenu *sub = f.form->menuBar()->actions()[3]->menu()->actions().last()->menu();
        QVERIFY(sub);
        const QList<QAction *> items = sub->actions();
        QCOMPARE(items.size(), 3);
        const auto checked = [&items] {
            QList<bool> states;
            for (const QAction *a : items)
                states << (a->isCheckable() && a->isChecked());
            return states;
        };
        // Only the first item is checked at start, matching the starting mode Runs.
        QCOMPARE(checked(), (QList<bool>{true, false, false}));
        QCOMPARE(f.form->GetCommandMode(), CommandMode::Runs);

        for (int i : {1, 2, 0}) { // lines, off, back to runs
            items[i]->trigger();
            QCOMPARE(f.form->GetCommandMode(), kCommandModes[i]);
            // After triggering item i, exactly item i is checked, so the items behave as one radio
            // group and follow kCommandModes by index.
            QCOMPARE(checked(), (QList<bool>{i == 0, i == 1, i == 2}));
        }
        f.form->SetCommandMode(CommandMode::Off); // as the command line does
        QCOMPARE(checked(), (QList<bool>{false, false, true}));
    }

    // The window is shown and exposed first, because sizes are only final after layout.
    void onlyTheViewGrowsWithTheWindow()
    {
        FormFixture f;
        f.form->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.form.get()));
        const QWidget *client = f.form->centralWidget();
        // Starting client area 493x331; growing the window by 200x150 must give 693x481, with the
        // whole gain going to the view.
        QCOMPARE(client->size(), QSize(493, 331));
        const QSize view = f.form->View().size();
        const int label = f.form->StatusLine().height();
        f.form->resize(f.form->width() + 200, f.form->height() + 150);
        // QTRY_COMPARE retries until the resize has gone through layout, since resize does not lay
        // out the children at once.
        QTRY_COMPARE(client->size(), QSize(693, 481));
        QCOMPARE(f.form->View().size(), view + QSize(200, 150));
        // The status line keeps its height, so it takes no share of the extra space.
        QCOMPARE(f.form->StatusLine().height(), label);
    }

    // Typing goes into the view's store, but neither Return nor keypad Enter adds anything to it.
    void viewTakesTypingButNoEnterAndDoesNotWrap()
    {
        FormFixture f;
        f.form->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.form.get()));
        TextView &view = f.form->View();
        view.setFocus();
        QTest::keyClicks(view.viewport(), QStringLiteral("ab"));
        QTest::keyClick(view.viewport(), Qt::Key_Return);
        QTest::keyClick(view.viewport(), Qt::Key_Enter);
        QTest::keyClicks(view.viewport(), QStringLiteral("c"));
        // Only the typed letters reach the store, so "ab", Return, Enter, "c" leaves exactly
        // "abc".
        QCOMPARE(view.Store().Bytes(0, view.Store().ByteSize()), std::string("abc"));
        // A line far wider than the view stays one line, reached by the horizontal scroll bar.
        f.form->ViewLines().Add(std::string(204, 'w'));
        QCOMPARE(view.Store().LineCount(), 3);
        // The bar appears only once the long line is laid out unwrapped; QTRY_VERIFY waits for
        // that layout.
        QTRY_VERIFY(view.horizontalScrollBar()->isVisible());
        QCOMPARE(view.horizontalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
        QVERIFY(view.font().fixedPitch());
        QCOMPARE(view.objectName(), QStringLiteral("RichEdit1"));
        QCOMPARE(view.viewport()->cursor().shape(), Qt::IBeamCursor);
    }
};

KX4_FORM_TEST_MAIN(WindowTest)
#include "window_test.moc"
