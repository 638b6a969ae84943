// The observer without a window: it sees every byte it is fed after Start, in pieces of any
// size, and its summary is the room's over the same bytes; a full queue leaves batches out and
// counts them; Reset and Start count afresh, a reconnect does not.

#include "glance/observer.h"

#include "nmea/sentenceroom.h"
#include "nmea/summaryjson.h"

#include <gtest/gtest.h>

#include <atomic>

using kx4::Batch;
using kx4::glance::GlanceSnapshot;
using kx4::glance::LineFraming;
using kx4::glance::Observer;
using kx4::glance::ObserverLimits;

namespace {

const std::string kStream = "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47\r\n"
                            "$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6A\r\n"
                            "# a comment\r\n"
                            "$GPGSA,A,3,04,05,,09,12,,,24,,,,,2.5,1.3,2.1*39\r\n"
                            "$GPRMC,123520,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6A\r\n"
                            "$GPGGA,1235"; // a line still arriving

struct Clocked {
    std::atomic<qint64> now{50'000};
    Observer observer{[this] { return now.load(); }};
    // Feeds `bytes` in pieces of `piece`, each read 10 ms after the one before.
    void feed(std::string_view bytes, std::size_t piece)
    {
        for (std::size_t at = 0; at < bytes.size(); at += piece) {
            now += 10;
            observer.Feed(Batch{bytes.substr(at, piece), 0, now});
        }
    }
};

std::string roomJson(std::string_view bytes, qint64 baud)
{
    kx4::nmea::SentenceRoom room;
    room.Feed(bytes, 0);
    return kx4::nmea::SummaryJson(room.Figures("(port)", baud));
}

TEST(Observer, SeesEveryByteFedAfterStartWhateverThePieces)
{
    for (std::size_t piece : {std::size_t(1), std::size_t(7), std::size_t(64), kStream.size()}) {
        SCOPED_TRACE(piece);
        Clocked c;
        c.observer.Feed(Batch{"$GPGGA,before the connect\r\n", 0, c.now}); // the port was not opened yet
        c.observer.Start(LineFraming{4800, 10, false});
        c.feed(kStream, piece);
        ASSERT_TRUE(c.observer.Drain(30'000));
        const GlanceSnapshot snapshot = c.observer.Snapshot();
        EXPECT_TRUE(snapshot.counting);
        EXPECT_EQ(snapshot.observedBytes, qint64(kStream.size()));
        EXPECT_EQ(snapshot.unobservedBytes, 0);
        EXPECT_EQ(snapshot.lastBatchMs, c.now.load());
        EXPECT_EQ(c.observer.SummaryJson(), roomJson(kStream, 4800));
        EXPECT_EQ(snapshot.sentences.good, 3);
        EXPECT_EQ(snapshot.sentences.bad, 1) << "the second RMC keeps the first one's checksum";
        EXPECT_EQ(snapshot.sentences.missing, 1) << "the line still arriving, as it stands";
        EXPECT_EQ(snapshot.notNmea, 1);
    }
}

TEST(Observer, AFullQueueLeavesBatchesOutAndCountsTheirBytes)
{
    std::atomic<qint64> now{1000};
    // The worker waits long for more before it observes: what is queued stays queued.
    Observer observer([&now] { return now.load(); }, ObserverLimits{1000, 600'000});
    observer.Start(LineFraming{});
    const std::string piece(600, 'x');
    const quint64 before = observer.Version();
    observer.Feed(Batch{piece, 0, 1010});
    observer.Feed(Batch{piece, 0, 1020}); // 1200 > 1000
    observer.Feed(Batch{std::string_view(piece).substr(0, 400), 0, 1030}); // 1000 fits
    const GlanceSnapshot snapshot = observer.Snapshot();
    EXPECT_EQ(snapshot.unobservedBytes, 600);
    EXPECT_NE(observer.Version(), before);
    EXPECT_EQ(snapshot.lastBatchMs, 1030) << "a batch left out still arrived";
}

// A Reset while the worker lets batches gather empties the queue under it: the worker then has
// nothing to observe and waits again (it observed an empty take, past its end, under ASan).
TEST(Observer, AResetWhileBatchesGatherLeavesTheWorkerNothingToObserve)
{
    std::atomic<qint64> now{1000};
    Observer observer([&now] { return now.load(); }, ObserverLimits{qint64(8) << 20, 200});
    observer.Start(LineFraming{});
    observer.Feed(Batch{"$GPGGA,dropped\n", 0, 1010});
    observer.Reset();
    observer.Feed(Batch{"abc\n", 0, 1020});
    ASSERT_TRUE(observer.Drain(30000));
    EXPECT_EQ(observer.SummaryJson(), roomJson("abc\n", 9600));
}

TEST(Observer, StartAndResetCountAfreshAndAReconnectDoesNot)
{
    Clocked c;
    c.observer.Start(LineFraming{9600, 10, true});
    c.feed(kStream, 16);
    ASSERT_TRUE(c.observer.Drain(30'000));
    c.observer.Closed();
    c.observer.Opened(); // an automatic reconnect
    c.feed("$GPTXT,01,01,02,more*00\r\n", 100);
    ASSERT_TRUE(c.observer.Drain(30'000));
    const qint64 both = qint64(kStream.size()) + 25;
    EXPECT_EQ(c.observer.Snapshot().observedBytes, both);
    EXPECT_TRUE(c.observer.Snapshot().link.framing.pseudoTerminal);

    c.observer.Reset();
    EXPECT_EQ(c.observer.Snapshot().observedBytes, 0);
    EXPECT_EQ(c.observer.Snapshot().lastBatchMs, std::nullopt);
    c.feed("abc\n", 4);
    ASSERT_TRUE(c.observer.Drain(30'000));
    EXPECT_EQ(c.observer.Snapshot().observedBytes, 4);
    EXPECT_EQ(c.observer.SummaryJson(), roomJson("abc\n", 9600)) << "Reset keeps the line";

    c.observer.Start(LineFraming{115200, 10, false});
    EXPECT_EQ(c.observer.Snapshot().observedBytes, 0);
    EXPECT_EQ(c.observer.Snapshot().link.framing.baud, 115200);
}

TEST(Observer, BeforeAnyStartItCountsNothing)
{
    Observer observer;
    observer.Feed(Batch{"$GPGGA\r\n", 0, 1});
    observer.Reset(); // nothing to reset
    const GlanceSnapshot snapshot = observer.Snapshot();
    EXPECT_FALSE(snapshot.counting);
    EXPECT_EQ(snapshot.observedBytes, 0);
    EXPECT_EQ(observer.SummaryJson(), kx4::nmea::SummaryJson(kx4::nmea::SentenceRoom().Figures("(port)", std::nullopt)));
}

} // namespace
