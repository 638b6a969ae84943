// A whole block written to a device that takes it at once, in pieces, or only part of it.

#include "platform/writeall.h"

#include "platform/exceptions.h"

#include <QIODevice>

#include <gtest/gtest.h>

#include <limits>
#include <string>

using kx4::EWriteError;
using kx4::Exception;

namespace {

constexpr qint64 kAll = std::numeric_limits<qint64>::max();

// Takes at most `perCall` bytes a call and `room` bytes in all; a call past the room fails
// with -1, or takes nothing when `zeroWhenFull`.
class PieceDevice final : public QIODevice {
public:
    PieceDevice(qint64 perCall, qint64 room, bool zeroWhenFull)
        : m_perCall(perCall), m_room(room), m_zeroWhenFull(zeroWhenFull)
    {
        open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    }
    std::string taken;
    int calls = 0;

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 length) override
    {
        ++calls;
        const qint64 n = std::min({length, m_perCall, m_room});
        if (n == 0)
            return m_zeroWhenFull ? 0 : -1;
        taken.append(data, std::size_t(n));
        m_room -= n;
        return n;
    }

private:
    qint64 m_perCall, m_room;
    bool m_zeroWhenFull;
};

struct WriteCase {
    const char *legend;
    std::string block;
    qint64 perCall, room;
    bool zeroWhenFull;
    bool fails;
    std::string taken;
    int calls;
};

class WriteAllCases : public testing::TestWithParam<WriteCase> {};

TEST_P(WriteAllCases, writesTheWholeBlockOrThrowsAWriteError)
{
    const WriteCase &c = GetParam();
    PieceDevice device(c.perCall, c.room, c.zeroWhenFull);
    try {
        kx4::WriteAll(device, c.block);
        EXPECT_FALSE(c.fails) << "no failure";
    } catch (const Exception &e) {
        EXPECT_TRUE(c.fails) << e.Message();
        EXPECT_STREQ(e.ClassName(), "EWriteError");
        EXPECT_EQ(e.Message(), "Failed to Save Stream");
    }
    EXPECT_EQ(device.taken, c.taken);
    EXPECT_EQ(device.calls, c.calls);
}

INSTANTIATE_TEST_SUITE_P(
    Devices, WriteAllCases,
    testing::Values(WriteCase{"takes_everything", "line one\r\nline two\r\n", kAll, kAll, false, false,
                              "line one\r\nline two\r\n", 1},
                    WriteCase{"takes_three_bytes_a_call", "abcdefgh", 3, kAll, false, false, "abcdefgh", 3},
                    WriteCase{"fails_at_once", "abcdefgh", kAll, 0, false, true, "", 1},
                    WriteCase{"fails_part_way", "abcdefgh", 2, 5, false, true, "abcde", 4},
                    WriteCase{"takes_nothing_any_more", "abcdefgh", 4, 6, true, true, "abcdef", 3},
                    WriteCase{"an_empty_block_asks_nothing", "", kAll, 0, false, false, "", 0}),
    [](const testing::TestParamInfo<WriteCase> &info) { return std::string(info.param.legend); });

// A device that is not open for writing refuses before it sees a byte.
TEST(WriteAll, aClosedDeviceFails)
{
    PieceDevice device(kAll, kAll, false);
    device.close();
    EXPECT_THROW(kx4::WriteAll(device, "abc"), EWriteError);
    EXPECT_EQ(device.calls, 0);
}

} // namespace
