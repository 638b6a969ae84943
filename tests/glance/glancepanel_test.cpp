// The panel on real widgets (offscreen): every row and the bars read through the accessibility
// tree from hand-built snapshots; ageing on its own timer; nothing taken or painted while it is
// hidden or its window minimised, and no repaint when nothing changed; Copy summary and Reset
// by their buttons and by the context menu; colours that read on a light and a dark palette.

#include "glance/glancepanel.h"
#include "glance/signalbars.h"
#include "tests/support/accessiblefind.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QPlainTextEdit>
#include <QStyle>
#include <QTest>
#include <QToolButton>

#include <cmath>

using namespace kx4::glance;
using kx4::nmea::Dimension;
using kx4::nmea::FixKind;
using kx4::nmea::System;

namespace {

// Stands in for the observer the panel polls. Version() changes only in Set, so advancing `now`
// alone passes time with no new data, and `snapshots` and `resets` let the tests count what the
// panel asked for.
class FakeSource final : public GlanceSource {
public:
    GlanceSnapshot Snapshot() const override
    {
        // Counts every take, through a mutable member because Snapshot() is const; the
        // hidden-panel test needs this to stay at 0.
        ++snapshots;
        GlanceSnapshot s = snapshot;
        // The stored snapshot's clock is replaced by `now`, so a test can age the values without
        // calling Set.
        s.nowMs = now;
        return s;
    }
    quint64 Version() const override { return version; }
    std::string SummaryJson() const override { return json; }
    void Reset() override { ++resets; }

    // A new snapshot, as the observer's would be after new data.
    void Set(const GlanceSnapshot &s)
    {
        // Only the version tells the panel that data came. Setting the same figures again still
        // bumps it, which the no-repaint test uses.
        snapshot = s;
        ++version;
    }

    GlanceSnapshot snapshot;
    // Starts well above zero, so a stamp such as now - 5000 stays positive.
    qint64 now = 100'000;
    quint64 version = 1;
    // Copy summary must put exactly this text on the clipboard, so it is compared verbatim.
    std::string json = "{\"schema\": \"kx4-nmea-summary/1\", \"bytes\": 42}\n";
    int resets = 0;
    mutable int snapshots = 0;
};

// A receiver with a 3D DGPS fix and every stamp at `now`, so nothing reads as aged yet. Altitude,
// speed, course and DOP are left unset, which the first test expects to show as "—".
GlanceSnapshot receiving(qint64 now)
{
    GlanceSnapshot s;
    s.counting = true;
    s.lastBatchMs = now;
    auto &e = s.epoch;
    e.any = true;
    e.date = "2026-12-17";
    e.time = "14:07:09";
    e.kind = FixKind::Dgps;
    e.dimension = Dimension::ThreeD;
    e.latDeg = -33.5;
    e.lonDeg = 151.25;
    e.usedSource = kx4::nmea::UsedSource::Gsa;
    e.used = 2;
    e.inView = 3;
    e.lastHostMs = now;
    // Two GPS bars, one of them used, and one GLONASS bar with an empty level. The accessible
    // reading lists them as G05, G12, R07, not in this order.
    e.bars = {{System::Gps, 12, 38, true, now}, {System::Gps, 5, 21, false, now}, {System::Glonass, 7, {}, false, now}};
    s.sentences.good = 30;
    s.sentences.bad = 2;
    s.link.framing = {9600, 10, true};
    s.link.usePercent = 40;
    return s;
}

// The window the program would have: a view with the panel docked at its right.
struct Shown {
    // The members are destroyed in reverse order: the window first, taking the panel with it as
    // its child, then the source. So the source outlives the panel that holds it.
    FakeSource source;
    QMainWindow window;
    // Built in the member initialiser, after `window` exists, because the window is its parent.
    GlancePanel *panel = new GlancePanel(source, &window);
    explicit Shown(bool visible = true)
    {
        window.setCentralWidget(new QPlainTextEdit);
        window.addDockWidget(Qt::RightDockWidgetArea, panel);
        window.resize(900, 700);
        // Set before show(), so a panel meant to stay hidden is never shown for a moment.
        panel->setVisible(visible);
        window.show();
        // Without an exposed window every later wait would only time out, so the whole run stops
        // here.
        if (!QTest::qWaitForWindowExposed(&window))
            qFatal("the window was never shown");
    }
};

// WCAG's contrast ratio of two colours.
double contrast(const QColor &a, const QColor &b)
{
    // WCAG relative luminance: each sRGB channel is linearised, then weighted. White on black
    // gives (1 + 0.05) / (0 + 0.05) = 21, and equal colours give 1.
    const auto luminance = [](const QColor &c) {
        const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
    };
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Only these roles are set. The rest keep the default palette's colours.
QPalette darkPalette()
{
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(0x2b, 0x2b, 0x2b));
    dark.setColor(QPalette::WindowText, QColor(0xee, 0xee, 0xee));
    dark.setColor(QPalette::Base, QColor(0x1e, 0x1e, 0x1e));
    dark.setColor(QPalette::Text, QColor(0xee, 0xee, 0xee));
    dark.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0x80, 0x80, 0x80));
    return dark;
}

} // namespace

