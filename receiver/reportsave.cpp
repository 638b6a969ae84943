#include "receiver/reportsave.h"

#include "platform/clock.h"
#include "platform/datetimeformat.h"
#include "platform/exceptions.h"
#include "platform/shellopener.h"
#include "platform/viewtext.h"
#include "receiver/reportsink.h"
#include "receiver/textlines.h"

#include <QDir>
#include <QFileInfo>
#include <QIODevice>
#include <QScopeGuard>

namespace kx4 {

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

QString ReportSave::Save(ReportKind kind, const std::function<void()> &beforeConfirm)
{
    const QString name = WriteReport(*m_sink, m_directory, BaseName(kind, m_clock.Now()), Naming::FirstFree);
    Open(kind, name);
    if (beforeConfirm)
        beforeConfirm();
    Confirm(name);
    return name;
}

void ReportSave::Open(ReportKind kind, const QString &name)
{
    // The file's full path: the process's current folder may be gone by now (removed and made
    // anew), and a name relative to it would open nothing.
    const QString path = QDir(m_directory).absoluteFilePath(name);
    if (kind == ReportKind::Csv)
        m_opener.Open(path, QString());
    else
        m_opener.Open(QStringLiteral("write.exe"), path);
}

QString ReportSave::SaveAs(const QString &path, bool replace)
{
    const QFileInfo target(path);
    FolderReportSink folder(target.absolutePath());
    const QString name = WriteReport(folder, target.absolutePath(), target.fileName(),
                                     replace ? Naming::Over : Naming::Exactly);
    Confirm(name);
    return name;
}

QString ReportSave::NextName(ReportKind kind) const
{
    const QString baseName = BaseName(kind, m_clock.Now());
    const QDir folder(m_directory);
    for (int n = 1;; ++n) {
        const QString name = candidateName(baseName, n);
        const QFileInfo file(folder.filePath(name));
        if (!file.exists() && !file.isSymLink())
            return name;
    }
}

QString ReportSave::WriteReport(ReportSink &sink, const QString &folder, const QString &baseName,
                                Naming naming) const
{
    if (!RoomForReport(folder))
        throw EWriteError("Failed to Save Stream");
    const std::unique_ptr<QIODevice> report = sink.CreateNew(baseName);
    if (!report)
        throw EFCreateError("Cannot create file " + baseName.toStdString());
    // The report is ours alone until it is named: a write that fails part way removes it, so
    // no truncated report is ever left under a report's name.
    auto discard = qScopeGuard([&] { sink.Discard(*report); });
    m_lines.SaveToStream(*report);
    if (!sink.Finish(*report))
        throw EWriteError("Failed to Save Stream");
    // Named exclusively: a name that exists, or that another program took while the report was
    // written, moves on to the next suffix instead of replacing that file; only a file the
    // operator chose to overwrite is replaced.
    for (int n = 1;; ++n) {
        const QString name = candidateName(baseName, n);
        const ReportSink::Naming named = naming == Naming::Over ? sink.Replace(*report, name)
                                                                : sink.Name(*report, name);
        if (named == ReportSink::Naming::Named) {
            discard.dismiss();
            return name;
        }
        if (named == ReportSink::Naming::Refused || naming != Naming::FirstFree)
            throw EFCreateError("Cannot create file " + name.toStdString());
    }
}

bool ReportSave::RoomForReport(const QString &folder) const
{
    const std::optional<DiskSpace> space = m_freeSpace(folder);
    return !space || LeavesFloorFree(*space, m_lines.ByteSize());
}

void ReportSave::Confirm(const QString &name)
{
    m_lines.Add(std::string_view(), LineSource::Program);
    m_lines.Add(ViewBytes(QStringLiteral("file: ") + name + QStringLiteral(" saved.")),
                LineSource::Program);
}

} // namespace kx4
