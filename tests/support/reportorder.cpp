/*
 * Parses report file names into their kind, stamp and suffix, and lists the reports of one kind in
 * the order they were written. ReportsOfKind parses every name, drops those that do not parse or
 * are of the other kind, and sorts the rest by stamp, then by suffix.
 */
#include "tests/support/reportorder.h"

#include <QRegularExpression>

#include <algorithm>

std::optional<ReportName> ParseReportName(const QString &fileName)
{
    // The pattern is anchored at both ends, so "Report...csv.part" fails. The digit groups only
    // check shape, so "32-13-2009" still matches here and is rejected below as an invalid date.
    static const QRegularExpression pattern(QStringLiteral(
        R"(^Report(\d\d-\d\d-\d{4}_\d\d-\d\d-\d\d)(?:_(\d+))?\.(csv|txt)$)"));
    const QRegularExpressionMatch match = pattern.match(fileName);
    if (!match.hasMatch())
        return std::nullopt;
    const QDateTime stamp =
        QDateTime::fromString(match.captured(1), QStringLiteral("dd-MM-yyyy_hh-mm-ss"));
    if (!stamp.isValid())
        return std::nullopt;
    // A name without a suffix counts as 1, so it sorts before "_2". Suffixes compare as numbers,
    // so "_10" (10) comes after "_2" (2), where text order would put it first.
    const int suffix = match.captured(2).isEmpty() ? 1 : match.captured(2).toInt();
    return ReportName{match.captured(3), stamp, suffix};
}

QStringList ReportsOfKind(const QStringList &fileNames, const QString &kind)
{
    std::vector<std::pair<ReportName, QString>> reports;
    for (const QString &name : fileNames)
        if (const std::optional<ReportName> parsed = ParseReportName(name); parsed && parsed->kind == kind)
            reports.emplace_back(*parsed, name);
    // Sorting on the parsed QDateTime orders reports across days and years. Compared as text,
    // "01-01-2027" would sort before "31-12-2026".
    std::sort(reports.begin(), reports.end(), [](const auto &a, const auto &b) {
        return std::pair(a.first.stamp, a.first.suffix) < std::pair(b.first.stamp, b.first.suffix);
    });
    QStringList ordered;
    for (const auto &report : reports)
        ordered << report.second;
    return ordered;
}
