#pragma once
// Reports kept in memory for fuzzing, with the failures of a real folder on demand: a store
// that refuses every new report, one that takes only so many bytes (a full disk), and one
// whose reports fail as they are closed. Unless told to keep them, finished reports leave the
// store as the desktop's opener would take them, so one name serves every save.

#include "receiver/reportsink.h"

#include <QByteArray>
#include <QIODevice>
#include <QSet>
#include <QString>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

struct ReportStoreOptions {
    bool refuseCreate = false;
    std::int64_t capacity = std::numeric_limits<std::int64_t>::max(); // bytes over all reports
    bool failFinish = false;
    bool keepNames = false; // a finished report's name stays taken
};

class MemoryReportSink final : public ReportSink {
public:
    explicit MemoryReportSink(ReportStoreOptions options = {}) : m_options(options) {}

    std::unique_ptr<QIODevice> CreateNew(const QString &name) override
    {
        if (m_options.refuseCreate || taken.contains(name))
            return nullptr;
        taken.insert(name);
        reports.emplace_back(name, QByteArray());
        auto report = std::make_unique<Report>(*this, reports.back().second);
        report->open(QIODevice::WriteOnly);
        return report;
    }
    bool IsTaken(const QString &name) const override
    {
        return taken.contains(name);
    }
    bool Finish(QIODevice &report) override
    {
        report.close();
        if (!m_options.keepNames)
            taken.remove(reports.back().first);
        return !m_options.failFinish;
    }
    void Discard(QIODevice &report, const QString &name) override
    {
        report.close();
        taken.remove(name);
        reports.pop_back();
        ++discarded;
    }

    // Name and content of every report, in the order created; a name may repeat.
    std::vector<std::pair<QString, QByteArray>> reports;
    int discarded = 0;
    QSet<QString> taken;
    std::int64_t stored = 0; // bytes taken over all reports

private:
    // Appends to its entry of the store, as long as the store has room.
    class Report final : public QIODevice {
    public:
        Report(MemoryReportSink &sink, QByteArray &content) : m_sink(sink), m_content(content) {}

    protected:
        qint64 readData(char *, qint64) override { return -1; }
        qint64 writeData(const char *data, qint64 size) override
        {
            const qint64 room = m_sink.m_options.capacity - m_sink.stored;
            if (room <= 0)
                return -1;
            const qint64 n = std::min(size, room);
            m_content.append(data, n);
            m_sink.stored += n;
            return n;
        }

    private:
        MemoryReportSink &m_sink;
        QByteArray &m_content;
    };

    ReportStoreOptions m_options;
};
