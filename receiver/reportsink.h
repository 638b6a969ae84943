#pragma once
// Where report files are stored. The program writes them into a folder; the sink is the one
// step of a save that touches the file system, so fuzzing and tests can keep reports in memory
// and fail them at will.

#include <QString>

#include <memory>

class QIODevice;

class ReportSink {
public:
    virtual ~ReportSink() = default;
    // A new report `name` open for writing, never one that exists; nullptr when it cannot be
    // created (the name is taken, or the store refuses it).
    virtual std::unique_ptr<QIODevice> CreateNew(const QString &name) = 0;
    // Whether `name` is taken (a file or a link, even a dangling one).
    virtual bool IsTaken(const QString &name) const = 0;
    // Ends the report written into `report`; false when not every byte was stored.
    virtual bool Finish(QIODevice &report) = 0;
    // Drops the report `name` written into `report`, after a failed write or end.
    virtual void Discard(QIODevice &report, const QString &name) = 0;
};

// Reports as files in one folder, created exclusively and written unbuffered.
class FolderReportSink final : public ReportSink {
public:
    explicit FolderReportSink(QString directory) : m_directory(std::move(directory)) {}
    std::unique_ptr<QIODevice> CreateNew(const QString &name) override;
    bool IsTaken(const QString &name) const override;
    bool Finish(QIODevice &report) override;
    void Discard(QIODevice &report, const QString &name) override;

private:
    QString m_directory;
};
