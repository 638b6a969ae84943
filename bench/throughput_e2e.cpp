// End-to-end throughput: 50 MB of NMEA-like lines without marker bytes, fed through a
// pseudo-terminal as fast as the program reads them, then "***" CR LF.
//
// 1. The real program (--connect, offscreen): MB/s from the first byte to the report file
//    holding everything, CPU seconds per MB, and resident memory per byte held in the view.
//    With --record, in turns without and with --record drive.log, twice or --rounds N times
//    (the record must then hold the whole feed).
// 2. The same feed into the main window in this process (shown, offscreen), to time how the
//    window answers while data pours in: a ping posted to it every 2 ms from another thread
//    and how long each waited for the event loop (median, 95th percentile, worst), and how late
//    the once-a-second status tick came.

#include "bench/benchsupport.h"
#include "bench/pings.h"
#include "mainwindow/Unit1.h"
#include "platform/application.h"
#include "tests/support/receiverprocess.h"
#include "tests/support/pty.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <thread>

using kx4::test::ProcStatus;
using kx4::test::ReadProc;
using kx4::test::ReceiverProcess;
using kx4::test::kForcedCsvSave;
using kx4::TApplication;
using kx4::TComPortSettings;
using kx4::TForm1;

namespace {

const qint64 kPayloadBytes = qEnvironmentVariableIntValue("KX4_BENCH_MB") > 0 ? qEnvironmentVariableIntValue("KX4_BENCH_MB") * 1000LL * 1000 : 50LL * 1000 * 1000;

bool syncWithProgram(ReceiverProcess &receiver, Pty &device)
{
    for (int attempt = 0; attempt < 100 && receiver.Running(); ++attempt) {
        device.Write(kForcedCsvSave);
        QThread::msleep(100);
        if (!receiver.ReportNames().isEmpty())
            return true;
    }
    return false;
}

// cat reading the same feed from a pty of its own just before: what the machine manages now.
double catMegabytesPerSecond(const QByteArray &payload)
{
    Pty device;
    const auto cat = StartCat(device);
    QElapsedTimer clock;
    clock.start();
    if (!cat || !device.Write(payload))
        return 0;
    return payload.size() / 1e6 / (clock.nsecsElapsed() / 1e9);
}

// The record's size once it holds at least `bytes`, or what it held after 30 s.
qint64 recordSize(const ReceiverProcess &receiver, qint64 bytes)
{
    const QFileInfo record(receiver.Folder() + QStringLiteral("/drive.log"));
    QElapsedTimer waited;
    waited.start();
    while (QFileInfo(record.filePath()).size() < bytes && waited.elapsed() < 30000)
        QThread::msleep(20);
    return QFileInfo(record.filePath()).size();
}

int realProgram(const QByteArray &payload, bool recording)
{
    const double catRate = catMegabytesPerSecond(payload);
    Pty device;
    const QStringList options = recording ? QStringList{"--record", "drive.log"} : QStringList{};
    const char *name = recording ? "real program, recording" : "real program";
    ReceiverProcess receiver(QStringLiteral(KX4_RECEIVER_BIN), options + QStringList{"--connect", device.SlavePath()});
    if (!receiver.WaitUntilOpen(device.SlavePath(), 30000) || !syncWithProgram(receiver, device)) {
        std::fprintf(stderr, "the program did not start receiving\n");
        return 1;
    }
    device.Write("~~~\r\n");
    QThread::msleep(500);
    const qint64 pid = receiver.Process().processId();
    const ProcStatus before = ReadProc(pid);
    const QStringList earlier = receiver.ReportNames();

    QElapsedTimer clock;
    clock.start();
    std::thread feeder([&] { device.Write(payload); device.Write("***\r\n"); });
    QString report;
    while (report.isEmpty() && clock.elapsed() < 600000) {
        for (const QString &name : receiver.ReportNames())
            if (!earlier.contains(name) && QFileInfo(receiver.Folder() + '/' + name).size() == payload.size())
                report = name;
        QThread::msleep(5);
    }
    const double seconds = clock.nsecsElapsed() / 1e9;
    feeder.join();
    const ProcStatus after = ReadProc(pid);
    if (report.isEmpty()) {
        std::fprintf(stderr, "no complete report within the time limit\n");
        return 1;
    }
    const double mb = payload.size() / 1e6;
    std::printf("%s: %.1f MB in %.2f s = %.1f MB/s (cat just before: %.1f MB/s); CPU %.3f s/MB\n", name, mb,
                seconds, mb / seconds, catRate, (after.cpuSeconds - before.cpuSeconds) / mb);
    std::printf("%s: resident %.1f MB before the feed, %.1f MB after it (peak %.1f MB): "
                "%.2f bytes per byte held (%.2f at the peak)\n",
                name, before.rssKb / 1024.0, after.rssKb / 1024.0, after.peakKb / 1024.0,
                double(after.rssKb - before.rssKb) * 1024.0 / double(payload.size()),
                double(after.peakKb - before.rssKb) * 1024.0 / double(payload.size()));
    if (recording) {
        const qint64 recorded = recordSize(receiver, payload.size());
        std::printf("%s: the record holds %lld bytes\n", name, qlonglong(recorded));
        if (recorded < payload.size()) {
            std::fprintf(stderr, "the record lacks part of the feed\n");
            return 1;
        }
    }
    return 0;
}

int tickLateness(const QByteArray &payload)
{
    Pty device;
    TForm1 form;
    form.show();
    TComPortSettings settings = form.Port().Settings();
    settings.Port = device.SlavePath();
    form.Port().SetSettings(settings);
    form.ChooseConnect();
    QElapsedTimer clock;
    clock.start();
    QList<qint64> ticks;
    QObject::connect(&form.StatusTimer(), &QTimer::timeout, [&] { ticks << clock.elapsed(); });
    PingReceiver pings(clock);
    // Several seconds of feed, the view cleared between rounds so it never fills.
    std::atomic<bool> done = false;
    std::thread feeder([&] {
        QElapsedTimer fed;
        fed.start();
        while (fed.elapsed() < 8000 && device.Write(payload + "~~~\r\n")) {
        }
        done = true;
    });
    std::thread pinger([&] {
        while (!done) {
            QCoreApplication::postEvent(&pings, new PingReceiver::Ping(clock.nsecsElapsed() / 1000));
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });
    while (!done)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    QCoreApplication::processEvents();
    feeder.join();
    pinger.join();
    QCoreApplication::processEvents();
    std::printf("in process: %lld pings during the feed waited %.2f ms (median), %.2f ms (95th percentile), "
                "%.2f ms at the most\n",
                qlonglong(pings.waits.size()), percentile(pings.waits, 0.5), percentile(pings.waits, 0.95),
                percentile(pings.waits, 1.0));
    qint64 worst = 0;
    for (qsizetype i = 1; i < ticks.size(); ++i)
        worst = std::max(worst, ticks[i] - ticks[i - 1] - 1000);
    std::printf("in process: %lld ticks during a %.2f s feed; the latest came %lld ms late\n",
                qlonglong(ticks.size()), clock.elapsed() / 1000.0, qlonglong(worst));
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    TApplication app(argc, argv);
    const QByteArray payload = NmeaLikeLines(kPayloadBytes);
    int failed = 0;
    if (!qEnvironmentVariableIsSet("KX4_BENCH_SKIP_REAL")) {
        const QStringList arguments = app.arguments();
        const bool compare = arguments.contains(QStringLiteral("--record"));
        const qsizetype roundsAt = arguments.indexOf(QStringLiteral("--rounds"));
        const int rounds = roundsAt > 0 ? std::max(1, arguments.value(roundsAt + 1).toInt()) : 2;
        for (int round = 0; round < (compare ? rounds : 1) && !failed; ++round)
            for (const bool recording : {false, true})
                if (!failed && (compare || !recording))
                    failed = realProgram(payload, recording);
    }
    if (failed || qEnvironmentVariableIsSet("KX4_BENCH_SKIP_TICKS"))
        return failed;
    return tickLateness(payload);
}
