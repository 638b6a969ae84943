// The in-memory view keeps the bytes a real view keeps and refuses what a real one refuses.

#include "receiver/memorylines.h"

#include "platform/exceptions.h"
#include "tests/support/fulldevice.h"

#include <QBuffer>

#include <gtest/gtest.h>

using kx4::EOutOfResources;
using kx4::EWriteError;
using kx4::MemoryLines;

namespace {

TEST(MemoryLines, savesEveryLineWithCrLfAndKeepsBytes)
{
    MemoryLines view;
    view.Add("A");
    // The string_view with an explicit length of 3 carries the zero byte and the lone CR into the
    // view; a plain C string would end at the zero.
    view.Add(std::string_view("\x80\0\r", 3));
    view.Add("");
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    view.SaveToStream(out);
    // Ten bytes: "A" CR LF, then 0x80, zero, CR and the added CR LF, then the empty line's CR LF.
    // The CR inside the second line is kept as a byte, not taken for a line end.
    EXPECT_EQ(out.data(), QByteArray("A\r\n\x80\0\r\r\n\r\n", 10));
    EXPECT_EQ(view.LineCount(), 3u);
}

TEST(MemoryLines, deviceThatTakesTooLittleFailsTheSave)
{
    MemoryLines view;
    view.Add("ABCDEFGH");
    FullDevice device(4);
    try {
        view.SaveToStream(device);
        ADD_FAILURE() << "a short write was taken for success";
    } catch (const EWriteError &e) {
        EXPECT_EQ(e.Message(), "Failed to Save Stream");
    }
}

TEST(MemoryLines, lineBeyondCapacityIsRefusedWhole)
{
    MemoryLines view(8);
    view.Add("abc"); // 5 bytes with CR LF
    // "de" would bring the total to 9 bytes, one over the 8, so the whole line is refused. Nothing
    // of it is kept, which is why "d" (8 in all) still fits after it.
    EXPECT_THROW(view.Add("de"), EOutOfResources);
    view.Add("d");
    EXPECT_EQ(view.Bytes(), "abc\r\nd\r\n");
}

} // namespace