class GlancePanelTest : public QObject {
    Q_OBJECT
private slots:
    // Runs before every test. The palette test changes the application palette, so it is put back
    // here.
    void init() { QApplication::setPalette(QApplication::style()->standardPalette()); }

    void everyRowAndTheBarsReadThroughTheAccessibilityTree()
    {
        Shown s;
        s.source.Set(receiving(s.source.now));
        // Only the first value waits for the panel's poll. The rest come from the same update and
        // are compared at once.
        QTRY_COMPARE_WITH_TIMEOUT(AccessibleValue(s.window, "UTC"), QStringLiteral("2026-12-17 14:07:09 UTC"), 30000);
        QCOMPARE(AccessibleValue(s.window, "Fix"), QStringLiteral("3D · DGPS"));
        QCOMPARE(AccessibleValue(s.window, "Fix for"), QStringLiteral("since connect"));
        // A negative latitude turns into an S with six decimals: -33.5 reads "33.500000° S".
        QCOMPARE(AccessibleValue(s.window, "Position"), QStringLiteral("33.500000° S 151.250000° E"));
        QCOMPARE(AccessibleValue(s.window, "Altitude"), QStringLiteral("—"));
        QCOMPARE(AccessibleValue(s.window, "Speed, course"), QStringLiteral("— · —"));
        QCOMPARE(AccessibleValue(s.window, "Satellites"), QStringLiteral("used 2 / in view 3"));
        QCOMPARE(AccessibleValue(s.window, "DOP"), QStringLiteral("P — · H — · V —"));
        QCOMPARE(AccessibleValue(s.window, "Sentences"), QStringLiteral("30 good · 2 bad · 0 malformed · 0 no checksum · 0 not NMEA"));
        QCOMPARE(AccessibleValue(s.window, "Types"), QStringLiteral("—"));
        QCOMPARE(AccessibleValue(s.window, "Link"),
                 QStringLiteral("9600 baud: 40 % used · longest quiet 0.0 s · 0 gaps > 3 s (pseudo-terminal)"));
        QCOMPARE(AccessibleBars(s.window), QStringLiteral("G05 21; G12 38 used; R07 —"));
        // What the screen reader reads is what the label shows.
        auto *utc = qobject_cast<QLabel *>(AccessibleRow(s.window, "UTC")->object());
        QVERIFY(utc);
        QCOMPARE(utc->text(), QStringLiteral("2026-12-17 14:07:09 UTC"));
    }

