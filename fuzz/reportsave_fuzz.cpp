// Fuzzes the report save and the line list through their failure paths. The input is a
// program of steps: add a line, clear, change the view's capacity, save a CSV or a text
// report; the first bytes set up a report store that refuses new reports, fills up after so
// many bytes, fails as reports are closed, keeps names taken (suffixes), names no report, sits
// on a nearly full file system (the free-space floor), or is a real folder.
// After every step: a refused line (reported or, once the view is full, silently) leaves the
// view as it was; a save either writes exactly the view and confirms it with two lines, or
// fails with a stream error, leaving the view, the opener and the store as they were (a real
// folder as empty as before: no temporary left); the command is over either way.

#include "fuzz/memoryreportsink.h"
#include "platform/clock.h"
#include "platform/exceptions.h"
#include "platform/shellopener.h"
#include "platform/freespace.h"
#include "receiver/memorylines.h"
#include "receiver/receiveinterpreter.h"
#include "receiver/reportsave.h"
#include "receiver/reportsink.h"
#include "tests/support/failurelist.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>
#include <string>

using kx4::DiskSpace;
using kx4::EOutOfResources;
using kx4::EStreamError;
using kx4::FixedClock;
using kx4::FreeSpaceQuery;
using kx4::MemoryLines;
using kx4::ReceiveInterpreter;
using kx4::ReportKind;
using kx4::ReportSave;
using kx4::ShellOpener;
using kx4::SystemFreeSpace;

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

class CountingOpener final : public ShellOpener {
public:
    void Open(const QString &file, const QString &parameters) override
    {
        last = parameters.isEmpty() ? file : parameters;
        ++opened;
    }
    QString last;
    int opened = 0;
};

const QString &folderPath()
{
    static QTemporaryDir folder(QStringLiteral("/dev/shm/kx4-save-fuzz-XXXXXX"));
    static const QString path = folder.isValid() ? folder.path() : QDir::tempPath();
    return path;
}

// Reads the report back from wherever it was stored; a real file is removed.
std::string reportContent(const MemoryReportSink &memory, bool realFiles, const QString &name)
{
    if (!realFiles)
        return memory.reports.back().second.toStdString();
    QFile file(QDir(folderPath()).filePath(name));
    check(file.open(QIODevice::ReadOnly));
    const std::string content = file.readAll().toStdString();
    file.remove();
    return content;
}

struct Session {
    MemoryLines view;
    qint64 capacity; // the view's, as last set
    CountingOpener opener;
    FixedClock clock{QDateTime(QDate(2011, 7, 1), QTime(0, 0, 0), Qt::UTC)}; // no zone file per stamp
    MemoryReportSink memory;
    bool realFiles;
    ReportSave save;
    FailureList failures;
    ReceiveInterpreter interpreter; // ends the save command however the save ends

    // `room`: bytes free on a 1 MiB file system, or negative for the system's answer.
    Session(ReportStoreOptions options, bool real, qint64 viewCapacity, qint64 room)
        : view(viewCapacity), capacity(viewCapacity), memory(options), realFiles(real),
          save(view, opener, clock, folderPath() + (options.refuseCreate ? "/no" : ""),
               room < 0 ? FreeSpaceQuery(SystemFreeSpace) : [room](const QString &) {
                   return std::optional<DiskSpace>(DiskSpace{1 << 20, room});
               }),
          interpreter(view, save, failures)
    {
        if (!realFiles)
            save.SetSink(memory);
    }

    void SetCapacity(qint64 bytes)
    {
        capacity = bytes;
        view.SetCapacity(bytes);
    }

    // Whether a line of `length` bytes fits after `held`.
    bool Fits(const std::string &held, std::size_t length) const
    {
        return qint64(length) + 2 <= capacity - qint64(held.size());
    }

    void AddLine(std::size_t length, char fill)
    {
        const std::string before = view.Bytes();
        try {
            view.Add(std::string(length, fill));
            // A line that does not fit is refused silently once the view reported being full.
            check(view.Bytes() == (Fits(before, length) ? before + std::string(length, fill) + "\r\n" : before));
        } catch (const EOutOfResources &) {
            check(view.Bytes() == before);
        }
    }

    void Save(ReportKind kind)
    {
        interpreter.Interpret("partial***", 10); // a line on its way, a run no LF ended yet
        const std::string before = view.Bytes();
        const int opened = opener.opened;
        const std::size_t stored = memory.reports.size();
        try {
            const QString name = interpreter.SaveReport(kind);
            check(opener.opened == opened + 1);
            check(reportContent(memory, realFiles, name) == before);
            // Each confirmation line is taken where it fits; a view already full refuses the
            // others silently.
            std::string confirmed = before;
            for (const std::string &line : {std::string(), "file: " + name.toStdString() + " saved."}) {
                if (!Fits(confirmed, line.size()))
                    break;
                confirmed += line + "\r\n";
            }
            check(view.Bytes() == confirmed);
        } catch (const EStreamError &) {
            check(opener.opened == opened && view.Bytes() == before);
            check(memory.reports.size() == stored);
        } catch (const EOutOfResources &) {
            // The report is written and opened; the full view refused its confirmation.
            check(opener.opened == opened + 1);
            if (realFiles)
                QFile::remove(QDir(folderPath()).filePath(opener.last));
        }
        check(interpreter.State().starCount == 0 && interpreter.State().lineLength == 0);
        if (realFiles)
            check(QDir(folderPath()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot));
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 3)
        return 0;
    const ReportStoreOptions options{.refuseCreate = (data[0] & 1) != 0,
                                     .capacity = (data[0] & 2) ? std::int64_t(data[1]) * 8
                                                               : INT64_MAX,
                                     .failFinish = (data[0] & 4) != 0,
                                     .keepNames = (data[0] & 8) != 0,
                                     .refuseName = (data[0] & 0x40) != 0};
    const bool realFiles = (data[0] & 0xf0) == 0 && !(data[0] & 6);
    const qint64 room = (data[0] & 0x30) == 0x30 ? qint64(data[1]) * 4096 : -1;
    Session session(options, realFiles, (data[2] & 1) ? MemoryLines::kUnlimited : data[2] * 4u,
                    room);
    for (std::size_t at = 3; at + 1 < size; at += 2) {
        const std::uint8_t argument = data[at + 1];
        switch (data[at] % 5) {
        case 0: session.AddLine(argument, char(' ' + data[at] / 5 % 64)); break;
        case 1: session.view.Clear(); break;
        case 2: session.SetCapacity(argument * 8u); break;
        case 3: session.Save(ReportKind::Csv); break;
        default: session.Save(ReportKind::Text); break;
        }
    }
    return 0;
}
