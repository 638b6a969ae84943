#pragma once
// The report save: writes everything the text view holds into a new file named after the local
// time, asks the desktop to open it, and confirms the save in the view.

#include "receiver/freespace.h"

#include <QDateTime>
#include <QString>

#include <memory>

class Clock;
class ReportSink;
class ShellOpener;
class TextLines;

enum class ReportKind { Csv, Text };

class ReportSave {
public:
    // Reports are written into `directory` (the process's current directory in the program);
    // `freeSpace` tells the room left there (tests fix it).
    ReportSave(TextLines &lines, ShellOpener &opener, const Clock &clock, QString directory,
               FreeSpaceQuery freeSpace = SystemFreeSpace);
    ~ReportSave();

    // Stores reports in `sink` instead of files in the directory; `sink` outlives the save.
    void SetSink(ReportSink &sink);

    // Saves, opens and confirms a report of `kind`; returns the file name used (no directory).
    // The opener is given the file's absolute path. The report is written in full before it
    // gets its name (reportsink.h); a name already taken gets the first free suffix _2, _3,
    // ...; an existing file is never replaced. Throws EFCreateError or EWriteError when the
    // file cannot be written, and EWriteError, writing nothing, when the report would leave
    // less than the free-space floor (freespace.h); a file that fails part way is removed.
    // Nothing is then opened or confirmed. Save is WriteAndOpen, then Confirm: a caller that
    // ends its command between the two calls them itself.
    QString Save(ReportKind kind);
    QString WriteAndOpen(ReportKind kind);
    // Appends the confirmation lines: an empty line, then "file: <name> saved.".
    void Confirm(const QString &name);

    // "Report" + stamp + extension, the name before any suffix for a taken name.
    static QString BaseName(ReportKind kind, const QDateTime &at);

private:
    // Writes the view into a new report and names it with the first free name from
    // `baseName`; returns the name.
    QString WriteReport(const QString &baseName) const;
    // False when the report would leave less than the free-space floor in the folder.
    bool RoomForReport() const;

    TextLines &m_lines;
    ShellOpener &m_opener;
    const Clock &m_clock;
    QString m_directory;
    FreeSpaceQuery m_freeSpace;
    std::unique_ptr<ReportSink> m_folder; // the files in the directory, unless SetSink
    ReportSink *m_sink;
};