    void theLinkWarningIsOneAmberLineThatGoesAway()
    {
        Shown s;
        GlanceSnapshot full = receiving(s.source.now);
        full.link.neverPauses = true;
        full.link.usePercent = 99.4;
        s.source.Set(full);
        QLabel &warning = s.panel->Warning();
        // neverPauses with 99.4 % used raises the warning, and the text rounds it to "99 %".
        QTRY_VERIFY_WITH_TIMEOUT(warning.isVisible(), 30000);
        QCOMPARE(warning.accessibleName(), QStringLiteral("Link warning"));
        QCOMPARE(warning.text(), QStringLiteral("Serial line full: 9600 baud is 99 % used and the receiver never pauses. "
                                                "Raise the receiver's baud rate or turn off sentences you don't need."));
        // 4.5 is WCAG's minimum contrast for normal text.
        QVERIFY(contrast(warning.palette().color(QPalette::WindowText), warning.palette().color(QPalette::Window)) >= 4.5);
        // Back to an ordinary link: the warning must hide and its text be emptied too.
        s.source.Set(receiving(s.source.now));
        QTRY_VERIFY_WITH_TIMEOUT(!warning.isVisible(), 30000);
        QVERIFY(warning.text().isEmpty());
    }

    // No new data at all: the age timer alone greys the rows and runs the fix's time on.
    void valuesAgeOnTheirOwnTimer()
    {
        Shown s;
        GlanceSnapshot snapshot = receiving(s.source.now);
        // The fix changed 5000 ms before `now`, so "Fix for" reads 5 s.
        snapshot.epoch.fixChangedHostMs = s.source.now - 5000;
        s.source.Set(snapshot);
        QTRY_COMPARE_WITH_TIMEOUT(AccessibleValue(s.window, "Fix for"), QStringLiteral("5 s"), 30000);
        QVERIFY(!AccessibleRow(s.window, "UTC")->state().disabled);
        // 5000 + 3500 ms is 8.5 s since the fix changed, read as "8 s". With no Set, only the
        // panel's own timer can bring this about.
        s.source.now += 3500; // the version stays: nothing arrived
        QTRY_VERIFY_WITH_TIMEOUT(AccessibleRow(s.window, "UTC")->state().disabled, 30000);
        QVERIFY(AccessibleRow(s.window, "Sentences")->state().disabled);
        // The Link row is checked to stay enabled while the data rows grey out.
        QVERIFY(!AccessibleRow(s.window, "Link")->state().disabled);
        QCOMPARE(AccessibleValue(s.window, "Fix for"), QStringLiteral("8 s"));
    }

    // A second, shown panel on the same source proves the time passed: its timers ran.
    void hiddenOrMinimisedItTakesAndPaintsNothing()
    {
        // Three panels, each on its own source. The witness stays shown, so its updates prove that
        // the hidden and minimised panels had time to poll.
        Shown hidden(false);
        Shown witness;
        Shown minimised;
        minimised.window.showMinimized();
        QTRY_VERIFY_WITH_TIMEOUT(minimised.window.isMinimized(), 30000);
        const qint64 paintsHidden = hidden.panel->PaintCount();
        // A minimised window may still be painted by the platform (its activation changes): what
        // counts is that the panel asks for nothing.
        const qint64 updatesMinimised = minimised.panel->UpdateCount();
        const int takenMinimised = minimised.source.snapshots;
        for (int second = 1; second <= 3; ++second) {
            for (FakeSource *source : {&hidden.source, &witness.source, &minimised.source}) {
                GlanceSnapshot next = receiving(source->now);
                // Every round gives all three sources 100, 200, then 300 good sentences.
                next.sentences.good = 100 * second;
                source->Set(next);
            }
            // Waits on the witness alone: once it shows the round's count, the others have had the
            // same time.
            QTRY_VERIFY_WITH_TIMEOUT(AccessibleValue(witness.window, "Sentences").startsWith(QString::number(100 * second)), 30000);
        }
        // Hidden from the start, this panel must never have taken a single snapshot.
        QCOMPARE(hidden.source.snapshots, 0);
        QCOMPARE(hidden.panel->PaintCount(), paintsHidden);
        QCOMPARE(minimised.source.snapshots, takenMinimised);
        QCOMPARE(minimised.panel->UpdateCount(), updatesMinimised);
        // Shown again, it shows the latest at once.
        hidden.panel->show();
        // 300 is the last round's count, so this proves it takes the latest data once shown.
        QTRY_VERIFY_WITH_TIMEOUT(AccessibleValue(hidden.window, "Sentences").startsWith(QStringLiteral("300 good")), 30000);
    }

