// The memory a full view takes, by line length: the window (shown, offscreen; no port) gets
// lines of 0, 1, 10, 100 and 204 bytes straight into its view until the view refuses one, each
// length in a process of its own so that its peak is its own. For each: the lines and bytes
// held, the resident size before the first line (the program's base), after the fill and at
// the peak, as resident bytes above the base per byte held and per byte of the capacity.
// Target: at most 1.3 resident bytes per byte of the capacity, after and at the peak, whatever
// the line length.
//
// `--length N` runs one length; KX4_BENCH_MB sets the capacity in MiB (256 by default).

#include "bench/benchsupport.h"
#include "mainwindow/Unit1.h"
#include "platform/application.h"
#include "platform/exceptions.h"

#include <QProcess>

#include <cstdio>
#include <string>

using kx4::test::ProcStatus;
using kx4::test::ReadProc;
using kx4::EOutOfResources;
using kx4::TApplication;
using kx4::TForm1;
using kx4::TForm1Services;

namespace {

const qint64 kCapacity = qint64(qEnvironmentVariableIntValue("KX4_BENCH_MB") > 0 ? qEnvironmentVariableIntValue("KX4_BENCH_MB") : 256)
    * 1024 * 1024;

constexpr int kLengths[] = {0, 1, 10, 100, 204};

int oneLength(int length)
{
    TForm1Services services;
    services.viewCapacity = kCapacity;
    TForm1 form(nullptr, services);
    form.show();
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    const qint64 pid = QCoreApplication::applicationPid();
    const ProcStatus base = ReadProc(pid);

    const std::string line(std::size_t(length), 'x');
    qint64 lines = 0;
    try {
        for (;; ++lines)
            form.ViewLines().Add(line);
    } catch (const EOutOfResources &) {
        // full
    }
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10); // the full view drawn
    const ProcStatus after = ReadProc(pid);
    const qint64 held = form.ViewLines().ByteSize();
    const auto per = [](qint64 kb, qint64 baseKb, qint64 bytes) { return double(kb - baseKb) * 1024.0 / double(bytes); };
    std::printf("%3d-byte lines: %10lld lines, %6.1f MiB held; resident %.1f MiB base, %.1f MiB after, %.1f MiB peak; "
                "per byte held %.2f after, %.2f peak; per byte of capacity %.2f after, %.2f peak\n",
                length, qlonglong(lines), double(held) / 1048576.0, double(base.rssKb) / 1024.0,
                double(after.rssKb) / 1024.0, double(after.peakKb) / 1024.0, per(after.rssKb, base.rssKb, held),
                per(after.peakKb, base.rssKb, held), per(after.rssKb, base.rssKb, kCapacity),
                per(after.peakKb, base.rssKb, kCapacity));
    std::fflush(stdout);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    TApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    const qsizetype lengthAt = arguments.indexOf(QStringLiteral("--length"));
    if (lengthAt > 0)
        return oneLength(arguments.value(lengthAt + 1).toInt());

    std::printf("a full view of %lld MiB\n", qlonglong(kCapacity >> 20));
    std::fflush(stdout);
    int failed = 0;
    for (const int length : kLengths) {
        QProcess row;
        row.setProcessChannelMode(QProcess::ForwardedChannels);
        row.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--length"), QString::number(length)});
        if (!row.waitForFinished(-1) || row.exitStatus() != QProcess::NormalExit || row.exitCode() != 0) {
            std::fprintf(stderr, "the run of %d-byte lines failed\n", length);
            failed = 1;
        }
    }
    return failed;
}
