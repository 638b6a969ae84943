#pragma once
// The expected outcome of replaying one device capture (tests/data/<capture>.summary), and the
// normalisation and hashing shared by every replay that checks against it. No window needed.
//
// Report names depend on the clock and on the suffixes of taken names, so every hash is taken
// over bytes whose confirmation lines read "file: Report.csv saved." / "file: Report.txt saved.".

#include "receiver/commandmode.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

struct ReplayReport {
    QString kind;     // "csv" or "txt"
    qint64 bytes = 0; // size of the normalised content
    QByteArray sha256;
    bool operator==(const ReplayReport &) const = default;
};

struct ReplaySummary {
    QString capture;
    qint64 inputBytes = 0;
    qint64 linesAppended = 0; // lines the received text added: not the confirmation lines
    qint64 clears = 0;
    qint64 csvReports = 0;
    qint64 txtReports = 0;
    qint64 viewLines = 0;
    QByteArray viewSha256;
    QByteArray finalReportSha256;
    std::vector<ReplayReport> reports;
    bool operator==(const ReplaySummary &) const = default;
};

// The capture without its leading block of '#' lines; later '#' lines are device output.
QByteArray StripLeadingComments(const QByteArray &capture);
// What a replay feeds in: the device output, then a closing CSV save command, so that the last
// report written is a CSV report of the whole final view. In the runs mode that is "~***\r\n":
// the '~' ends any run of stars under way, which would otherwise swallow the three stars. In
// the lines mode it is "***\r\n" on a line of its own (a CR LF first ends an unterminated last
// line). In the off mode nothing can save, so nothing is added.
QByteArray ReplayInput(const QByteArray &capture, kx4::CommandMode mode = kx4::CommandMode::Runs);
// Where a capture's stored summary lives: <capture>.summary for the runs mode, else
// <capture>.<mode>.summary.
QString SummaryFileName(const QString &capture, kx4::CommandMode mode);

// Every line reading "file: Report<anything>.csv saved." (or .txt) becomes
// "file: Report.csv saved." (or .txt); the rest is copied byte for byte.
QByteArray NormaliseReportNames(const QByteArray &bytes);
QByteArray Sha256Hex(const QByteArray &bytes);
// A report as it goes into a summary: kind, normalised size and hash.
ReplayReport SummariseReport(const QString &kind, const QByteArray &content);

QString Format(const ReplaySummary &summary);
std::optional<ReplaySummary> ParseSummary(const QString &text);
