// gps-sim --play sends the capture byte for byte to the reader of its device, and with
// --skip-comments leaves out exactly the leading block of '#' lines.

#include "devicereader.h"
#include "tests/support/simprocess.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

using kx4::test::SimProcess;
using kx4::test::DeviceReader;

namespace {

using namespace std::chrono_literals;
using namespace std::string_literals;

struct PlayCase {
    const char *legend;
    std::string file;     // what the capture holds
    bool skipComments;
    std::string expected; // what the reader must get
    DeviceReader::Mode reader = DeviceReader::Mode::SetRaw;
};

void PrintTo(const PlayCase &c, std::ostream *os) { *os << c.legend; }

std::string writeFile(const QTemporaryDir &dir, const std::string &bytes)
{
    const std::string path = dir.filePath(QStringLiteral("capture.log")).toStdString();
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

// Where the bytes first differ, so a failure shows the place instead of two 200 KB strings.
void expectSameBytes(const std::string &got, const std::string &expected)
{
    const auto diff = std::mismatch(got.begin(), got.end(), expected.begin(), expected.end());
    EXPECT_TRUE(diff.first == got.end() && diff.second == expected.end())
        << "got " << got.size() << " bytes, expected " << expected.size() << "; first difference at byte "
        << (diff.first - got.begin());
}

void playAndCompare(const std::string &path, bool skipComments, const std::string &expected,
                    DeviceReader::Mode readerMode = DeviceReader::Mode::SetRaw)
{
    QStringList args{"--play", QString::fromStdString(path), "--fast", "--settle-ms", "0"};
    if (skipComments)
        args << "--skip-comments";
    SimProcess sim(args);
    const std::string device = sim.DevicePath().toStdString();
    ASSERT_FALSE(device.empty()) << sim.StandardError();
    DeviceReader reader(device, readerMode);
    ASSERT_TRUE(reader.isOpen());
    const std::string got = reader.readToEnd(60s);
    ASSERT_EQ(sim.WaitForExit(), 0) << sim.StandardError();
    expectSameBytes(got, expected);
    EXPECT_NE(sim.StandardError().find("sent " + std::to_string(expected.size()) + " bytes"), std::string::npos);
}

class PlayFile : public testing::TestWithParam<PlayCase> {};

TEST_P(PlayFile, readerGetsTheFileBytes)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const PlayCase &c = GetParam();
    playAndCompare(writeFile(dir, c.file), c.skipComments, c.expected, c.reader);
}

const std::string kAwkwardBody = "$GPGGA,1\r\nbare CR\rin a line\r\ndouble CR\r\r\nNUL\0inside\r\n"
                                 "high \x80\xfe\xff bytes\r\n# a later comment stays\n\n#after an empty line\n"
                                 "*~^ markers\r\nno final newline"s;

INSTANTIATE_TEST_SUITE_P(
    Generated, PlayFile,
    testing::Values(
        PlayCase{"headerStrippedRestUntouched", "# header\n#\r\n"s + kAwkwardBody, true, kAwkwardBody},
        PlayCase{"withoutSkipTheHeaderIsSent", "# header\n"s + kAwkwardBody, false, "# header\n"s + kAwkwardBody},
        PlayCase{"emptyLineEndsTheHeader", "#a\n\n#b\n", true, "\n#b\n"},
        PlayCase{"nothingButCommentsSendsNothing", "#a\n#b without newline", true, ""},
        PlayCase{"noHeaderNothingSkipped", kAwkwardBody, true, kAwkwardBody},
        // The device is raw before anyone opens it: no CR becomes LF for a reader like cat.
        PlayCase{"readerThatSetsNothingGetsBytesUnchanged", kAwkwardBody, false, kAwkwardBody,
                 DeviceReader::Mode::KeepSettings}),
    [](const testing::TestParamInfo<PlayCase> &info) { return std::string(info.param.legend); });

#ifdef KX4_NMEA_DIR
// The captures' own tool gives the expected device output.
std::string stripComments(const std::string &log)
{
    const std::string command = "sh '" KX4_NMEA_DIR "/strip-comments.sh' '" + log + "'";
    std::string out;
    if (FILE *pipe = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
            out.append(buffer, n);
        ::pclose(pipe);
    }
    return out;
}

std::vector<std::string> captures()
{
    std::vector<std::string> names;
    for (const auto &entry : std::filesystem::directory_iterator(KX4_NMEA_DIR))
        if (entry.path().extension() == ".log")
            names.push_back(entry.path().stem().string());
    std::sort(names.begin(), names.end());
    return names;
}

class PlayCapture : public testing::TestWithParam<std::string> {};

TEST_P(PlayCapture, readerGetsTheDeviceOutput)
{
    const std::string log = KX4_NMEA_DIR "/"s + GetParam() + ".log";
    const std::string expected = stripComments(log);
    ASSERT_FALSE(expected.empty());
    playAndCompare(log, true, expected);
}

INSTANTIATE_TEST_SUITE_P(Captures, PlayCapture, testing::ValuesIn(captures()),
                         [](const testing::TestParamInfo<std::string> &info) {
                             std::string name = info.param;
                             std::replace_if(name.begin(), name.end(), [](char c) { return !std::isalnum(c); }, '_');
                             return name;
                         });
#endif

} // namespace
