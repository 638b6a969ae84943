// A long stream is judged in constant memory: after the first minute of sentences, feeding
// more allocates nothing and the room holds no more than it did.

#include "tests/support/countingnew.h"
#include "sentencetext.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace kx4::nmea::test {
namespace {

// One second of a dual-system receiver, its time and date given; its GLONASS groups come for
// 5 s in every 30, so that kept groups expire and come back.
std::string Second(int index)
{
    char time[16];
    char date[16];
    std::snprintf(time, sizeof time, "%02d%02d%02d.00", index / 3600 % 24, index / 60 % 60,
                  index % 60);
    std::snprintf(date, sizeof date, "%02d0127", 1 + index / 86400 % 28);
    const std::string t = time;
    return Good("GNRMC," + t + ",A,4404.13387,N,12118.85628,W,0.029,,"+ date + ",,,A") +
           Good("GNGGA," + t + ",4404.13387,N,12118.85628,W,1,12,1.01,1144.8,M,-21.4,M,,") +
           Good("GNGSA,A,3,23,09,16,07,26,03,27,22,,,,,1.71,1.01,1.38") +
           Good("GNGSA,A,3,80,70,73,79,69,71,,,,,,,1.71,1.01,1.38") +
           Good("GPGSV,2,1,05,02,05,307,,03,21,174,29,04,12,038,23,06,07,270,06") +
           Good("GPGSV,2,2,05,09,67,312,39") +
           (index % 30 < 5 ? Good("GLGSV,1,1,02,70,76,297,23,71,24,325,14") : "") +
           Good("GNVTG,,T,,M,0.041,N,0.076,K,A") + "garbage\r\n" +
           Bad("GNTXT,01,01,02,hello");
}

std::string Seconds(int from, int count)
{
    std::string bytes;
    for (int i = from; i < from + count; ++i)
        bytes += Second(i);
    return bytes;
}

void FeedInPieces(SentenceRoom &room, const std::string &bytes)
{
    for (std::size_t at = 0; at < bytes.size(); at += 4093)
        room.Feed(std::string_view(bytes).substr(at, 4093));
}

TEST(ConstantMemory, FeedingMoreAllocatesNothing)
{
    constexpr int kStart = 86400 - 3600;
    constexpr int kMore = 14 * 3600; // about 35 MB, over a midnight
    SentenceRoom room;
    FeedInPieces(room, Seconds(kStart, 60));
    const std::size_t retained = room.RetainedBytesForTest();
    const std::string more = Seconds(kStart + 60, kMore);
    const std::size_t before = kx4::test::Allocations();
    FeedInPieces(room, more);
    EXPECT_EQ(kx4::test::Allocations() - before, 0u) << more.size() << " bytes fed";
    EXPECT_EQ(room.RetainedBytesForTest(), retained);
    const Summary figures = room.Figures("test", std::nullopt);
    EXPECT_EQ(figures.utc.epochs, 60 + kMore);
    EXPECT_EQ(figures.utc.stepsBack, 0);
    EXPECT_EQ(figures.utc.lastDate, "2027-01-02");
    EXPECT_EQ(figures.sentences.bad, figures.utc.epochs);
}

TEST(ConstantMemory, ALongLineIsKeptOnlyInPart)
{
    SentenceRoom room;
    room.Feed("$GPTXT");
    const std::size_t retained = room.RetainedBytesForTest();
    const std::string piece(1 << 20, 'x');
    for (int i = 0; i < 16; ++i)
        room.Feed(piece);
    EXPECT_EQ(room.RetainedBytesForTest(), retained);
    room.Feed("\r\n");
    const Summary figures = room.Figures("test", std::nullopt);
    EXPECT_EQ(figures.bytes, 6 + 16 * (1 << 20) + 2);
    EXPECT_EQ(figures.sentences.missing, 1) << "judged from what is kept: no '*' there";
    EXPECT_EQ(figures.sentences.over82, 1);
}

} // namespace
} // namespace kx4::nmea::test
