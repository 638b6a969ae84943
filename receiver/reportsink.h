#pragma once
// Where report files are stored. The program writes them into a folder; the sink is the one
// step of a save that touches the file system, so fuzzing and tests can keep reports in memory
// and fail them at will.
//
// A report is written in full before it gets its name: CreateNew gives a report under no
// report's name, Finish stores every byte of it, and only then does Name give it its name,
// never one that is taken. So a report's name never holds part of a report, whatever ends
// the save (a failed write, a kill, a power loss), and two saves never replace each other.

#include <QString>

#include <memory>

class QIODevice;

namespace kx4 {

class ReportSink {
public:
    enum class Naming { Named, Taken, Refused };

    virtual ~ReportSink() = default;
    // A new report meant for `name`, open for writing and under no report's name yet;
    // nullptr when the store refuses it (the folder cannot be written).
    virtual std::unique_ptr<QIODevice> CreateNew(const QString &name) = 0;
    // Ends the report written into `report`; false when not every byte was stored.
    virtual bool Finish(QIODevice &report) = 0;
    // Gives the finished `report` the name `name`: Named, or Taken when something has that
    // name (a file or a link, even a dangling one; it is left alone and the report stays
    // unnamed), or Refused when the store takes no name at all.
    virtual Naming Name(QIODevice &report, const QString &name) = 0;
    // Gives the finished `report` the name `name` in one step, replacing what has that name:
    // for a file the operator chose to overwrite. Named, or Refused.
    virtual Naming Replace(QIODevice &report, const QString &name) = 0;
    // Drops a report that got no name, after a failed write, end or naming.
    virtual void Discard(QIODevice &report) = 0;
};

// Reports as files in one folder. Each is written unbuffered under a temporary name of its own
// in that folder (TemporaryName), flushed to the disk (fsync), and then given its name
// exclusively: renameat2(RENAME_NOREPLACE), or where the file system has no such rename,
// link(2) and unlink; where it has neither, the name is claimed by an empty file created
// exclusively and the report renamed over it. A temporary file left in the folder is a save
// that was cut short. The folder is not synced after the naming (it costs as much again): a
// power loss right then may leave the whole report under its temporary name, never a part of
// it under its report's name.
class FolderReportSink final : public ReportSink {
public:
    explicit FolderReportSink(QString directory) : m_directory(std::move(directory)) {}
    std::unique_ptr<QIODevice> CreateNew(const QString &name) override;
    bool Finish(QIODevice &report) override;
    Naming Name(QIODevice &report, const QString &name) override;
    Naming Replace(QIODevice &report, const QString &name) override; // rename(2)
    void Discard(QIODevice &report) override;

    // ".<name>.<process id>.partial", and ".<name>.<process id>-<n>.partial" for the n-th try
    // when that is taken: hidden, and told apart from every report's name by its ending.
    static QString TemporaryName(const QString &name, int attempt = 1);

private:
    QString m_directory;
};

} // namespace kx4
