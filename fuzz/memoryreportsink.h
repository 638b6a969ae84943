#pragma once
// Reports kept in memory for fuzzing, with the failures of a real folder on demand: a store
// that refuses every new report, one that takes only so many bytes (a full disk), one whose
// reports fail as they are closed, and one that gives no report its name. Unless told to keep
// them, named reports leave the store as the desktop's opener would take them, so one name
// serves every save.

#include "receiver/reportsink.h"

#include <QByteArray>
#include <QIODevice>
#include <QSet>
#include <QString>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <limits>
#include <string_view>
#include <utility>
#include <vector>

struct ReportStoreOptions {
    bool refuseCreate = false;
    std::int64_t capacity = std::numeric_limits<std::int64_t>::max(); // bytes over all reports
    bool failFinish = false;
    bool keepNames = false;  // a named report's name stays taken
    bool refuseName = false; // every report is written, but no name is given
    // Only a digest of each report's bytes, not the bytes: a save of a large view then costs
    // no copy of it (see digests).
    bool digestOnly = false;
};

class MemoryReportSink final : public kx4::ReportSink {
public:
    explicit MemoryReportSink(ReportStoreOptions options = {}) : m_options(options) {}

    std::unique_ptr<QIODevice> CreateNew(const QString &) override
    {
        if (m_options.refuseCreate)
            return nullptr;
        reports.emplace_back(QString(), QByteArray());
        digests.push_back(kDigestStart);
        auto report = std::make_unique<Report>(*this, reports.back().second);
        report->open(QIODevice::WriteOnly);
        return report;
    }
    bool Finish(QIODevice &report) override
    {
        report.close();
        return !m_options.failFinish;
    }
    Naming Name(QIODevice &, const QString &name) override
    {
        if (m_options.refuseName)
            return Naming::Refused;
        if (taken.contains(name))
            return Naming::Taken;
        reports.back().first = name;
        if (m_options.keepNames)
            taken.insert(name);
        return Naming::Named;
    }
    Naming Replace(QIODevice &, const QString &name) override
    {
        if (m_options.refuseName)
            return Naming::Refused;
        reports.back().first = name;
        return Naming::Named;
    }
    void Discard(QIODevice &report) override
    {
        report.close();
        reports.pop_back();
        digests.pop_back();
        ++discarded;
    }

    // Name and content of every report, in the order created (the name empty until it is
    // named); a name may repeat. The content stays empty under digestOnly.
    std::vector<std::pair<QString, QByteArray>> reports;
    // Of every report, a hash of its bytes as written.
    std::vector<std::uint64_t> digests;
    int discarded = 0;
    QSet<QString> taken;
    std::int64_t stored = 0; // bytes taken over all reports

private:
    static constexpr std::uint64_t kDigestStart = 0xcbf29ce484222325u;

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
            if (m_sink.m_options.digestOnly)
                hash(m_sink.digests.back(), data, n);
            else
                m_content.append(data, n);
            m_sink.stored += n;
            return n;
        }

    private:
        // Per write: the view writes a report in one piece, so equal reports hash equal. The
        // library's hash, not a loop here, so the bytes are not walked under instrumentation.
        static void hash(std::uint64_t &digest, const char *data, qint64 size)
        {
            const std::size_t piece = std::hash<std::string_view>()(std::string_view(data, std::size_t(size)));
            digest = (digest ^ piece ^ std::uint64_t(size)) * 0x100000001b3u;
        }
        MemoryReportSink &m_sink;
        QByteArray &m_content;
    };

    ReportStoreOptions m_options;
};