    void nothingChangedNothingRepainted()
    {
        Shown s;
        s.source.Set(receiving(s.source.now));
        QTRY_COMPARE_WITH_TIMEOUT(AccessibleValue(s.window, "Fix"), QStringLiteral("3D · DGPS"), 30000);
        // Waits until a few polls have passed, so any paint the first data caused is done before
        // counting.
        QTRY_VERIFY_WITH_TIMEOUT(s.source.snapshots >= 3, 30000); // settled: painted what it shows
        QApplication::processEvents();
        const qint64 paints = s.panel->PaintCount();
        const int taken = s.source.snapshots;
        for (int i = 0; i < 3; ++i)
            s.source.Set(receiving(s.source.now)); // new data, the same figures
        QTRY_VERIFY_WITH_TIMEOUT(s.source.snapshots >= taken + 3, 30000);
        QApplication::processEvents();
        QCOMPARE(s.panel->PaintCount(), paints);
        // One figure changes: that repaints.
        GlanceSnapshot next = receiving(s.source.now);
        next.sentences.good = 31;
        s.source.Set(next);
        // A single count going from 30 to 31 is enough to repaint.
        QTRY_VERIFY_WITH_TIMEOUT(s.panel->PaintCount() > paints, 30000);
    }

    // A figure that changes (a count that gains a digit, a row that wraps once more) lays out the
    // panel's rows alone: the window around it and its view keep their layout.
    void aChangingFigureNeverRelaysOutTheWindow()
    {
        Shown s;
        s.source.Set(receiving(s.source.now));
        QTRY_COMPARE_WITH_TIMEOUT(AccessibleValue(s.window, "Fix"), QStringLiteral("3D · DGPS"), 30000);
        QApplication::processEvents();
        // Counts layout requests sent to the window or to the dock panel itself. The rows inside
        // it are not watched.
        struct LayoutRequests final : QObject {
            int seen = 0;
            bool eventFilter(QObject *, QEvent *event) override
            {
                seen += event->type() == QEvent::LayoutRequest;
                return false;
            }
        } requests;
        s.window.installEventFilter(&requests);
        s.panel->installEventFilter(&requests);
        const QRect view = s.window.centralWidget()->geometry();
        GlanceSnapshot next = receiving(s.source.now);
        // Nine-digit counts widen the Sentences row and make its wrapping change.
        next.sentences.good = 123456789;
        next.notNmea = 987654321;
        s.source.Set(next);
        QTRY_VERIFY_WITH_TIMEOUT(AccessibleValue(s.window, "Sentences").startsWith(QStringLiteral("123456789 good")), 30000);
        QApplication::processEvents();
        QCOMPARE(requests.seen, 0);
        QCOMPARE(s.window.centralWidget()->geometry(), view);
    }

    void copySummaryAndResetByTheirButtons()
    {
        Shown s;
        // Cleared first, so the compare cannot pass on text left by an earlier test.
        QApplication::clipboard()->clear();
        QTest::mouseClick(&s.panel->CopyButton(), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::clipboard()->text(), QString::fromStdString(s.source.json), 30000);
        QCOMPARE(s.panel->CopyButton().accessibleName(), QStringLiteral("Copy summary"));
        QTest::mouseClick(&s.panel->ResetButton(), Qt::LeftButton);
        // Reset is compared at once, without waiting, so it must reach the source synchronously.
        QCOMPARE(s.source.resets, 1);
        bool closed = false;
        // Connected before the click, so the signal is not missed.
        QObject::connect(s.panel, &GlancePanel::Closed, [&closed] { closed = true; });
        QTest::mouseClick(&s.panel->CloseButton(), Qt::LeftButton);
        QVERIFY(closed);
        QVERIFY(!s.panel->isVisible());
    }

