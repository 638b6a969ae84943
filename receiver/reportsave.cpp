#include "receiver/reportsave.h"

#include "platform/clock.h"
#include "platform/datetimeformat.h"
#include "platform/exceptions.h"
#include "platform/shellopener.h"
#include "platform/viewtext.h"
#include "receiver/reportsink.h"
#include "receiver/textlines.h"

#include <QDir>
#include <QIODevice>
#include <QScopeGuard>

namespace {

QString extension(ReportKind kind)
{
    return kind == ReportKind::Csv ? QStringLiteral(".csv") : QStringLiteral(".txt");
}

// The n-th candidate for a report's name: the base name, then Report<stamp>_2.csv, _3, ...
QString candidateName(const QString &baseName, int n)
{
    if (n == 1)
        return baseName;
    const qsizetype dot = baseName.lastIndexOf(QLatin1Char('.'));
    return baseName.left(dot) + QLatin1Char('_') + QString::number(n) + baseName.mid(dot);
}

} // namespace

ReportSave::ReportSave(TextLines &lines, ShellOpener &opener, const Clock &clock,
                       QString directory, FreeSpaceQuery freeSpace)
    : m_lines(lines), m_opener(opener), m_clock(clock),
      m_directory(std::move(directory)), m_freeSpace(std::move(freeSpace)),
      m_folder(std::make_unique<FolderReportSink>(m_directory)), m_sink(m_folder.get())
{
}

ReportSave::~ReportSave() = default;

void ReportSave::SetSink(ReportSink &sink)
{
    m_sink = &sink;
}

QString ReportSave::BaseName(ReportKind kind, const QDateTime &at)
{
    return QStringLiteral("Report")
           + FormatDateTime(kReportStampPattern, at, FormatSettings::Fallback()) + extension(kind);
}

QString ReportSave::Save(ReportKind kind)
{
    const QString name = WriteAndOpen(kind);
    Confirm(name);
    return name;
}

QString ReportSave::WriteAndOpen(ReportKind kind)
{
    const QString name = WriteReport(BaseName(kind, m_clock.Now()));
    // The file's full path: the process's current folder may be gone by now (removed and made
    // anew), and a name relative to it would open nothing.
    const QString path = QDir(m_directory).absoluteFilePath(name);
    if (kind == ReportKind::Csv)
        m_opener.Open(path, QString());
    else
        m_opener.Open(QStringLiteral("write.exe"), path);
    return name;
}

QString ReportSave::WriteReport(const QString &baseName) const
{
    if (!RoomForReport())
        throw EWriteError("Failed to Save Stream");
    const std::unique_ptr<QIODevice> report = m_sink->CreateNew(baseName);
    if (!report)
        throw EFCreateError("Cannot create file " + baseName.toStdString());
    // The report is ours alone until it is named: a write that fails part way removes it, so
    // no truncated report is ever left under a report's name.
    auto discard = qScopeGuard([&] { m_sink->Discard(*report); });
    m_lines.SaveToStream(*report);
    if (!m_sink->Finish(*report))
        throw EWriteError("Failed to Save Stream");
    // Named exclusively: a name that exists, or that another program took while the report was
    // written, moves on to the next suffix instead of replacing that file.
    for (int n = 1;; ++n) {
        const QString name = candidateName(baseName, n);
        switch (m_sink->Name(*report, name)) {
        case ReportSink::Naming::Named:
            discard.dismiss();
            return name;
        case ReportSink::Naming::Taken:
            continue;
        case ReportSink::Naming::Refused:
            throw EFCreateError("Cannot create file " + name.toStdString());
        }
    }
}

bool ReportSave::RoomForReport() const
{
    const std::optional<DiskSpace> space = m_freeSpace(m_directory);
    return !space || LeavesFloorFree(*space, m_lines.ByteSize());
}

void ReportSave::Confirm(const QString &name)
{
    m_lines.Add(std::string_view(), LineSource::Program);
    m_lines.Add(ViewBytes(QStringLiteral("file: ") + name + QStringLiteral(" saved.")),
                LineSource::Program);
}
