// Every device capture, replayed through the interpreter, gives its stored summary
// (tests/data/<capture>.summary; `make summaries` regenerates them).

#include "capturereplay.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <cctype>

namespace {

std::vector<std::string> captures()
{
    std::vector<std::string> names;
    for (const QString &name :
         QDir(QStringLiteral(KX4_NMEA_DIR)).entryList({"*.log"}, QDir::Files, QDir::Name))
        names.push_back(name.toStdString());
    return names;
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class Capture : public ::testing::TestWithParam<std::string> {};

TEST_P(Capture, replayGivesStoredSummary)
{
    const QString name = QString::fromStdString(GetParam());
    const QByteArray capture = readAll(QDir(QStringLiteral(KX4_NMEA_DIR)).filePath(name));
    ASSERT_FALSE(capture.isEmpty());
    const CaptureReplay replay = ReplayCapture(name, capture);
    EXPECT_TRUE(replay.failures.isEmpty()) << replay.failures.join('\n').toStdString();

    const QString stored = QString::fromUtf8(
        readAll(QDir(QStringLiteral(KX4_SUMMARY_DIR)).filePath(name + ".summary")));
    ASSERT_FALSE(stored.isEmpty()) << "no stored summary for " << name.toStdString();
    EXPECT_EQ(Format(replay.summary).toStdString(), stored.toStdString());
    EXPECT_EQ(ParseSummary(stored), std::optional<ReplaySummary>(replay.summary));
}

INSTANTIATE_TEST_SUITE_P(Replays, Capture, ::testing::ValuesIn(captures()),
                         [](const ::testing::TestParamInfo<std::string> &info) {
                             std::string name = info.param;
                             for (char &c : name)
                                 c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             return name;
                         });

} // namespace
