// Line rate: what the real program costs while a device trickles data, against `cat` reading
// the same bytes at the same time from a pseudo-terminal of its own.
//
// The program runs with its window shown on the X display the environment names (Xvfb), with
// --connect on a pseudo-terminal, under a window manager (IceWM, started here) so that the
// window can be minimised (xdotool). Phases of NMEA-like lines without marker bytes:
// 1. 11,520 bytes a second (115,200 baud) released every 10 ms, window shown;
// 2. 960 bytes a second (9,600 baud) in 10 ms slices, shown;
// 3. a typical receiver: about 600 bytes in one burst once a second, shown;
// 4. and 5. the first two again with the window minimised.
// For each, the CPU time of both processes over the phase (utime + stime from /proc) as a
// per cent of one core, and the program's cost as a multiple of cat's. At the end the program
// saves a report, which must hold every byte fed.
//
// Usage: linerate_e2e [--seconds N] [--program PATH]
//   N seconds per phase (60 unless given); PATH another build of the program to measure.

#include "bench/benchsupport.h"
#include "tests/e2e/receiverprocess.h"
#include "tests/support/pty.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <cerrno>
#include <cstdio>
#include <ctime>

#include <unistd.h>

namespace {

struct Reader {
    qint64 pid;
    ProcStatus start;
};

// Sleeps until `ms` milliseconds after `origin` (absolute, so the slices do not drift).
void sleepUntil(const timespec &origin, qint64 ms)
{
    timespec at = origin;
    at.tv_sec += time_t(ms / 1000);
    at.tv_nsec += long(ms % 1000) * 1000000L;
    if (at.tv_nsec >= 1000000000L) {
        at.tv_sec += 1;
        at.tv_nsec -= 1000000000L;
    }
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, nullptr) == EINTR) {
    }
}

class LineRateRun {
public:
    LineRateRun(Pty &program, Pty &cat, Reader &programReader, Reader &catReader)
        : m_program(program), m_cat(cat), m_readers{&programReader, &catReader}
    {
    }

    // Feeds `slices` pieces of `text`, one every `intervalMs`, each ending at `end(i)`.
    template <typename End>
    bool Feed(const char *title, const QByteArray &text, int slices, int intervalMs, End end)
    {
        for (Reader *r : m_readers)
            r->start = ReadProc(r->pid);
        QElapsedTimer wall;
        wall.start();
        timespec origin{};
        clock_gettime(CLOCK_MONOTONIC, &origin);
        qsizetype from = 0;
        for (int i = 0; i < slices; ++i) {
            sleepUntil(origin, qint64(i) * intervalMs);
            const QByteArray slice = text.mid(from, end(i) - from);
            from = end(i);
            if (!m_program.Write(slice) || !m_cat.Write(slice))
                return false;
        }
        sleepUntil(origin, qint64(slices) * intervalMs);
        m_fed += from;
        report(title, wall.nsecsElapsed() / 1e9);
        return true;
    }

    qint64 Fed() const { return m_fed; }

private:
    void report(const char *title, double seconds) const
    {
        double percent[2] = {};
        for (int i = 0; i < 2; ++i)
            percent[i] = (ReadProc(m_readers[i]->pid).cpuSeconds - m_readers[i]->start.cpuSeconds) / seconds * 100;
        // One clock tick over the phase is the finest step /proc shows.
        const double tick = 100.0 / double(sysconf(_SC_CLK_TCK)) / seconds;
        std::printf("%s, %.0f s: program %.2f %% of a core, cat %.2f %%: %s%.1f x cat\n", title, seconds,
                    percent[0], percent[1], percent[1] > 0 ? "" : "over ", percent[0] / std::max(percent[1], tick));
        std::fflush(stdout);
    }

    Pty &m_program;
    Pty &m_cat;
    Reader *m_readers[2];
    qint64 m_fed = 0;
};

// A report of the view once the program has read everything: its size is what the view holds.
qint64 savedViewSize(ReceiverProcess &receiver, Pty &device)
{
    const QStringList earlier = receiver.ReportNames();
    device.Write(kForcedCsvSave);
    for (int wait = 0; wait < 200 && receiver.Running(); ++wait) {
        for (const QString &name : receiver.ReportNames())
            if (!earlier.contains(name))
                return QFileInfo(receiver.Folder() + '/' + name).size();
        QThread::msleep(50);
    }
    return -1;
}

