// gps-sim sends only while a reader has its device open: nothing before the first reader,
// nothing piles up while none is there, and sending resumes at a fix boundary for the next.

#include "devicereader.h"
#include "tests/support/simprocess.h"

#include <gtest/gtest.h>

#include <thread>

using kx4::test::SimProcess;
using kx4::test::DeviceReader;

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr auto kSettle = 1000ms;
// One fix every 2 s takes 0.4 s of line time at 9600 baud: a reader that closes right after a
// fix leaves nothing unread, even if the test is held up for a second.
constexpr const char *kRate = "0.5";
// Long enough for a simulator that ignored the reader, or took its own start for one, to
// have sent a whole fix in the meantime.
constexpr auto kAway = 2500ms;

bool endsWithRmc(const std::string &got)
{
    const auto rmc = got.rfind("$GPRMC,");
    return rmc != std::string::npos && got.find("\r\n", rmc) != std::string::npos;
}

// Opens the device, checks nothing was waiting for it, and reads one whole fix.
void readOneFix(const std::string &device)
{
    DeviceReader reader(device);
    ASSERT_TRUE(reader.isOpen());
    const auto opened = Clock::now();
    std::this_thread::sleep_for(50ms); // the pty hands written bytes on asynchronously
    const int waiting = reader.unread();
    // On a machine too loaded to look before the settle time ended, the look proves nothing:
    // say so instead of passing without it.
    if (Clock::now() - opened >= kSettle)
        GTEST_SKIP() << "the machine was too loaded to look at the device within the settle time";
    EXPECT_EQ(waiting, 0) << "bytes were written while no reader was there";
    const std::string got = reader.readUntil(endsWithRmc, 20s);
    ASSERT_TRUE(endsWithRmc(got)) << got;
    EXPECT_TRUE(got.starts_with("$GPGGA,")) << "sending did not start at a fix: " << got.substr(0, 40);
}

TEST(GpsSimReader, sendsOnlyWhileAReaderHasTheDeviceOpen)
{
    SimProcess sim({"--settle-ms", QString::number(kSettle.count()), "--rate", kRate});
    const std::string device = sim.DevicePath().toStdString();
    ASSERT_FALSE(device.empty()) << sim.StandardError();

    std::this_thread::sleep_for(kAway);
    readOneFix(device);
    std::this_thread::sleep_for(kAway);
    readOneFix(device);

    sim.Terminate();
    EXPECT_EQ(sim.WaitForExit(), 0);
    const std::string log = sim.StandardError();
    EXPECT_NE(log.find("reader closed the device"), std::string::npos) << log;
    EXPECT_NE(log.find(" lines"), std::string::npos) << log;
}

} // namespace
