// The fault suite: every scenario against the real program, each bounded in time, and a table
// of what held and the figures of the run. Exits non-zero when any scenario did not hold.
//   [KX4_RECEIVER=BINARY] fault_suite [--markdown FILE] [NAME-FILTER]

#include "scenario.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTextStream>

#include <cstdio>

namespace {

// A negative value prints as a dash, meaning no figure was taken; any other value is divided as an
// integer and truncated, so a peak of 5000 kB with divisor 1024 shows as 4 MB.
QString figure(qint64 value, qint64 divisor = 1)
{
    return value < 0 ? QStringLiteral("–") : QString::number(value / divisor);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList arguments = app.arguments().mid(1);
    QString markdown;
    // --markdown FILE is only recognised as the first two arguments; whatever comes after them,
    // its first word is the name filter.
    if (arguments.value(0) == QLatin1String("--markdown")) {
        markdown = arguments.value(1);
        arguments = arguments.mid(2);
    }
    const QString filter = arguments.value(0);
    // KX4_RECEIVER runs the suite against another build of the program.
    const FaultPaths paths{qEnvironmentVariable("KX4_RECEIVER", QStringLiteral(KX4_RECEIVER_BIN)),
                           QStringLiteral(KX4_GPS_SIM_BIN)};
    std::vector<Scenario> scenarios = DeviceScenarios();
    // Device, storage and load scenarios are joined in that order, which is also the order of the
    // run and of the table's rows.
    for (auto &&more : {StorageScenarios(), LoadScenarios()})
        scenarios.insert(scenarios.end(), more.begin(), more.end());

    QString table = QStringLiteral("| scenario | what is done | what must hold | result | bytes lost "
                                   "| entries logged | peak RSS (MB) | seconds |\n"
                                   "|---|---|---|---|---|---|---|---|\n");
    int failed = 0;
    for (const Scenario &scenario : scenarios) {
        // The filter is a case-sensitive substring of the scenario's name; an empty filter runs
        // every scenario.
        if (!filter.isEmpty() && !scenario.name.contains(filter))
            continue;
        QElapsedTimer timer;
        timer.start();
        const Outcome outcome = scenario.run(paths);
        const double seconds = double(timer.elapsed()) / 1000;
        failed += !outcome.held;
        const QString result = (outcome.held ? QStringLiteral("held") : QStringLiteral("FAILED"))
                               + (outcome.note.isEmpty() ? QString() : ": " + outcome.note);
        // Each scenario's line is flushed at once, so progress shows before the next, possibly
        // long, scenario ends.
        std::printf("%-6s %-40s %6.1f s  %s\n", outcome.held ? "ok" : "FAIL",
                    qPrintable(scenario.name), seconds, qPrintable(outcome.note));
        std::fflush(stdout);
        table += QStringLiteral("| %1 | %2 | %3 | %4 | %5 | %6 | %7 | %8 |\n")
                     .arg(scenario.name, scenario.done, scenario.holds, result,
                          figure(outcome.figures.bytesLost),
                          figure(outcome.figures.entries),
                          figure(outcome.figures.peakRssKb, 1024), QString::number(seconds, 'f', 1));
    }
    std::printf("\n%s\n%d scenario(s) did not hold\n", qPrintable(table), failed);
    // Only the table goes to the file; a file that cannot be opened is skipped silently and does
    // not change the exit code.
    if (!markdown.isEmpty()) {
        QFile out(markdown);
        if (out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            QTextStream(&out) << table;
    }
    return failed == 0 ? 0 : 1;
}