int secondsArgument(const QStringList &arguments)
{
    const qsizetype at = arguments.indexOf(QStringLiteral("--seconds"));
    const int seconds = at > 0 ? arguments.value(at + 1).toInt() : 60;
    return seconds > 0 ? seconds : 60;
}

QString programArgument(const QStringList &arguments)
{
    const qsizetype at = arguments.indexOf(QStringLiteral("--program"));
    return at > 0 ? arguments.value(at + 1) : QStringLiteral(KX4_RECEIVER_BIN);
}

// xdotool's output, or empty when it fails.
QString xdotool(const QStringList &arguments)
{
    QProcess tool;
    tool.start(QStringLiteral("xdotool"), arguments);
    if (!tool.waitForFinished(15000) || tool.exitCode() != 0)
        return {};
    return QString::fromLocal8Bit(tool.readAllStandardOutput()).trimmed();
}

// Minimises the program's window through the window manager, as the operator would.
bool minimise(qint64 pid)
{
    const QString window = xdotool({"search", "--sync", "--onlyvisible", "--pid", QString::number(pid)}).section('\n', 0, 0);
    if (window.isEmpty())
        return false;
    xdotool({"windowminimize", "--sync", window});
    return xdotool({"search", "--onlyvisible", "--pid", QString::number(pid)}).isEmpty();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::fprintf(stderr, "linerate_e2e needs an X display (run it under xvfb-run -a)\n");
        return 1;
    }
    const int seconds = secondsArgument(app.arguments());
    QProcess windowManager;
    windowManager.start(QStringLiteral("icewm"), {});
    struct Stop {
        QProcess &process;
        ~Stop()
        {
            process.terminate();
            process.waitForFinished(3000);
        }
    } stopWindowManager{windowManager};
    Pty device, catDevice;
    ReceiverProcess receiver(programArgument(app.arguments()), {"--connect", device.SlavePath()}, {}, QStringLiteral("xcb"));
    const auto cat = StartCat(catDevice);
    if (!receiver.WaitUntilOpen(device.SlavePath(), 30000) || !cat || savedViewSize(receiver, device) < 0) {
        std::fprintf(stderr, "the program or cat did not start reading\n");
        return 1;
    }
    device.Write("~~~\r\n"); // an empty view, so the final report holds exactly the feed
    QThread::sleep(2);       // start-up work is over

    Reader programReader{receiver.Process().processId(), {}};
    Reader catReader{cat->Process().processId(), {}};
    LineRateRun run(device, catDevice, programReader, catReader);
    const int slices = seconds * 100;
    int first = 0; // the next line's number, so no two phases send the same lines
    const auto baud = [&](const char *title, qint64 bytesPerSecond) {
        const QByteArray steady = NmeaLikeLines(qint64(slices) * bytesPerSecond / 100, first);
        first += int(steady.count('\n'));
        // The last slice takes the rest of the last line, so each phase ends at a line end.
        return run.Feed(title, steady, slices, 10, [=, size = steady.size()](int i) {
            return i + 1 == slices ? size : qsizetype((qint64(i) + 1) * bytesPerSecond / 100);
        });
    };
    bool fed = baud("115,200 baud, shown: 11520 B/s in 10 ms slices", 11520)
        && baud("9,600 baud, shown: 960 B/s in 10 ms slices", 960);
    // Whole sentences, about 600 bytes a second, as a receiver sends its set for each fix.
    const QByteArray burst = NmeaLikeLines(560, 1000000);
    fed = fed && run.Feed("receiver pattern, shown: 600 B once a second", burst.repeated(seconds), seconds, 1000,
                          [&](int i) { return qsizetype(i + 1) * burst.size(); });
    if (fed && !minimise(receiver.Process().processId())) {
        std::fprintf(stderr, "the window could not be minimised (IceWM and xdotool)\n");
        return 1;
    }
    fed = fed && baud("115,200 baud, minimised", 11520) && baud("9,600 baud, minimised", 960);
    const qint64 held = fed ? savedViewSize(receiver, device) : -1;
    if (held != run.Fed()) {
        std::fprintf(stderr, "the view holds %lld bytes of the %lld fed\n", qlonglong(held), qlonglong(run.Fed()));
        return 1;
    }
    return 0;
}
