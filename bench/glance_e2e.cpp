// What the panel "NMEA at a glance" costs, in the window in this process over a pseudo-terminal,
// each figure measured in one run as a ratio between the panel shown and hidden, in turns:
//
// 1. The flood: 50 MB of NMEA-like lines (KX4_BENCH_MB) as fast as the window reads them, the
//    view cleared every 5 MB; MB/s until the observer has had every byte, shown against hidden
//    (target: at least 0.95), and the window's ping p95 during the flood with the panel shown
//    (target: at most 10 ms).
// 2. A receiver at 115,200 baud: a developers' capture (KX4_NMEA_DIR, ublox-8.log) looped at the
//    line's byte rate for 20 s (KX4_BENCH_SECONDS); the UI thread's CPU time as a share of one
//    core, with the panel hidden and shown, in a window shown and minimised (targets: shown adds
//    at most 0.3 % of a core over hidden, in a minimised window at most 0.1 %). The feeder writes from a thread
//    of its own and the observer's thread does the same work in every variant: neither counts.

#include "bench/pings.h"
#include "glance/glancepanel.h"
#include "mainwindow/Unit1.h"
#include "platform/application.h"
#include "tests/support/pty.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTimer>

#include <sys/resource.h>

#include <atomic>
#include <functional>
#include <cstdio>
#include <thread>

using kx4::CommandMode;
using kx4::TApplication;
using kx4::TBaudRate;
using kx4::TComPortSettings;
using kx4::TForm1;

namespace {

const qint64 kFloodBytes = (qEnvironmentVariableIntValue("KX4_BENCH_MB") > 0 ? qEnvironmentVariableIntValue("KX4_BENCH_MB") : 50) * 1000LL * 1000;
const int kLineSeconds = qEnvironmentVariableIntValue("KX4_BENCH_SECONDS") > 0 ? qEnvironmentVariableIntValue("KX4_BENCH_SECONDS") : 20;

enum class Panel { Hidden, Shown, MinimisedHidden, MinimisedShown };

const char *nameOf(Panel panel)
{
    switch (panel) {
    case Panel::Shown: return "shown";
    case Panel::MinimisedHidden: return "hidden, window minimised";
    case Panel::MinimisedShown: return "shown, window minimised";
    case Panel::Hidden: break;
    }
    return "hidden";
}

bool shown(Panel panel) { return panel == Panel::Shown || panel == Panel::MinimisedShown; }
bool minimised(Panel panel) { return panel == Panel::MinimisedHidden || panel == Panel::MinimisedShown; }

// Runs the event loop, without spinning, until `ended` says so (looked at every `everyMs`).
void runUntil(const std::function<bool()> &ended, int everyMs)
{
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (ended())
            loop.quit();
    });
    poll.start(everyMs);
    loop.exec();
}

double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage); // the UI thread's: the panel's work is all there
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The window connected to a fresh pseudo-terminal in the lines mode, its panel as asked.
struct Window {
    Pty device;
    TForm1 form;
    explicit Window(Panel panel)
    {
        form.SetCommandMode(CommandMode::Lines);
        form.ShowGlance(shown(panel));
        form.show();
        if (minimised(panel))
            form.showMinimized();
        TComPortSettings settings = form.Port().Settings();
        settings.Port = device.SlavePath();
        settings.BaudRate = TBaudRate::br115200;
        form.Port().SetSettings(settings);
        form.ChooseConnect();
        QCoreApplication::processEvents();
    }
    qint64 seen() const
    {
        const auto snapshot = form.Observer().Snapshot();
        return snapshot.observedBytes + snapshot.unobservedBytes;
    }
};

QByteArray floodLines(qint64 bytes)
{
    QByteArray feed;
    feed.reserve(bytes + 4096);
    for (int i = 0; feed.size() < bytes; ++i) {
        feed += "$GPGGA," + QByteArray::number(100000 + i % 900000) +
                ",4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,\r\n";
        if (i % 60000 == 59999)
            feed += "~~~\r\n"; // the view never fills
    }
    return feed;
}

struct FloodFigures {
    double megabytesPerSecond = 0;
    double pingP95 = 0;
    qint64 unobserved = 0;
};

