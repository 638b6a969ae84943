// End-to-end throughput: 50 MB of NMEA-like lines without marker bytes, fed through a
// pseudo-terminal as fast as the program reads them, then "***" CR LF.
//
// 1. The real program (--connect, offscreen): MB/s from the first byte to the report file
//    holding everything, CPU seconds per MB, and resident memory per byte held in the view.
// 2. The same feed into the main window in this process, to time the status line's ticks:
//    how late the once-a-second tick comes while data pours in.

#include "bench/benchsupport.h"
#include "mainwindow/Unit1.h"
#include "platform/application.h"
#include "tests/e2e/receiverprocess.h"
#include "tests/support/pty.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QThread>

#include <cstdio>
#include <thread>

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

int realProgram(const QByteArray &payload)
{
    Pty device;
    ReceiverProcess receiver(QStringLiteral(KX4_RECEIVER_BIN), {"--connect", device.SlavePath()});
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
    std::printf("real program: %.1f MB in %.2f s = %.1f MB/s; CPU %.3f s/MB\n", mb, seconds, mb / seconds,
                (after.cpuSeconds - before.cpuSeconds) / mb);
    std::printf("real program: resident %.1f MB before the feed, %.1f MB after it (peak %.1f MB): "
                "%.2f bytes per byte held (%.2f at the peak)\n",
                before.rssKb / 1024.0, after.rssKb / 1024.0, after.peakKb / 1024.0,
                double(after.rssKb - before.rssKb) * 1024.0 / double(payload.size()),
                double(after.peakKb - before.rssKb) * 1024.0 / double(payload.size()));
    return 0;
}

int tickLateness(const QByteArray &payload)
{
    Pty device;
    TForm1 form;
    if (qEnvironmentVariableIsSet("KX4_BENCH_SHOW")) form.show();
    TComPortSettings settings = form.Port().Settings();
    settings.Port = device.SlavePath();
    form.Port().SetSettings(settings);
    form.ChooseConnect();
    QElapsedTimer clock;
    clock.start();
    QList<qint64> ticks;
    QObject::connect(&form.StatusTimer(), &QTimer::timeout, [&] { ticks << clock.elapsed(); });
    // Several seconds of feed, the view cleared between rounds so it never fills.
    std::atomic<bool> done = false;
    std::thread feeder([&] {
        QElapsedTimer fed;
        fed.start();
        while (fed.elapsed() < 8000 && device.Write(payload + "~~~\r\n")) {
        }
        done = true;
    });
    while (!done)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    QCoreApplication::processEvents();
    feeder.join();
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
    const int failed = qEnvironmentVariableIsSet("KX4_BENCH_SKIP_REAL") ? 0 : realProgram(payload);
    if (failed || qEnvironmentVariableIsSet("KX4_BENCH_SKIP_TICKS"))
        return failed;
    return tickLateness(payload);
}
