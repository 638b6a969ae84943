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
// For each, the CPU time of the processes over the phase (utime + stime from /proc) as a per
// cent of one core, and the program's cost as a multiple of cat's. At the end each program
// saves a report, which must hold every byte fed.
//
// Usage: linerate_e2e [--seconds N] [--program PATH] [--variants]
//   N seconds per phase (60 unless given); PATH another build of the program to measure.
//   --variants: three programs fed side by side, so that the same load falls on each: plain,
//   recording (--record drive.log) and showing arrival times (--arrival-times); each one's
//   cost is also given as a multiple of the plain one's.

#include "bench/benchsupport.h"
#include "tests/support/receiverprocess.h"
#include "tests/support/pty.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <memory>
#include <vector>

#include <unistd.h>

using kx4::test::ProcStatus;
using kx4::test::ReadProc;
using kx4::test::ReceiverProcess;
using kx4::test::kForcedCsvSave;

namespace {

struct Reader {
    QString name;
    Pty *device;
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

// Feeds every reader the same slices at the same time; the last reader is cat.
class LineRateRun {
public:
    explicit LineRateRun(std::vector<Reader> &readers) : m_readers(readers) {}

    // Feeds `slices` pieces of `text`, one every `intervalMs`, each ending at `end(i)`.
    template <typename End>
    bool Feed(const char *title, const QByteArray &text, int slices, int intervalMs, End end)
    {
        for (Reader &r : m_readers)
            r.start = ReadProc(r.pid);
        QElapsedTimer wall;
        wall.start();
        timespec origin{};
        clock_gettime(CLOCK_MONOTONIC, &origin);
        qsizetype from = 0;
        for (int i = 0; i < slices; ++i) {
            sleepUntil(origin, qint64(i) * intervalMs);
            const QByteArray slice = text.mid(from, end(i) - from);
            from = end(i);
            // Each slice goes first to another reader, so none is favoured by the order.
            for (std::size_t k = 0; k < m_readers.size(); ++k)
                if (!m_readers[(std::size_t(i) + k) % m_readers.size()].device->Write(slice))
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
        std::vector<double> percent;
        for (const Reader &r : m_readers)
            percent.push_back((ReadProc(r.pid).cpuSeconds - r.start.cpuSeconds) / seconds * 100);
        // One clock tick over the phase is the finest step /proc shows.
        const double tick = 100.0 / double(sysconf(_SC_CLK_TCK)) / seconds;
        const double cat = percent.back();
        std::printf("%s, %.0f s:", title, seconds);
        for (std::size_t i = 0; i + 1 < m_readers.size(); ++i) {
            std::printf(" %s %.2f %% of a core (%s%.1f x cat", qPrintable(m_readers[i].name), percent[i],
                        cat > 0 ? "" : "over ", percent[i] / std::max(cat, tick));
            if (i > 0)
                std::printf(", %.2f x %s", percent[i] / std::max(percent[0], tick), qPrintable(m_readers[0].name));
            std::printf(");");
        }
        std::printf(" cat %.2f %%\n", cat);
        std::fflush(stdout);
    }

    std::vector<Reader> &m_readers;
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

struct Variant {
    QString name;        // in the report, before its figure
    QStringList options; // the program's, before --connect
};

std::vector<Variant> variants(const QStringList &arguments)
{
    if (!arguments.contains(QStringLiteral("--variants")))
        return {{QStringLiteral("program"), {}}};
    return {{QStringLiteral("plain"), {}},
            {QStringLiteral("recording"), {"--record", "drive.log"}},
            {QStringLiteral("arrival times"), {"--arrival-times"}}};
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
    std::vector<std::unique_ptr<Pty>> devices;
    std::vector<std::unique_ptr<ReceiverProcess>> programs;
    std::vector<Reader> readers;
    for (const Variant &variant : variants(app.arguments())) {
        devices.push_back(std::make_unique<Pty>());
        programs.push_back(std::make_unique<ReceiverProcess>(
            programArgument(app.arguments()), variant.options + QStringList{"--connect", devices.back()->SlavePath()},
            kx4::test::ReceiverOptions{.platform = QStringLiteral("xcb")}));
        if (!programs.back()->WaitUntilOpen(devices.back()->SlavePath(), 30000)
            || savedViewSize(*programs.back(), *devices.back()) < 0) {
            std::fprintf(stderr, "the program did not start reading\n");
            return 1;
        }
        devices.back()->Write("~~~\r\n"); // an empty view, so the final report holds exactly the feed
        readers.push_back({variant.name, devices.back().get(), programs.back()->Process().processId(), {}});
    }
    Pty catDevice;
    const auto cat = StartCat(catDevice);
    if (!cat) {
        std::fprintf(stderr, "cat did not start reading\n");
        return 1;
    }
    readers.push_back({QStringLiteral("cat"), &catDevice, cat->Process().processId(), {}});
    QThread::sleep(2); // start-up work is over

    LineRateRun run(readers);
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
    for (const auto &program : programs) {
        if (fed && !minimise(program->Process().processId())) {
            std::fprintf(stderr, "the window could not be minimised (IceWM and xdotool)\n");
            return 1;
        }
    }
    fed = fed && baud("115,200 baud, minimised", 11520) && baud("9,600 baud, minimised", 960);
    for (std::size_t i = 0; i < programs.size(); ++i) {
        const qint64 held = fed ? savedViewSize(*programs[i], *devices[i]) : -1;
        if (held != run.Fed()) {
            std::fprintf(stderr, "%s: the view holds %lld bytes of the %lld fed\n", qPrintable(readers[i].name), qlonglong(held),
                         qlonglong(run.Fed()));
            return 1;
        }
    }
    return 0;
}
