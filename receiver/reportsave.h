#pragma once
// The report save: writes everything the text view holds into a new file named after the local
// time, asks the desktop to open it, and confirms the save in the view.

#include "platform/freespace.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <memory>

namespace kx4 {

class Clock;
class ReportSink;
class ShellOpener;
class TextLines;

enum class ReportKind { Csv, Text };

class ReportSave final {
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
    // Nothing is then opened or confirmed. The confirmation is an empty line, then "file:
    // <name> saved."; `beforeConfirm`, when given, runs once the file is written and opened and
    // before those lines are appended (a command that ends there, not after them).
    QString Save(ReportKind kind, const std::function<void()> &beforeConfirm = {});

    // The operator's save: writes the view into the file `path`, written, synced and named as
    // a report is and under the same floor, and confirms it; nothing is opened. The name is
    // taken exclusively, so a file that is there throws EFCreateError, unless `replace` (the
    // operator confirmed overwriting it): the report then replaces it in one rename. Throws
    // as Save does; returns the file's name (no directory).
    QString SaveAs(const QString &path, bool replace);
    // The name a save of `kind` would give its report now, suffix included.
    QString NextName(ReportKind kind) const;
    const QString &Directory() const { return m_directory; }

    // "Report" + stamp + extension, the name before any suffix for a taken name.
    static QString BaseName(ReportKind kind, const QDateTime &at);

private:
    // How a written report gets its name: the first free suffix, exactly the one asked for, or
    // over what has it.
    enum class Naming { FirstFree, Exactly, Over };
    // Writes the view into a new report of `sink`, which stores into `folder`, and names it
    // from `baseName`; returns the name.
    QString WriteReport(ReportSink &sink, const QString &folder, const QString &baseName,
                        Naming naming) const;
    // False when the report would leave less than the free-space floor in `folder`.
    bool RoomForReport(const QString &folder) const;
    // Asks the desktop to open the report `name` of `kind` in the directory.
    void Open(ReportKind kind, const QString &name);
    // Appends the confirmation lines of the report `name`.
    void Confirm(const QString &name);

    TextLines &m_lines;
    ShellOpener &m_opener;
    const Clock &m_clock;
    QString m_directory;
    FreeSpaceQuery m_freeSpace;
    std::unique_ptr<ReportSink> m_folder; // the files in the directory, unless SetSink
    ReportSink *m_sink;
};

} // namespace kx4
