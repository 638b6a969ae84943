#include "receiver/reportsave.h"

#include "platform/clock.h"
#include "platform/datetimeformat.h"
#include "platform/exceptions.h"
#include "platform/shellopener.h"
#include "receiver/receivestate.h"
#include "receiver/reportsink.h"
#include "receiver/textlines.h"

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

// Counts what is written to it: the size of the view's content before any file exists.
class ByteCounter final : public QIODevice {
public:
    ByteCounter() { open(QIODevice::WriteOnly | QIODevice::Unbuffered); }
    qint64 Count() const { return m_count; }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *, qint64 size) override
    {
        m_count += size;
        return size;
    }

private:
    qint64 m_count = 0;
};

} // namespace

ReportSave::ReportSave(ReceiveState &state, TextLines &lines, ShellOpener &opener,
                       const Clock &clock, QString directory, FreeSpaceQuery freeSpace)
    : m_state(state), m_lines(lines), m_opener(opener), m_clock(clock),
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
    // The command is over however the save ends: the next line starts clean instead of every
    // line feed retrying a save with a count stuck at 3. A CSV report resets after its
    // confirmation lines, a text report before them as well.
    const auto over = qScopeGuard([this] { m_state.ResetLineAndMarkers(); });
    const QString name = WriteReport(BaseName(kind, m_clock.Now()));
    if (kind == ReportKind::Csv) {
        m_opener.Open(name, QString());
    } else {
        m_opener.Open(QStringLiteral("write.exe"), name);
        m_state.ResetLineAndMarkers();
    }
    AddConfirmation(QStringLiteral("file: ") + name + QStringLiteral(" saved."));
    return name;
}

QString ReportSave::WriteReport(const QString &baseName) const
{
    if (!RoomForReport())
        throw EWriteError("Failed to Save Stream");
    // Created exclusively: a name that exists, or that another program takes between the
    // check and the create, moves on to the next suffix instead of replacing that file.
    for (int n = 1;; ++n) {
        const QString name = candidateName(baseName, n);
        const std::unique_ptr<QIODevice> report = m_sink->CreateNew(name);
        if (!report) {
            if (m_sink->IsTaken(name))
                continue;
            throw EFCreateError("Cannot create file " + name.toStdString());
        }
        // The report is ours alone: a write that fails part way removes it, so no truncated
        // report is ever left under a report's name.
        auto discard = qScopeGuard([&] { m_sink->Discard(*report, name); });
        m_lines.SaveToStream(*report);
        if (!m_sink->Finish(*report))
            throw EWriteError("Failed to Save Stream");
        discard.dismiss();
        return name;
    }
}

bool ReportSave::RoomForReport() const
{
    const std::optional<DiskSpace> space = m_freeSpace(m_directory);
    if (!space)
        return true;
    ByteCounter content;
    m_lines.SaveToStream(content);
    return LeavesFloorFree(*space, content.Count());
}

void ReportSave::AddConfirmation(const QString &confirmation)
{
    m_lines.Add(std::string_view());
    const QByteArray bytes = confirmation.toLocal8Bit();
    m_lines.Add(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}
