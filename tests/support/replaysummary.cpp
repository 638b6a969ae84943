/*
 * Turns a captured device stream into replay input for a command mode, and turns a program's
 * reports into a summary whose sizes and hashes do not depend on generated report names. Format
 * writes nine fixed lines in one order, followed by one numbered line per report. ParseSummary
 * reads that layout back and rejects any other order, key or count of fixed lines.
 */
#include "replaysummary.h"

#include <QCryptographicHash>
#include <QStringList>
#include <QTextStream>

using kx4::CommandMode;
using kx4::CommandModeName;

namespace {

const QByteArray kConfirmPrefix = "file: Report";

// The normalised form of one line (without its LF, with any CR), or the line itself.
QByteArray normaliseLine(const QByteArray &line)
{
    const bool cr = line.endsWith('\r');
    const QByteArray text = cr ? line.chopped(1) : line;
    for (const char *kind : {".csv", ".txt"}) {
        const QByteArray suffix = QByteArray(kind) + " saved.";
        if (text.startsWith(kConfirmPrefix) && text.endsWith(suffix)
            && text.size() >= kConfirmPrefix.size() + suffix.size())
            return kConfirmPrefix + suffix + (cr ? "\r" : "");
    }
    return line;
}

} // namespace

QByteArray StripLeadingComments(const QByteArray &capture)
{
    qsizetype at = 0;
    // Only '#' lines at the very start count as comments; a comment line without a final LF means
    // the capture is comments alone, so nothing is left.
    while (at < capture.size() && capture[at] == '#') {
        const qsizetype lf = capture.indexOf('\n', at);
        if (lf < 0)
            return {};
        at = lf + 1;
    }
    return capture.mid(at);
}

QByteArray ReplayInput(const QByteArray &capture, CommandMode mode)
{
    const QByteArray output = StripLeadingComments(capture);
    switch (mode) {
    case CommandMode::Runs: return output + "~***\r\n";
    case CommandMode::Lines:
        // In line mode an unterminated last line gets a CRLF first, so "abc" becomes
        // "abc\r\n***\r\n"; runs mode appends "~***\r\n" and off mode adds nothing.
        return output + (output.isEmpty() || output.endsWith('\n') ? "" : "\r\n") + "***\r\n";
    case CommandMode::Off: break;
    }
    return output;
}

QString SummaryFileName(const QString &capture, CommandMode mode)
{
    // Runs mode leaves the mode out: "a.cap" gives "a.cap.summary", and any other mode gives
    // "a.cap.<mode name>.summary".
    if (mode == CommandMode::Runs)
        return capture + QStringLiteral(".summary");
    const std::string_view name = CommandModeName(mode);
    return capture + QLatin1Char('.') + QLatin1String(name.data(), qsizetype(name.size()))
           + QStringLiteral(".summary");
}

QByteArray NormaliseReportNames(const QByteArray &bytes)
{
    QByteArray out;
    out.reserve(bytes.size());
    qsizetype at = 0;
    while (at < bytes.size()) {
        qsizetype lf = bytes.indexOf('\n', at);
        const qsizetype end = lf < 0 ? bytes.size() : lf;
        out += normaliseLine(bytes.mid(at, end - at));
        // A last piece without an LF gets none, so the output ends as the input did.
        if (lf >= 0)
            out += '\n';
        // end + 1 steps past the LF, or past the end of the bytes, which ends the loop.
        at = end + 1;
    }
    return out;
}

QByteArray Sha256Hex(const QByteArray &bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

ReplayReport SummariseReport(const QString &kind, const QByteArray &content)
{
    const QByteArray normalised = NormaliseReportNames(content);
    // Size and hash are both taken from the normalised bytes.
    return {kind, normalised.size(), Sha256Hex(normalised)};
}

QString Format(const ReplaySummary &s)
{
    QString text;
    QTextStream out(&text);
    out << "capture: " << s.capture << '\n'
        << "input_bytes: " << s.inputBytes << '\n'
        << "lines_appended: " << s.linesAppended << '\n'
        << "clears: " << s.clears << '\n'
        << "csv_reports: " << s.csvReports << '\n'
        << "txt_reports: " << s.txtReports << '\n'
        << "view_lines: " << s.viewLines << '\n'
        << "view_sha256: " << s.viewSha256 << '\n'
        << "final_report_sha256: " << s.finalReportSha256 << '\n';
    for (std::size_t i = 0; i < s.reports.size(); ++i) {
        const ReplayReport &r = s.reports[i];
        // Reports are numbered from 1, in the order of the list.
        out << "report: " << (i + 1) << ' ' << r.kind << ' ' << r.bytes << ' ' << r.sha256 << '\n';
    }
    return text;
}

namespace {

bool parseReport(const QString &value, std::size_t expectedIndex, ReplayReport &report)
{
    const QStringList fields = value.split(QLatin1Char(' '));
    bool indexOk = false;
    bool bytesOk = false;
    // The index must be the next one expected: the third report line must begin with "3 ".
    if (fields.size() != 4 || fields[0].toULongLong(&indexOk) != expectedIndex || !indexOk)
        return false;
    report = {fields[1], fields[2].toLongLong(&bytesOk), fields[3].toLatin1()};
    return bytesOk && (report.kind == QLatin1String("csv") || report.kind == QLatin1String("txt"));
}

bool parseCount(const QString &value, qint64 &count)
{
    bool ok = false;
    count = value.toLongLong(&ok);
    return ok;
}

} // namespace

std::optional<ReplaySummary> ParseSummary(const QString &text)
{
    ReplaySummary s;
    const std::pair<const char *, qint64 *> counts[] = {
        {"input_bytes", &s.inputBytes}, {"lines_appended", &s.linesAppended},
        {"clears", &s.clears},          {"csv_reports", &s.csvReports},
        {"txt_reports", &s.txtReports}, {"view_lines", &s.viewLines}};
    QStringList lines = text.split(QLatin1Char('\n'));
    // Format ends with an LF, which leaves an empty last piece after the split.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    // The nine fixed lines are required; report lines are optional.
    if (lines.size() < 9)
        return std::nullopt;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(QLatin1String(": "));
        if (colon < 0)
            return std::nullopt;
        const QString key = lines[i].left(colon);
        const QString value = lines[i].mid(colon + 2);
        bool ok = true;
        // i == 0 is the capture, 1 to 6 are the counts in the table's order, 7 and 8 are the
        // hashes, and every later line must be a report; any key out of place rejects the whole
        // text.
        if (i == 0)
            ok = key == QLatin1String("capture") && !(s.capture = value).isEmpty();
        else if (i <= 6)
            ok = key == QLatin1String(counts[i - 1].first) && parseCount(value, *counts[i - 1].second);
        else if (i == 7)
            ok = key == QLatin1String("view_sha256") && !(s.viewSha256 = value.toLatin1()).isEmpty();
        else if (i == 8)
            ok = key == QLatin1String("final_report_sha256")
                 && !(s.finalReportSha256 = value.toLatin1()).isEmpty();
        else if ((ok = key == QLatin1String("report"))) {
            const std::size_t index = s.reports.size() + 1;
            // The entry is added before it is parsed; a failed parse discards the whole summary,
            // so a half-filled entry is never returned.
            ok = parseReport(value, index, s.reports.emplace_back());
        }
        if (!ok)
            return std::nullopt;
    }
    return s;
}
