#pragma once
// The order in which the program wrote its reports, told from their names alone. File times
// are too coarse for it: a flood of saves ends several reports within one millisecond. A name
// is "Report" + dd-mm-yyyy_hh-nn-ss + an optional _N for a taken name + ".csv" or ".txt", and
// each kind counts its suffixes apart, so only reports of one kind have an order: by the stamp,
// then by the suffix (none, _2, _3, ..., _10, ...).

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

struct ReportName {
    QString kind;       // "csv" or "txt"
    QDateTime stamp;    // local time, to the second
    int suffix = 1;     // 1 for the name without one
};

// The parts of `fileName`, or nothing for a name that is not a report's.
std::optional<ReportName> ParseReportName(const QString &fileName);

// The reports among `fileNames` of `kind` ("csv" or "txt"), oldest first; other names are left
// out.
QStringList ReportsOfKind(const QStringList &fileNames, const QString &kind);
