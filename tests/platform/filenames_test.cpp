// File names as bytes: decoded and encoded again they are the same bytes, UTF-8 reads as text
// and every other byte is kept as an escape.

#include "platform/filenames.h"

#include "tests/support/bytenames.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <ostream>

using kx4::DecodeFileName;
using kx4::EncodeFileName;
using kx4::FileExists;
using kx4::NameOnDisk;

namespace {

// Each byte that is not part of valid UTF-8 appears in the text as U+DC00 plus that byte; for
// example, 0xff becomes U+DCFF.
struct NameCase {
    const char *legend;
    QByteArray bytes;
    QString text;
};

// Lets gtest print the legend instead of raw bytes.
void PrintTo(const NameCase &c, std::ostream *out)
{
    *out << c.legend;
}

class FileNames : public ::testing::TestWithParam<NameCase> {};

TEST_P(FileNames, decodeToTheirTextAndEncodeToTheSameBytes)
{
    const NameCase &c = GetParam();
    EXPECT_EQ(DecodeFileName(c.bytes), c.text);
    // The hex is spaced so that a failure shows plainly which bytes differ.
    EXPECT_EQ(EncodeFileName(DecodeFileName(c.bytes)).toHex(' '), c.bytes.toHex(' '));
}

// An overlong form, a UTF-8 encoded surrogate and a code point past U+10FFFF are each escaped byte
// by byte. A cut sequence escapes its leading bytes and keeps the ASCII that follows.
INSTANTIATE_TEST_SUITE_P(Bytes, FileNames, ::testing::Values(
    NameCase{"ASCII", "/dev/ttyUSB0", u"/dev/ttyUSB0"_qs},
    NameCase{"UTF-8 of two, three and four bytes", "/tmp/gps-\xc3\xa9-\xe2\x82\xac-\xf0\x9f\x9b\xb0",
             QString::fromUtf16(u"/tmp/gps-\u00e9-\u20ac-\U0001f6f0")},
    NameCase{"\\xff\\xfe: never UTF-8", "/tmp/gps\xff\xfe", QString::fromUtf16(u"/tmp/gps\xdcff\xdcfe")},
    NameCase{"a stray continuation byte", "a\x80" "b", QString::fromUtf16(u"a\xdc80" "b")},
    NameCase{"a sequence cut at the end", "gps\xc3", QString::fromUtf16(u"gps\xdcc3")},
    NameCase{"a sequence cut by ASCII", "\xe2\x82x", QString::fromUtf16(u"\xdce2\xdc82x")},
    NameCase{"an overlong '/'", "\xc0\xaf", QString::fromUtf16(u"\xdcc0\xdcaf")},
    NameCase{"a surrogate written as UTF-8", "\xed\xb3\xbf", QString::fromUtf16(u"\xdced\xdcb3\xdcbf")},
    NameCase{"past U+10FFFF", "\xf4\x90\x80\x80", QString::fromUtf16(u"\xdcf4\xdc90\xdc80\xdc80")},
    NameCase{"UTF-8 next to escapes", "\xf0\x9f\x9b\xb0\xff", QString::fromUtf16(u"\U0001f6f0\xdcff")}));

TEST(FileNames, textFromElsewhereIsUtf8)
{
    // Text that never came from a file name encodes as plain UTF-8, so é becomes C3 A9. An empty
    // string gives no bytes.
    EXPECT_EQ(EncodeFileName(QString::fromUtf16(u"/dev/gps-\u00e9")), QByteArray("/dev/gps-\xc3\xa9"));
    EXPECT_EQ(EncodeFileName(QString()), QByteArray());
}

// A path as Qt's file dialogs show it: every byte that is not UTF-8 a U+FFFD.
QString shown(const QByteArray &bytes)
{
    // Both \xff and \xfe turn into the same U+FFFD, so the original bytes cannot be read back from
    // this text alone.
    return QFile::decodeName(bytes);
}

struct DiskCase {
    const char *legend;
    QByteArray chosen; // below the test's folder, as the file dialog decoded it
    QByteArray onDisk; // the bytes it finds
};

void PrintTo(const DiskCase &c, std::ostream *out)
{
    *out << c.legend;
}

class NamesOnDisk : public ::testing::TestWithParam<DiskCase> {};

// The folder holds "f\xff/a\xfe.log", "plain.log" and the valid UTF-8 "\xef\xbf\xbd.log", the
// very text U+FFFD stands for.
TEST_P(NamesOnDisk, areFoundAgainByTheBytesTheSystemHolds)
{
    // The scope guard is declared after dir, so it empties the folder before QTemporaryDir removes
    // it, even when an ASSERT returns early.
    const DiskCase &c = GetParam();
    const QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray folder = QFile::encodeName(dir.path());
    const auto cleanUp = qScopeGuard([&folder] { RemoveAllIn(folder); });
    // Made with mkdir on the raw bytes, because a QString path from Qt could not carry \xff.
    ASSERT_EQ(::mkdir((folder + "/f\xff").constData(), 0700), 0);
    ASSERT_TRUE(WriteBytes(folder + "/f\xff/a\xfe.log", "a"));
    ASSERT_TRUE(WriteBytes(folder + "/plain.log", "p"));
    ASSERT_TRUE(WriteBytes(folder + "/\xef\xbf\xbd.log", "r"));
    // NameOnDisk gets only the U+FFFD text and must return a name whose encoding is the bytes on
    // disk.
    EXPECT_EQ(EncodeFileName(NameOnDisk(shown(folder + c.chosen))).toHex(' '), (folder + c.onDisk).toHex(' '));
}

// Where something on disk matches, its bytes come back. Where nothing does, as with a new file or
// a missing folder, U+FFFD stays and encodes as EF BF BD.
INSTANTIATE_TEST_SUITE_P(Names, NamesOnDisk, ::testing::Values(
    DiskCase{"a file and its folder, neither UTF-8", "/f\xff/a\xfe.log", "/f\xff/a\xfe.log"},
    DiskCase{"a new file in such a folder keeps its text", "/f\xff/new\xfe.log", "/f\xff/new\xef\xbf\xbd.log"},
    DiskCase{"UTF-8 names as they are", "/plain.log", "/plain.log"},
    DiskCase{"a name that is U+FFFD itself", "/\xef\xbf\xbd.log", "/\xef\xbf\xbd.log"},
    DiskCase{"a missing folder keeps its text", "/g\xff/a.log", "/g\xef\xbf\xbd/a.log"}));

// DecodeFileName's escaped text names the file, but the dialog's U+FFFD text does not.
TEST(NamesOnDisk, tellWhetherTheBytesNameAFile)
{
    const QTemporaryDir dir;
    const QByteArray folder = QFile::encodeName(dir.path());
    const auto cleanUp = qScopeGuard([&folder] { RemoveAllIn(folder); });
    ASSERT_TRUE(WriteBytes(folder + "/a\xfe.log", "a"));
    EXPECT_TRUE(FileExists(DecodeFileName(folder + "/a\xfe.log")));
    EXPECT_FALSE(FileExists(shown(folder + "/a\xfe.log")));
}

} // namespace
