// Regenerates the stored replay summaries from the current interpreter:
//   replay_summaries --write OUTDIR NMEA_DIR   per NMEA_DIR/*.log, OUTDIR/<capture>.summary (runs
//                                              mode) and OUTDIR/<capture>.lines.summary
//   replay_summaries LOG...                     the runs-mode summaries on standard output

#include "capturereplay.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <cstring>

using kx4::CommandMode;

namespace {

// The summary of one capture, or an empty string (with a message) when it cannot be made.
QString summarise(const QString &path, CommandMode mode = CommandMode::Runs)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(path));
        return {};
    }
    // The capture is replayed under its file name in the given mode. Any failure met while
    // replaying gives an empty result, so no partial summary is printed or written.
    const CaptureReplay replay = ReplayCapture(QFileInfo(path).fileName(), file.readAll(), mode);
    if (!replay.failures.isEmpty()) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(path), qPrintable(replay.failures.join("; ")));
        return {};
    }
    return Format(replay.summary);
}

int writeAll(const QString &outDir, const QString &nmeaDir)
{
    // Only regular files matching *.log, sorted by name. An empty list is an error with status 1,
    // not a run that writes nothing.
    const QStringList logs = QDir(nmeaDir).entryList({"*.log"}, QDir::Files, QDir::Name);
    if (logs.isEmpty()) {
        std::fprintf(stderr, "no captures in %s\n", qPrintable(nmeaDir));
        return 1;
    }
    for (const QString &log : logs) {
        // Each capture yields two files, one per mode, named by SummaryFileName.
        for (CommandMode mode : {CommandMode::Runs, CommandMode::Lines}) {
            const QString summary = summarise(QDir(nmeaDir).filePath(log), mode);
            QFile out(QDir(outDir).filePath(SummaryFileName(log, mode)));
            // An empty summary, a file that cannot be opened or a write shorter than the UTF-8
            // bytes stops the whole run with status 1. Summaries already written stay as they are.
            if (summary.isEmpty() || !out.open(QIODevice::WriteOnly | QIODevice::Truncate)
                || out.write(summary.toUtf8()) != summary.toUtf8().size()) {
                std::fprintf(stderr, "no summary written for %s\n", qPrintable(out.fileName()));
                return 1;
            }
            std::printf("%s\n", qPrintable(out.fileName()));
        }
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    // Only exactly four arguments beginning with --write choose the writing form. --write with any
    // other count falls to the next test and gets the usage message with status 2, as does any
    // other first argument starting with '-'.
    if (argc == 4 && std::strcmp(argv[1], "--write") == 0)
        return writeAll(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    if (argc < 2 || argv[1][0] == '-') {
        std::fprintf(stderr, "usage: %s --write OUTDIR NMEA_DIR | %s LOG...\n", argv[0], argv[0]);
        return 2;
    }
    // Summaries go to standard output in argument order, always in runs mode. The first log that
    // cannot be summarised stops with status 1, after the earlier summaries were already printed.
    for (int i = 1; i < argc; ++i) {
        const QString summary = summarise(QString::fromLocal8Bit(argv[i]));
        if (summary.isEmpty())
            return 1;
        std::fputs(summary.toUtf8().constData(), stdout);
    }
    return 0;
}
