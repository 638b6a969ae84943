// gps-sim's timed commands on the real binary through its pseudo-terminal: each goes out whole,
// between two fixes, never before its interval has passed since the previous one or since the
// reader opened the device, and nothing else in the stream holds a marker byte.

#include "devicereader.h"
#include "tests/support/simprocess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

using kx4::test::SimProcess;
using kx4::test::DeviceReader;

namespace {

using namespace std::chrono_literals;

struct Timed {
    const char *option;
    double every; // seconds
    std::string bytes;
};

const Timed kClear{"--clear-every", 0.3, "~~~\r\n"};
const Timed kCsv{"--save-csv-every", 0.4, "***\r\n"};
const Timed kText{"--save-txt-every", 0.5, "^^^"}; // acts on the third '^': no line end

// One command found in the stream, with the UTC times (seconds of the day) of the fixes on
// either side of it.
struct Sent {
    const Timed *command;
    double fixBefore = -1;
    double fixAfter = -1;
};

// The seconds of the day in the time field of the GGA sentence at `pos`.
double ggaTime(const std::string &stream, std::size_t pos)
{
    const std::string field = stream.substr(pos + 7, 9); // "$GPGGA," hhmmss.ss
    return std::stoi(field.substr(0, 2)) * 3600 + std::stoi(field.substr(2, 2)) * 60 + std::stod(field.substr(4));
}

// Splits the stream at the commands. Fails the test where a command does not stand between
// two whole lines, or where a marker byte is anywhere else.
std::vector<Sent> commandsIn(const std::string &stream, const std::vector<Timed> &timed)
{
    std::vector<Sent> found;
    double lastFix = -1;
    std::size_t pos = 0;
    while (pos < stream.size()) {
        const auto command = std::find_if(timed.begin(), timed.end(),
                                          [&](const Timed &t) { return stream.compare(pos, t.bytes.size(), t.bytes) == 0; });
        if (command != timed.end()) {
            EXPECT_TRUE(pos == 0 || stream[pos - 1] == '\n') << "command inside a line at byte " << pos;
            found.push_back({&*command, lastFix});
            pos += command->bytes.size();
            continue;
        }
        const std::size_t end = stream.find('\n', pos);
        if (end == std::string::npos)
            break; // the last line is still coming
        const std::string line = stream.substr(pos, end + 1 - pos);
        EXPECT_EQ(line.find_first_of("~*^"), std::string::npos) << "marker outside a command: " << line;
        EXPECT_EQ(line.front(), '$') << "not a whole sentence after a command: " << line;
        if (line.starts_with("$GPGGA,")) {
            lastFix = ggaTime(stream, pos);
            for (Sent &s : found)
                if (s.fixAfter < 0)
                    s.fixAfter = lastFix;
        }
        pos = end + 1;
    }
    return found;
}

// Seconds from `from` to `to`, across midnight too.
double since(double from, double to)
{
    return to >= from ? to - from : to + 86400 - from;
}

QStringList simArgs(const std::vector<Timed> &timed)
{
    QStringList args{"--rate", "20", "--fast", "--settle-ms", "0"};
    for (const Timed &t : timed)
        args << t.option << QString::number(t.every);
    return args;
}

double utcSecondsOfDay()
{
    const auto now = std::chrono::system_clock::now();
    return std::chrono::duration<double>(now - std::chrono::floor<std::chrono::days>(now)).count();
}

// Reads until every command has gone out `times` times with a fix after it.
std::string readCommands(DeviceReader &reader, const std::vector<Timed> &timed, std::size_t times)
{
    return reader.readUntil(
        [&](const std::string &got) {
            return std::all_of(timed.begin(), timed.end(), [&](const Timed &t) {
                std::size_t n = 0;
                for (std::size_t at = got.find(t.bytes); at != std::string::npos; at = got.find(t.bytes, at + 1))
                    ++n;
                return n > times; // one more than asked, so the last one asked has a fix after it
            });
        },
        30s);
}

class TimedCommands : public testing::TestWithParam<std::vector<Timed>> {};

TEST_P(TimedCommands, goOutWholeBetweenFixesAtTheirIntervals)
{
    const std::vector<Timed> &timed = GetParam();
    SimProcess sim(simArgs(timed));
    const std::string device = sim.DevicePath().toStdString();
    ASSERT_FALSE(device.empty()) << sim.StandardError();
    const double opened = utcSecondsOfDay();
    DeviceReader reader(device);
    ASSERT_TRUE(reader.isOpen());

    const std::vector<Sent> sent = commandsIn(readCommands(reader, timed, 3), timed);
    for (const Timed &t : timed) {
        std::vector<const Sent *> mine;
        for (const Sent &s : sent)
            if (s.command == &t && s.fixAfter >= 0)
                mine.push_back(&s);
        ASSERT_GE(mine.size(), 3u) << t.option;
        // A fix comes first; the first command is due one interval after the reader came.
        EXPECT_GE(mine[0]->fixBefore, 0) << t.option;
        EXPECT_GE(since(opened, mine[0]->fixAfter), t.every - 0.01) << t.option;
        // The fix before one command was pulled before it fell due, the fix after the next
        // one after that fell due: at least one interval apart (GGA times are in 1/100 s).
        for (std::size_t i = 1; i < mine.size(); ++i)
            EXPECT_GE(since(mine[i - 1]->fixBefore, mine[i]->fixAfter), t.every - 0.01) << t.option << " #" << i;
    }
}

INSTANTIATE_TEST_SUITE_P(GpsSim, TimedCommands,
                         testing::Values(std::vector<Timed>{kClear}, std::vector<Timed>{kCsv},
                                         std::vector<Timed>{kText}, std::vector<Timed>{kClear, kCsv, kText}),
                         [](const testing::TestParamInfo<std::vector<Timed>> &info) {
                             if (info.param.size() > 1)
                                 return std::string("allThreeTogether");
                             const std::string option = info.param.front().option;
                             std::string name;
                             for (char c : option.substr(2))
                                 if (c != '-')
                                     name += c;
                             return name;
                         });

TEST(TimedCommandsSession, intervalsStartAgainWhenAReaderOpensTheDevice)
{
    const Timed slow{"--clear-every", 1.0, "~~~\r\n"};
    SimProcess sim(simArgs({slow}));
    const std::string device = sim.DevicePath().toStdString();
    ASSERT_FALSE(device.empty()) << sim.StandardError();
    {
        DeviceReader first(device);
        ASSERT_TRUE(first.isOpen());
        const std::string got = first.readUntil([&](const std::string &s) { return s.find(slow.bytes) != std::string::npos; }, 30s);
        ASSERT_NE(got.find(slow.bytes), std::string::npos);
    }
    // Opened 0.6 s after the first clear, the first session's schedule would be due again
    // within half an interval.
    ASSERT_NE(sim.WaitForNote("reader closed the device", 10s).find("reader closed the device"), std::string::npos);
    std::this_thread::sleep_for(600ms);

    const double opened = utcSecondsOfDay();
    DeviceReader second(device);
    ASSERT_TRUE(second.isOpen());
    const std::vector<Sent> sent = commandsIn(readCommands(second, {slow}, 1), {slow});
    ASSERT_GE(sent.size(), 2u);
    EXPECT_GE(since(opened, sent[0].fixAfter), slow.every - 0.01);
}

} // namespace