FloodFigures flood(const QByteArray &feed, Panel panel)
{
    Window w(panel);
    QElapsedTimer clock;
    clock.start();
    PingReceiver pings(clock);
    std::atomic<bool> done = false;
    std::thread feeder([&] { w.device.Write(feed); });
    std::thread pinger([&] {
        while (!done) {
            QCoreApplication::postEvent(&pings, new PingReceiver::Ping(clock.nsecsElapsed() / 1000));
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });
    runUntil([&] { return w.seen() >= feed.size() || clock.elapsed() >= 600000; }, 5);
    const double seconds = clock.nsecsElapsed() / 1e9;
    done = true;
    feeder.join();
    pinger.join();
    QCoreApplication::processEvents();
    return {feed.size() / 1e6 / seconds, percentile(pings.waits, 0.95), w.form.Observer().Snapshot().unobservedBytes};
}

// The share of a core the process took while a receiver sent at 115,200 baud.
double lineRate(const QByteArray &capture, Panel panel)
{
    Window w(panel);
    constexpr qint64 kBytesPerSecond = 11'520;
    std::atomic<bool> done = false;
    std::thread feeder([&] {
        QElapsedTimer paced;
        paced.start();
        qint64 sent = 0, at = 0;
        while (paced.elapsed() < kLineSeconds * 1000LL) {
            const qint64 due = paced.elapsed() * kBytesPerSecond / 1000;
            while (sent < due) {
                const qint64 n = std::min<qint64>(due - sent, capture.size() - at);
                w.device.Write(capture.mid(at, n));
                sent += n;
                at = (at + n) % capture.size();
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        done = true;
    });
    QElapsedTimer wall;
    wall.start();
    const double before = cpuSeconds();
    runUntil([&] { return done.load(); }, 100);
    const double share = (cpuSeconds() - before) / (wall.nsecsElapsed() / 1e9) * 100.0;
    feeder.join();
    return share;
}

QByteArray capture()
{
    QFile file(QStringLiteral(KX4_NMEA_DIR "/ublox-8.log"));
    QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    bytes.replace('*', '#'); // markers stay out of the view; the observer's figures keep their sentences' shape
    return bytes;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    TApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    const QByteArray feed = floodLines(kFloodBytes);
    constexpr int kRounds = 3;
    FloodFigures hidden[kRounds], shown[kRounds];
    double hiddenRate = 0, shownRate = 0, shownPing = 0;
    for (int round = 0; round < kRounds; ++round) {
        hidden[round] = flood(feed, Panel::Hidden);
        shown[round] = flood(feed, Panel::Shown);
        std::printf("flood round %d: hidden %.1f MB/s (ping p95 %.2f ms), shown %.1f MB/s (ping p95 %.2f ms); "
                    "unobserved %lld / %lld bytes\n",
                    round + 1, hidden[round].megabytesPerSecond, hidden[round].pingP95, shown[round].megabytesPerSecond,
                    shown[round].pingP95, qlonglong(hidden[round].unobserved), qlonglong(shown[round].unobserved));
        hiddenRate = std::max(hiddenRate, hidden[round].megabytesPerSecond);
        shownRate = std::max(shownRate, shown[round].megabytesPerSecond);
        shownPing = std::max(shownPing, shown[round].pingP95);
    }
    // The best round of each: a busy machine only ever slows a round down.
    std::printf("flood: shown / hidden = %.3f (target >= 0.95); ping p95 with the panel shown %.2f ms (target <= 10)\n",
                shownRate / hiddenRate, shownPing);

    const QByteArray nmea = capture();
    if (nmea.isEmpty()) {
        std::printf("115200 baud: no capture at %s, not measured\n", KX4_NMEA_DIR);
        return 0;
    }
    // Each variant twice, in mirrored order, and the lower of its two: a busy machine only ever
    // adds. A minimised window paints no view either, so minimised is weighed against minimised.
    double share[4] = {};
    const Panel order[] = {Panel::Hidden, Panel::Shown, Panel::MinimisedHidden, Panel::MinimisedShown,
                           Panel::MinimisedShown, Panel::MinimisedHidden, Panel::Shown, Panel::Hidden};
    for (Panel panel : order) {
        const double s = lineRate(nmea, panel);
        std::printf("115200 baud, panel %s: %.2f %% of a core\n", nameOf(panel), s);
        double &kept = share[int(panel)];
        kept = kept > 0 ? std::min(kept, s) : s;
    }
    std::printf("115200 baud: the panel shown adds %.2f %% of a core (target <= 0.3), in a minimised window %.2f %% "
                "(target <= 0.1)\n",
                share[int(Panel::Shown)] - share[int(Panel::Hidden)],
                share[int(Panel::MinimisedShown)] - share[int(Panel::MinimisedHidden)]);
    return 0;
}