    void copySummaryAndResetFromTheContextMenu()
    {
        // A fresh window for each item, so the reset count and the clipboard start clean.
        for (const char *item : {"Reset", "Copy summary"}) {
            Shown s;
            QApplication::clipboard()->clear();
            // The menu runs a loop of its own: a poll inside it chooses the item once it shows.
            QTimer poll;
            poll.setInterval(20);
            bool chose = false;
            QObject::connect(&poll, &QTimer::timeout, [&] {
                auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
                // `chose` stops a second click while the menu is closing.
                if (!menu || chose)
                    return;
                for (QAction *action : menu->actions())
                    if (action->text() == QLatin1String(item)) {
                        chose = true;
                        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
                    }
            });
            poll.start();
            QWidget *area = s.panel->widget();
            // The event goes straight to the panel's inner widget, at (10, 10) in its own
            // coordinates.
            QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(10, 10), area->mapToGlobal(QPoint(10, 10)));
            QApplication::sendEvent(area, &event);
            // By the time sendEvent returns, the menu's loop has ended with the item chosen.
            QVERIFY(chose);
            if (QLatin1String(item) == QLatin1String("Reset"))
                QCOMPARE(s.source.resets, 1);
            else
                QTRY_COMPARE_WITH_TIMEOUT(QApplication::clipboard()->text(), QString::fromStdString(s.source.json), 30000);
        }
    }

    void theColoursReadOnALightAndADarkPalette()
    {
        for (const QPalette &palette : std::vector<QPalette>{QApplication::style()->standardPalette(), darkPalette()}) {
            QApplication::setPalette(palette);
            Shown s;
            GlanceSnapshot full = receiving(s.source.now);
            // This time the warning is raised through the transmit-buffer flags, not the line use.
            full.link.txbufWarning = true;
            full.link.txbufCount = 3;
            s.source.Set(full);
            QTRY_VERIFY_WITH_TIMEOUT(s.panel->Warning().isVisible(), 30000);
            const QPalette &shown = s.panel->Warning().palette();
            QVERIFY2(contrast(shown.color(QPalette::WindowText), shown.color(QPalette::Window)) >= 4.5,
                     qPrintable(shown.color(QPalette::WindowText).name()));
            const QColor background = s.panel->Bars().palette().color(QPalette::Window);
            for (std::size_t system = 0; system < kx4::nmea::kSystemCount; ++system) {
                const QColor colour = s.panel->Bars().SystemColour(System(system));
                // 3.0 is WCAG's minimum contrast for graphics, applied to the bar colour of every
                // system.
                QVERIFY2(contrast(colour, background) >= 3.0, qPrintable(colour.name() + " on " + background.name()));
            }
        }
    }

    // At any scale every row's value fits the panel's width without being cut.
    void theRowsFitAtTheScreensScale()
    {
        Shown s;
        GlanceSnapshot wide = receiving(s.source.now);
        // Large figures make the Link row long enough to carry its "unobserved" part.
        wide.link.gaps = 12;
        wide.link.noDataForS = 120;
        wide.unobservedBytes = 123456789;
        s.source.Set(wide);
        QTRY_VERIFY_WITH_TIMEOUT(AccessibleValue(s.window, "Link").contains(QStringLiteral("unobserved")), 30000);
        QApplication::processEvents();
        for (std::size_t r = 0; r < kRowCount; ++r) {
            QLabel &value = s.panel->Value(Row(r));
            // A height below heightForWidth at the label's own width would cut the wrapped lines
            // off at the bottom.
            QVERIFY2(value.height() >= value.heightForWidth(value.width()), qPrintable(RowName(Row(r))));
            // The right edge must stay inside the panel's inner widget, so the value is not cut at
            // the side.
            QVERIFY2(value.geometry().right() <= s.panel->widget()->width(), qPrintable(RowName(Row(r))));
        }
        QVERIFY(s.panel->Bars().height() >= s.panel->Bars().sizeHint().height());
    }
};

// QApplication, not QCoreApplication, because the tests need real widgets, a clipboard and a
// style.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    GlancePanelTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "glancepanel_test.moc"
