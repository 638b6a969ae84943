// Load and bad input: a burst past the view's capacity, every bad payload against the in-memory
// interpreter, and a day of a 1 Hz receiver played compressed.

#include "scenario.h"

#include "tests/receiver/capturereplay.h"
#include "tests/support/reportorder.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QElapsedTimer>
#include <QThread>

#include <algorithm>
#include <csignal>
#include <iterator>

namespace {

struct Started {
    Pty device;
    std::unique_ptr<ReceiverProcess> receiver;
};

bool start(const FaultPaths &paths, Started &s, const QStringList &wrapper = {}, const QStringList &options = {})
{
    s.receiver = std::make_unique<ReceiverProcess>(paths.receiver, options + QStringList{"--connect", s.device.SlavePath()},
                                                  FaultOptions(wrapper));
    return s.receiver->OpenAndReceive(s.device);
}

struct Fed {
    qint64 sent = 0;
    QString pace;
};

// 300 MB of 100-byte lines, as fast as the program takes them, at most 180 s long.
Fed feed300MB(Pty &device)
{
    const QByteArray chunk = PlainLines(10000, 98); // 1 MB
    const QDeadlineTimer deadline(180000);
    QElapsedTimer timer;
    timer.start();
    qint64 sent = 0, fullAfterMs = -1;
    while (sent < 300'000'000 && !deadline.hasExpired() && device.Write(chunk)) {
        sent += chunk.size();
        // A 100-byte line costs the view 106 bytes of its capacity: 6 of them its index entry.
        if (fullAfterMs < 0 && sent / 100 * 106 >= 256 * 1024 * 1024)
            fullAfterMs = timer.elapsed();
    }
    return {sent, QStringLiteral("%1 MB in %2 s, ").arg(sent / 1000000).arg(timer.elapsed() / 1000)
                      + (fullAfterMs < 0 ? QStringLiteral("the view never full")
                                         : QStringLiteral("the view full after %1 s").arg(fullAfterMs / 1000))};
}

// The bytes of what was sent that the view does not hold: it holds only whole 100-byte lines.
qint64 refusedBytes(qint64 sent, const QByteArray &view)
{
    return sent - std::count(view.begin(), view.end(), '\n') * 100;
}

Outcome burst(const FaultPaths &paths)
{
    Checks check;
    Started s;
    if (!check(start(paths, s), "did not start receiving"))
        return check.Result({});
    const auto [sent, pace] = feed300MB(s.device);
    check(sent >= 300'000'000, QStringLiteral("only ") + pace);
    const QByteArray view = s.receiver->Report(s.device, 120000);
    const int entries = CountEntries(view, "EOutOfResources");
    check(s.receiver->Running(), "the program ended");
    check(view.size() <= 256 * 1024 * 1024 + 1024 * 1024, "the view passed its capacity");
    check(entries == 1, QStringLiteral("the full view was logged %1 times").arg(entries));
    return check.Result({.bytesLost = refusedBytes(sent, view), .entries = entries,
                         .peakRssKb = s.receiver->Figures().peakKb},
                        pace + QStringLiteral("; bytes lost: refused past the capacity"));
}

// The burst with the process's address space limited to 400 MiB, as a small machine or a
// cgroup limit has it: the view must refuse what it cannot hold as a full view does (one
// "RichEdit line insertion error" entry), the program must go on receiving, and a clear must
// bring the view back.
Outcome outOfMemory(const FaultPaths &paths)
{
    Checks check;
    Started s;
    if (!check(start(paths, s, {"prlimit", "--as=419430400", "--"}), "did not start receiving"))
        return check.Result({});
    const auto [sent, pace] = feed300MB(s.device);
    if (!s.receiver->Running()) {
        check(false, QStringLiteral("the program ended (%1) after %2; its lock file %3")
                         .arg(s.receiver->HowEnded(), pace,
                              s.receiver->LeftLockFile() ? "left" : "removed"));
        return check.Result({.bytesLost = sent});
    }
    check(sent >= 300'000'000, QStringLiteral("only ") + pace);
    const QByteArray full = s.receiver->Report(s.device, 120000);
    const int entries = CountEntries(full, "EOutOfResources");
    check(s.receiver->Running(), QStringLiteral("the program ended while saving the full view"));
    check(entries == 1, QStringLiteral("the full view was logged %1 times").arg(entries));
    check(full.contains("\r\nRichEdit line insertion error\r\n"), "no \"RichEdit line insertion error\" entry");
    const QByteArray after = PlainLines(100, 60, 'A');
    s.device.Write("~~~\r\n" + after);
    const QByteArray cleared = s.receiver->Report(s.device);
    check(cleared == after, "after a clear the view does not hold just what came since");
    const qint64 rss = s.receiver->Figures().peakKb;
    check(s.receiver->Stop(SIGTERM) == 0, "no clean end");
    check(!s.receiver->LeftLockFile(), "the port's lock file was left");
    return check.Result({.bytesLost = refusedBytes(sent, full), .entries = entries, .peakRssKb = rss},
                        pace + QStringLiteral("; bytes lost: refused past what the memory held"));
}

QByteArray payload(const char *name)
{
    const QByteArray kind(name);
    QByteArray bytes;
    if (kind == "every byte value")
        for (int round = 0; round < 4; ++round)
            for (int b = 0; b < 256; ++b)
                bytes.append(char(b));
    if (kind == "1 MB without a line feed")
        bytes = QByteArray(1'000'000, 'x');
    if (kind == "NUL flood")
        bytes = QByteArray(1'000'000, '\0') + "after\r\n" + QByteArray(1000, '\0');
    if (kind == "lone CRs")
        bytes = QByteArray(100'000, '\r') + "line\rline\r\n";
    if (kind == "marker floods")
        bytes = QByteArray(100'000, '*') + QByteArray(100'000, '~') + "\r\n"
                + QByteArray(300, '^') + QByteArray("**\n~~\n^^x").repeated(1000);
    return bytes;
}

// The reports of one kind, oldest first, summarised as the replay does.
std::vector<ReplayReport> summariesOfKind(const ReceiverProcess &receiver, const QStringList &names,
                                          const QString &kind)
{
    std::vector<ReplayReport> reports;
    for (const QString &name : ReportsOfKind(names, kind))
        reports.push_back(SummariseReport(kind, receiver.ReportContent(name)));
    return reports;
}

std::vector<ReplayReport> expectedOfKind(const std::vector<ReplayReport> &reports, const QString &kind)
{
    std::vector<ReplayReport> ofKind;
    std::copy_if(reports.begin(), reports.end(), std::back_inserter(ofKind),
                 [&kind](const ReplayReport &report) { return report.kind == kind; });
    return ofKind;
}

// Every report the program writes for the payload, each kind in the order it was written,
// summarised as the replay does. CSV and text reports count their suffixes apart, so only
// within a kind do the names give an order.
Outcome badInput(const FaultPaths &paths, const char *name)
{
    Checks check;
    const QByteArray bytes = payload(name);
    const CaptureReplay expected = ReplayCapture(QString::fromLatin1(name), bytes);
    check(expected.failures.isEmpty(), "the reference met failures");
    Started s;
    if (!check(start(paths, s), "did not start receiving"))
        return check.Result({});
    const QStringList before = s.receiver->ReportNames();
    s.device.Write(bytes + "~***\r\n");
    const QStringList kinds = {QStringLiteral("csv"), QStringLiteral("txt")};
    // Until every report is there and complete: the last one may still be written.
    const QDeadlineTimer deadline(60000);
    bool same = false;
    qsizetype written = 0;
    while (!same && !deadline.hasExpired()) {
        QStringList names = s.receiver->ReportNames();
        names.removeIf([&before](const QString &report) { return before.contains(report); });
        written = names.size();
        same = std::all_of(kinds.begin(), kinds.end(), [&](const QString &kind) {
            return summariesOfKind(*s.receiver, names, kind)
                   == expectedOfKind(expected.summary.reports, kind);
        });
        if (!same)
            QThread::msleep(200);
    }
    check(same, QStringLiteral("%1 reports, %2 expected, or their content differs")
                    .arg(written).arg(expected.summary.reports.size()));
    return check.Result({.bytesLost = same ? 0 : bytes.size(), .entries = 0,
                         .peakRssKb = s.receiver->Figures().peakKb},
                        QStringLiteral("%1 report%2 identical")
                            .arg(written)
                            .arg(written == 1 ? "" : "s"));
}

// One fix of a 1 Hz receiver: four sentences without checksums, so without markers.
QByteArray fix(int second)
{
    const QByteArray t = QByteArray::number(second / 3600 % 24).rightJustified(2, '0')
                         + QByteArray::number(second / 60 % 60).rightJustified(2, '0')
                         + QByteArray::number(second % 60).rightJustified(2, '0');
    return "$GPGGA," + t + ".00,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,\r\n"
           "$GPGSA,A,3,04,05,,09,12,,,24,,,,,2.5,1.3,2.1\r\n"
           "$GPGSV,2,1,08,01,40,083,46,02,17,308,41,12,07,344,39,14,22,228,45\r\n"
           "$GPRMC," + t + ".00,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W\r\n";
}

// What ReceiverProcess::StartReceiving sends before a scenario's own bytes: forced saves until one
// is seen, then a sentinel report and a clear.
bool onlyStartingBytes(QByteArray bytes)
{
    const QByteArray settle = "~~~\r\nsettled\r\n~***\r\n~~~\r\n";
    if (!bytes.endsWith(settle))
        return false;
    bytes.chop(settle.size());
    return !bytes.isEmpty() && bytes.replace("~***\r\n", "").isEmpty();
}

// The record a program left in its folder once it has ended: only the starting bytes, then
// exactly `sent`.
QString recordCheck(const ReceiverProcess &receiver, const QByteArray &sent)
{
    QFile file(QDir(receiver.Folder()).filePath(QStringLiteral("drive.log")));
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("no record");
    const QByteArray record = file.readAll();
    if (!record.endsWith(sent) || !onlyStartingBytes(record.left(record.size() - sent.size())))
        return QStringLiteral("the record (%1 bytes) is not what was sent (%2 bytes after the start)")
            .arg(record.size()).arg(sent.size());
    return {};
}

// 24 hours of fixes with a clear every hour, as fast as the program takes them; the memory
// must stay bounded by an hour of the view's content, not grow with the day. Recording, the
// record must also hold every byte sent, and nothing else.
Outcome soak(const FaultPaths &paths, bool recording)
{
    Checks check;
    Started s;
    const QStringList options = recording ? QStringList{"--record", "drive.log"} : QStringList{};
    if (!check(start(paths, s, {}, options), "did not start receiving"))
        return check.Result({});
    const qint64 startRss = s.receiver->Figures().rssKb;
    qint64 peak = 0, afterTwoHours = 0, sentAfterTwoHours = 0;
    QByteArray sent;
    const QDeadlineTimer deadline(600000);
    for (int hour = 0; hour < 24 && !deadline.hasExpired(); ++hour) {
        QByteArray data;
        for (int second = hour * 3600; second < (hour + 1) * 3600; ++second)
            data += fix(second);
        data += "~~~\r\n";
        check(s.device.Write(data), "the device write failed");
        if (recording)
            sent += data;
        if (hour > 1)
            sentAfterTwoHours += data.size();
        for (int i = 0; i < 5; ++i, QThread::msleep(100))
            peak = std::max(peak, s.receiver->Figures().rssKb);
        if (hour == 1)
            afterTwoHours = peak;
    }
    const QByteArray lastHour = fix(86399);
    s.device.Write(lastHour);
    const QByteArray view = s.receiver->Report(s.device);
    check(!deadline.hasExpired(), "the day took longer than 10 minutes");
    check(view.contains(lastHour) && view.size() < 2 * lastHour.size() + 1000,
          "the view does not hold just what came after the last clear");
    // Cleared lines that stayed in memory would grow it by what the rest of the day sent.
    const qint64 growthBoundKb = sentAfterTwoHours / 4 / 1024;
    check(peak - afterTwoHours < growthBoundKb,
          QStringLiteral("memory grew by %1 kB after the first hours (bound %2 kB)")
              .arg(peak - afterTwoHours).arg(growthBoundKb));
    QString detail = QStringLiteral("RSS %1 kB at start, %2 kB after 2 h, %3 kB peak; %4 kB sent after 2 h")
                         .arg(startRss).arg(afterTwoHours).arg(peak).arg(sentAfterTwoHours / 1024);
    qint64 lost = view.contains(lastHour) ? 0 : lastHour.size();
    if (recording) {
        check(s.receiver->Stop(SIGTERM) == 0, "no clean end");
        const QString record = recordCheck(*s.receiver, sent + lastHour + "~***\r\n");
        check(record.isEmpty(), record);
        lost = record.isEmpty() ? lost : sent.size();
        detail += QStringLiteral("; the record %1 kB, as sent").arg(sent.size() / 1024);
    }
    return check.Result({.bytesLost = lost, .entries = CountEntries(view), .peakRssKb = peak}, detail);
}

} // namespace

std::vector<Scenario> LoadScenarios()
{
    std::vector<Scenario> scenarios;
    for (const char *name : {"every byte value", "1 MB without a line feed", "NUL flood",
                             "lone CRs", "marker floods"})
        scenarios.push_back({QStringLiteral("bad input: %1").arg(name),
                             "the payload, then a forced CSV save",
                             "every report identical to the in-memory interpreter's",
                             [name](const FaultPaths &p) { return badInput(p, name); }});
    scenarios.push_back({"300 MB burst", "300 MB of 100-byte lines as fast as taken",
                         "program up, view within 256 MiB + 1 MiB, the full view logged once",
                         burst});
    scenarios.push_back({"out of memory", "the 300 MB burst under a 400 MiB address-space limit (prlimit --as)",
                         "program up, the refusal logged once (\"RichEdit line insertion error\"), receiving goes on, a clear brings the view back",
                         outOfMemory});
    scenarios.push_back({"compressed soak", "24 h of 1 Hz fixes, a clear every hour, unpaced",
                         "view holds only the last hour, RSS flat after the first hours (growth < 1/4 of the 22 h sent after them)",
                         [](const FaultPaths &p) { return soak(p, false); }});
    scenarios.push_back({"compressed soak, recording", "the compressed soak with --record drive.log",
                         "as the soak, and the record holds every byte sent, byte for byte, once the program has ended",
                         [](const FaultPaths &p) { return soak(p, true); }});
    return scenarios;
}
