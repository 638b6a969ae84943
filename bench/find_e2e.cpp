// The find bar over a full view: 256 MiB of 100-byte lines put straight into the window's view
// (shown, offscreen; no port), then texts given to the bar as the operator would. For each:
// how long until the match is selected and until "n of m" is known, and how the window answered
// meanwhile: a ping posted to it every 2 ms from another thread and how long each waited for
// the event loop (median, 95th percentile, worst). Target: no wait over 100 ms. Last, for
// reference, how long one unsliced search over the whole view takes: the stall it would be.
//
// KX4_BENCH_MB sets the view's size in MiB (256 by default).

#include "bench/pings.h"
#include "mainwindow/Unit1.h"
#include "platform/application.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <thread>

using kx4::FindBar;
using kx4::FindForward;
using kx4::FindSession;
using kx4::SearchNeedle;
using kx4::TApplication;
using kx4::TForm1;
using kx4::TextStore;
using kx4::TextView;

namespace {

const qint64 kViewBytes = qint64(qEnvironmentVariableIntValue("KX4_BENCH_MB") > 0 ? qEnvironmentVariableIntValue("KX4_BENCH_MB") : 256)
    * 1024 * 1024;

// 98 bytes and CR LF, a GGA sentence without '*'.
std::string line(qint64 i)
{
    char text[128];
    std::snprintf(text, sizeof text, "$GPGGA,%06lld.00,4807.%04lld,N,01131.%04lld,E,1,08,0.9,545.4,M,46.9,M,,0000,",
                  i % 1000000, i % 10000, (i * 7) % 10000);
    std::string s(text);
    s.resize(98, '0');
    return s;
}

void fill(TForm1 &form)
{
    const qint64 lines = kViewBytes / 100 - 1;
    for (qint64 i = 0; i < lines; ++i)
        form.ViewLines().Add(line(i));
    form.ViewLines().Add(std::string("$GPTXT,01,01,02,the needle in the last line").append(52, ' '));
}

struct Case {
    const char *legend;
    const char *text;
    bool matchCase;
};

int run(TForm1 &form, const Case &c)
{
    FindBar &bar = form.FindBar();
    TextView &view = form.View();
    view.SetSelection(0, 0);
    bar.Close();
    bar.MatchCase().setChecked(c.matchCase);
    bar.TextEdit().clear();
    QCoreApplication::processEvents();

    QElapsedTimer clock;
    clock.start();
    PingReceiver pings(clock);
    std::atomic<bool> done = false;
    std::thread pinger([&] {
        while (!done) {
            QCoreApplication::postEvent(&pings, new PingReceiver::Ping(clock.nsecsElapsed() / 1000));
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });
    qint64 foundMs = -1;
    const QMetaObject::Connection found = QObject::connect(&bar.Session(), &FindSession::CurrentChanged, [&] {
        if (foundMs < 0 && !bar.Session().Text().empty())
            foundMs = clock.elapsed();
    });
    form.FindAction().trigger();
    bar.TextEdit().setText(QString::fromLatin1(c.text));
    while (clock.elapsed() < 120000 && (bar.Session().Searching() || !bar.Session().Counted()))
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    const qint64 countedMs = clock.elapsed();
    QObject::disconnect(found);
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    done = true;
    pinger.join();
    QCoreApplication::processEvents();
    std::printf("%-40s found in %6lld ms, counted in %6lld ms (%s); %lld pings waited %.2f ms (median), %.2f ms "
                "(95th percentile), %.2f ms at the most\n",
                c.legend, qlonglong(foundMs), qlonglong(countedMs), qPrintable(bar.CountLabel().text()),
                qlonglong(pings.waits.size()), percentile(pings.waits, 0.5), percentile(pings.waits, 0.95),
                percentile(pings.waits, 1.0));
    return percentile(pings.waits, 1.0) > 100 ? 1 : 0;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    TApplication app(argc, argv);
    TForm1 form;
    form.show();
    QElapsedTimer filling;
    filling.start();
    fill(form);
    QCoreApplication::processEvents();
    std::printf("view of %.1f MiB in %lld lines, filled in %.1f s\n", double(form.View().Store().ByteSize()) / 1048576.0,
                qlonglong(form.View().Store().LineCount() - 1), double(filling.elapsed()) / 1000.0);
    const Case cases[] = {
        {"one match, in the last line", "THE NEEDLE", false},
        {"one match, in the last line, match case", "the needle", true},
        {"in every line (GPGGA)", "gpgga", false},
        {"in every line (GPGGA), match case", "GPGGA", true},
        {"nowhere", "no such text", false},
    };
    int stalled = 0;
    for (const Case &c : cases)
        stalled += run(form, c);
    // The stall a search in one go would be: the same store, the text nowhere, one call.
    for (const bool matchCase : {false, true}) {
        QElapsedTimer once;
        once.start();
        const TextStore &store = form.View().Store();
        const qint64 at = FindForward(store, SearchNeedle("no such text", matchCase), 0, store.ByteSize());
        std::printf("%-40s searched in %5lld ms (%s)\n", matchCase ? "nowhere, match case, in one go" : "nowhere, in one go",
                    qlonglong(once.elapsed()), at < 0 ? "no match" : "a match");
    }
    if (stalled)
        std::printf("%d cases stalled the window for over 100 ms\n", stalled);
    return stalled ? 1 : 0;
}
