// File names as bytes: decoded and encoded again they are the same bytes, UTF-8 reads as text
// and every other byte is kept as an escape.

#include "platform/filenames.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

struct NameCase {
    const char *legend;
    QByteArray bytes;
    QString text;
};

void PrintTo(const NameCase &c, std::ostream *out)
{
    *out << c.legend;
}

class FileNames : public ::testing::TestWithParam<NameCase> {};

TEST_P(FileNames, decodeToTheirTextAndEncodeToTheSameBytes)
{
    const NameCase &c = GetParam();
    EXPECT_EQ(DecodeFileName(c.bytes), c.text);
    EXPECT_EQ(EncodeFileName(DecodeFileName(c.bytes)).toHex(' '), c.bytes.toHex(' '));
}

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
    EXPECT_EQ(EncodeFileName(QString::fromUtf16(u"/dev/gps-\u00e9")), QByteArray("/dev/gps-\xc3\xa9"));
    EXPECT_EQ(EncodeFileName(QString()), QByteArray());
}

} // namespace
