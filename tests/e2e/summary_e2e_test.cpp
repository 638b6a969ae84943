// kx4-receiver --summary FILE [--json] [--baud N], the real program with no display: what it
// refuses (exit 2) and what it cannot read (exit 1), each with one line on standard error;
// the JSON alone on standard output with every key; a name that is not UTF-8; raw and stamped
// recordings alike; the text form of a real log; and the progress line, shown on a terminal
// only and never in the output.

#include "tests/support/pty.h"
#include "tests/support/receiverprocess.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

using kx4::test::Ended;
using kx4::test::WithoutDisplay;

namespace {

// The receiver under test, by its build-time path; runToEnd runs it unless another program is
// named.
const QString kReceiver = QStringLiteral(KX4_RECEIVER_BIN);

// Runs `program` with `arguments` in `folder`, without a display, until it ends (60 s at most).
Ended runToEnd(const QString &folder, const QStringList &arguments, const QString &program = kReceiver)
{
    return kx4::test::RunToEnd(program, arguments, WithoutDisplay(), folder);
}

// Frames an NMEA body as a sentence: '$', the body, '*', the XOR of every body byte as two
// upper-case hex digits, then CR LF. For example, body "AB" gives 0x41 ^ 0x42 = 0x03, which is
// padded to "03", giving "$AB*03\r\n".
QByteArray withChecksum(const QByteArray &body)
{
    char sum = 0;
    for (const char c : body)
        sum ^= c;
    // The uchar cast keeps a sum above 0x7F from printing as a negative number.
    return '$' + body + '*' + QByteArray::number(uchar(sum), 16).rightJustified(2, '0').toUpper() + "\r\n";
}

// Two seconds of a receiver with a 3D fix, sentences with their checksums.
QByteArray twoSeconds()
{
    QByteArray bytes;
    // Each of the two seconds adds the same five sentences (RMC, GGA, GSA and two GSV) with only
    // the time changed, so the file holds ten lines.
    for (const char *second : {"120000", "120001"}) {
        const QByteArray t(second);
        bytes += withChecksum("GPRMC," + t + ".00,A,4807.038,N,01131.000,E,0.5,54.7,171226,,,A");
        bytes += withChecksum("GPGGA," + t + ".00,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,");
        bytes += withChecksum("GPGSA,A,3,04,05,09,12,24,25,29,31,,,,,1.8,0.9,1.5");
        bytes += withChecksum("GPGSV,2,1,08,04,40,083,46,05,17,308,41,09,07,344,39,12,77,230,44");
        bytes += withChecksum("GPGSV,2,2,08,24,21,051,40,25,43,205,45,29,70,120,47,31,15,270,38");
    }
    return bytes;
}

// True only when the file opens and every byte is written. An empty array writes zero bytes, which
// matches its size, so writing an empty file also counts as success.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A parse error or a document that is not an object gives a warning with the raw output and an
// empty object. The key checks that follow then fail with every key missing.
QJsonObject jsonOf(const QByteArray &out)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(out, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        qWarning("not one JSON object (%s): %s", qPrintable(error.errorString()), out.constData());
    return document.object();
}

// The JSON types a key can be checked against.
enum Type { Int, Float, String, Bool, Object, List };

// The keys of the summary object, each with its type and whether it may be null.
struct Key {
    // Slash-separated path from the summary's root, as at() walks it.
    const char *path;
    Type type;
    bool nullable;
};

// Every fixed key of the summary. A key marked nullable may be JSON null, and any other key must
// hold a value of its type.
const Key kKeys[] = {
    {"schema", String, false}, {"file", String, false}, {"bytes", Int, false},
    {"lines/total", Int, false}, {"lines/blank", Int, false}, {"lines/not_nmea", Int, false},
    {"lines/noise_before_sentence", Int, false}, {"lines/stamped", Int, false}, {"lines/unterminated", Int, false},
    {"sentences/total", Int, false}, {"sentences/good", Int, false}, {"sentences/bad", Int, false},
    {"sentences/malformed", Int, false}, {"sentences/missing", Int, false}, {"sentences/lowercase_hex", Int, false},
    {"sentences/over_82", Int, false}, {"sentences/encapsulated", Int, false}, {"sentences/proprietary", Int, false},
    {"types", Object, false},
    {"utc/epochs", Int, false}, {"utc/dated", Bool, false}, {"utc/start", String, true}, {"utc/end", String, true},
    {"utc/duration_s", Float, true}, {"utc/steps_back", Int, false}, {"utc/gaps", Int, false},
    {"utc/largest_step_s", Float, true}, {"utc/first_date", String, true}, {"utc/last_date", String, true},
    {"fix/epochs_with_fix", Int, false}, {"fix/percent_with_fix", Float, true},
    {"fix/by_kind/none", Int, false}, {"fix/by_kind/gps", Int, false}, {"fix/by_kind/dgps", Int, false},
    {"fix/by_kind/pps", Int, false}, {"fix/by_kind/rtk_fixed", Int, false}, {"fix/by_kind/rtk_float", Int, false},
    {"fix/by_kind/dr", Int, false}, {"fix/by_kind/manual", Int, false}, {"fix/by_kind/simulator", Int, false},
    {"fix/by_kind/unknown", Int, false},
    {"fix/by_dimension/none", Int, false}, {"fix/by_dimension/2d", Int, false}, {"fix/by_dimension/3d", Int, false},
    {"fix/by_dimension/unknown", Int, false}, {"fix/changes", Int, false}, {"fix/first_fix_s", Float, true},
    {"fix/longest_without_fix_s", Float, true},
    {"satellites/used_source/gsa", Int, false}, {"satellites/used_source/gns", Int, false},
    {"satellites/used_source/gga", Int, false}, {"satellites/used_source/none", Int, false},
    {"satellites/gga_capped", Int, false}, {"satellites/used_max", Int, true}, {"satellites/in_view_max", Int, true},
    {"satellites/used_mean", Float, true}, {"satellites/in_view_mean", Float, true},
    {"satellites/filled_max", Int, true}, {"satellites/filled_mean", Float, true},
    {"satellites/gsa_system_ids", List, false}, {"satellites/gsv_signals", List, false},
    {"dop/pdop", Object, true}, {"dop/hdop", Object, true}, {"dop/vdop", Object, true},
    {"last_fix", Object, true},
    {"link/txbuf_alloc", Int, false}, {"link/bytes_per_s_max", Int, true}, {"link/bytes_per_s_mean", Float, true},
    {"link/baud", Int, true}, {"link/use_percent_max", Float, true}, {"link/use_percent_mean", Float, true},
};

// The systems each given four keys under satellites/per_system.
const char *const kSystems[] = {"gps", "glonass", "galileo", "beidou", "qzss", "navic", "sbas", "other"};

// Walks the path one name at a time. If a step is not an object or lacks the name, the result is
// Undefined, so mismatch() can tell a missing key from a null one.
QJsonValue at(const QJsonObject &root, const QString &path)
{
    QJsonValue value = root;
    for (const QString &name : path.split(QLatin1Char('/'))) {
        if (!value.isObject() || !value.toObject().contains(name))
            return QJsonValue(QJsonValue::Undefined);
        value = value.toObject()[name];
    }
    return value;
}

// Why `value` is not of `type`; empty when it is.
QString mismatch(const QJsonValue &value, Type type, bool nullable)
{
    // Missing is checked first, then null, so a nullable key that is absent still counts as a
    // fault.
    if (value.isUndefined())
        return QStringLiteral("missing");
    if (value.isNull())
        return nullable ? QString() : QStringLiteral("null");
    // JSON numbers are doubles, so an Int is any number equal to its integer conversion: 3.0
    // passes and 3.5 fails. Float accepts both.
    const bool integral = value.isDouble() && value.toDouble() == double(value.toInteger());
    switch (type) {
    case Int: return integral ? QString() : QStringLiteral("not an integer");
    case Float: return value.isDouble() ? QString() : QStringLiteral("not a number");
    case String: return value.isString() ? QString() : QStringLiteral("not a string");
    case Bool: return value.isBool() ? QString() : QStringLiteral("not a boolean");
    case Object: return value.isObject() ? QString() : QStringLiteral("not an object");
    case List: return value.isArray() ? QString() : QStringLiteral("not a list");
    }
    // Reached only for a value outside the enum, which is treated as a match.
    return {};
}

// Every key of the summary with its type; the nested objects with theirs.
QStringList schemaFaults(const QJsonObject &summary)
{
    QStringList faults;
    // Appends "path: reason" for each key that does not match its type.
    const auto check = [&faults, &summary](const QString &path, Type type, bool nullable) {
        const QString why = mismatch(at(summary, path), type, nullable);
        if (!why.isEmpty())
            faults << path + QStringLiteral(": ") + why;
    };
    for (const Key &key : kKeys)
        check(QString::fromLatin1(key.path), key.type, key.nullable);
    // Every system must be present with all four keys, but each key may be null.
    for (const char *system : kSystems) {
        const QString base = QStringLiteral("satellites/per_system/") + QLatin1String(system) + QLatin1Char('/');
        check(base + "used_max", Int, true);
        check(base + "used_mean", Float, true);
        check(base + "in_view_max", Int, true);
        check(base + "in_view_mean", Float, true);
    }
    // A dop entry may be null as a whole, as kKeys allows. Its min, mean and max are checked only
    // when it is an object, and then none of them may be null.
    for (const char *dop : {"pdop", "hdop", "vdop"})
        if (at(summary, QStringLiteral("dop/") + dop).isObject())
            for (const char *figure : {"min", "mean", "max"})
                check(QStringLiteral("dop/%1/%2").arg(dop, figure), Float, false);
    // last_fix may be null, as kKeys allows. When it is an object, its text fields may not be
    // null, but its figures and satellite count may be.
    if (summary["last_fix"].isObject()) {
        check("last_fix/utc", String, false);
        check("last_fix/kind", String, false);
        check("last_fix/dimension", String, false);
        for (const char *figure : {"lat_deg", "lon_deg", "alt_msl_m", "speed_kn", "course_deg", "hdop"})
            check(QStringLiteral("last_fix/") + figure, Float, true);
        check("last_fix/used", Int, true);
    }
    // Each sentence type present needs an integer count and a per-epoch rate. An empty types
    // object, as from a file with no NMEA, adds no checks.
    const QJsonObject types = summary["types"].toObject();
    for (auto type = types.begin(); type != types.end(); ++type) {
        check("types/" + type.key() + "/count", Int, false);
        check("types/" + type.key() + "/per_epoch", Float, true);
    }
    return faults;
}

// The FIFO the program reads like a file while the test writes it, never blocking the test.
class Fifo {
public:
    explicit Fifo(const QString &path) : m_path(path)
    {
        const QByteArray name = QFile::encodeName(path);
        // The FIFO is created with owner-only access. If mkfifo fails, for instance because the
        // path already exists, the descriptor stays -1 and Open() is false.
        if (::mkfifo(name.constData(), 0600) == 0)
            m_fd = ::open(name.constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC); // never waits for a reader
    }
    ~Fifo() { Close(); }
    Q_DISABLE_COPY_MOVE(Fifo)

    bool Open() const { return m_fd >= 0; }
    QString Path() const { return m_path; }
    // What of `bytes` fits now; how much that was.
    qsizetype Offer(const QByteArray &bytes)
    {
        // With O_NONBLOCK, a full pipe makes write return -1; the clamp turns that into 0, meaning
        // nothing fit. A partial write returns the bytes actually taken, so callers may see less
        // than they offered.
        return std::max<ssize_t>(0, ::write(m_fd, bytes.constData(), size_t(bytes.size())));
    }
    // The bytes written and not read yet.
    int Unread() const
    {
        // FIONREAD gives the byte count still in the pipe. A failed ioctl, including one on a
        // closed descriptor, gives -1.
        int unread = 0;
        return ::ioctl(m_fd, FIONREAD, &unread) == 0 ? unread : -1;
    }
    // The reader sees the end of the file.
    void Close()
    {
        // The test's descriptor is the FIFO's only write end, so closing it is what ends the file.
        // Resetting m_fd lets the destructor call Close again harmlessly.
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }

private:
    QString m_path;
    int m_fd = -1;
};

// The expected text form for the ublox-8 capture. The path shown in its first line is replaced at
// run time by the real path of the log.
const QString kUbloxText = QStringLiteral(
    "File        shared/data/nmea/ublox-8.log · 59166 bytes · 1019 lines (10 not NMEA, 1 with noise before a sentence, 0 blank)\n"
    "Sentences   1009: 1008 good · 0 bad · 0 malformed · 1 no checksum · 0 lower-case hex · 0 over 82 bytes · 0 AIS · 0 proprietary\n"
    "UTC         2017-01-10T00:09:41.000Z → 2017-01-10T00:10:52.000Z · 71.0 s · 72 epochs · 0 gaps > 3 s · 0 steps back · largest step 1.0 s\n"
    "Fix         100.0 % of epochs (GPS 72) · 3D 72 · first fix after 0.0 s · longest without 0.0 s · 0 changes\n"
    "Satellites  used max 14, mean 13.0 (GSA 72) · in view max 25, mean 25.0 · filled max 14 · GGA capped at 12 in 59 epochs\n"
    "            GPS 9/13 · GLONASS 6/9 · SBAS 0/3\n"
    "DOP         PDOP 1.67–1.90 (mean 1.74) · HDOP 0.98–1.09 (1.01) · VDOP 1.35–1.57 (1.42)\n"
    "Last fix    2017-01-10T00:10:52.000Z GPS 3D · 44.069014 −121.314316 · 1112.8 m MSL · 0.0 kn · used 13 · HDOP 0.98\n"
    "Link        max 963 B/s (100.3 % of 9600 baud) · mean 817.1 B/s (85.1 %) · txbuf alloc 0\n"
    "Types       GLGSV 216 (3.00/epoch) · GNGGA 72 (1.00) · GNGLL 72 (1.00) · GNGSA 144 (2.00) · GNRMC 72 (1.00) · GNVTG 72 (1.00) · GNZDA 72 (1.00) · GPGSV 288 (4.00)\n");

} // namespace

// All runs use m_folder as their working folder, so the relative names in the test rows resolve
// there.
class SummaryEndToEnd : public QObject {
    Q_OBJECT

    QTemporaryDir m_folder;

    QString path(const QString &name) const { return m_folder.filePath(name); }

private slots:
    // Fixtures shared by all tests: a two-second recording, a file with text and binary but no
    // sentences, an empty file, a folder, and a copy of the recording that its owner may write but
    // not read.
    void initTestCase()
    {
        QVERIFY(m_folder.isValid());
        QVERIFY(writeFile(path("drive.log"), twoSeconds()));
        QVERIFY(writeFile(path("notes.txt"), "no sentence here\n# nor here\n\x01\x02\xff binary\n"));
        QVERIFY(writeFile(path("empty.log"), {}));
        QVERIFY(QDir(m_folder.path()).mkdir("folder"));
        QVERIFY(writeFile(path("locked.log"), twoSeconds()));
        QVERIFY(QFile::setPermissions(path("locked.log"), QFileDevice::WriteOwner));
    }

    // The rows go from success (exit 0, nothing said) to read failures (exit 1, with the system's
    // reason) to refusals (exit 2, with the program's own message).
    void exitCodes_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("said"); // a part of the one line on standard error

        QTest::newRow("a recording") << QStringList{"--summary", "drive.log"} << 0 << QString();
        QTest::newRow("a file without NMEA") << QStringList{"--summary", "notes.txt"} << 0 << QString();
        QTest::newRow("an empty file") << QStringList{"--summary", "empty.log", "--json"} << 0 << QString();
        QTest::newRow("with --baud") << QStringList{"--summary", "drive.log", "--baud", "115200"} << 0 << QString();
        QTest::newRow("the Qt window options pass")
            << QStringList{"-platform", "xcb", "--summary", "drive.log"} << 0 << QString();

        QTest::newRow("a missing file") << QStringList{"--summary", "gone.log"} << 1
                                        << "Cannot read gone.log: No such file or directory";
        QTest::newRow("a folder") << QStringList{"--summary", "folder"} << 1 << "Cannot read folder: Is a directory";
        // On Linux, reading /proc/self/mem from its start fails with an input/output error even
        // though the file opens, so this row tests a failing read rather than a failing open.
        QTest::newRow("a read that fails") << QStringList{"--summary", "/proc/self/mem"} << 1
                                           << "Cannot read /proc/self/mem: Input/output error";
        QTest::newRow("no permission to read") << QStringList{"--summary", "locked.log"} << 1
                                               << "Cannot read locked.log: Permission denied";

        // All three ways of asking for a port together with --summary get this same message.
        const QString together = "--summary reads a file and opens no port: it takes no --connect, --record or PORT.";
        QTest::newRow("with --connect") << QStringList{"--summary", "drive.log", "--connect"} << 2 << together;
        QTest::newRow("with --record") << QStringList{"--record", "new.log", "--summary", "drive.log"} << 2
                                       << together;
        QTest::newRow("with a PORT") << QStringList{"--summary", "drive.log", "ttyUSB0"} << 2 << together;
        QTest::newRow("an empty FILE") << QStringList{"--summary", ""} << 2 << "--summary needs a FILE name.";
        QTest::newRow("--json alone") << QStringList{"--json"} << 2 << "--json needs --summary FILE.";
        QTest::newRow("--baud alone") << QStringList{"--baud", "9600", "ttyUSB0"} << 2 << "--baud needs --summary FILE.";
        // Baud texts that are not plain positive decimals: zero, either sign, a suffix, a leading
        // space, empty, an exponent and a value too large for any integer. The message ends with
        // the text as given.
        for (const char *baud : {"0", "-9600", "+9600", "9600baud", " 9600", "", "1e4", "99999999999999999999"})
            QTest::addRow("--baud '%s'", baud) << QStringList{"--summary", "drive.log", "--baud", baud} << 2
                                               << QStringLiteral("--baud needs a positive whole number: ") + baud;
    }

    // A refusal or a failure is one line on standard error and nothing on standard output.
    void exitCodes()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, said);
        // A process running as root can read the file despite its permissions, so the expected
        // refusal cannot happen.
        if (exitCode == 1 && said.contains("Permission denied") && ::geteuid() == 0)
            QSKIP("root reads a file without read permission");
        const Ended ended = runToEnd(m_folder.path(), arguments);
        QCOMPARE(ended.status, QProcess::NormalExit);
        QVERIFY2(ended.code == exitCode, ended.err.constData());
        // A success must print something on standard output and nothing on standard error. The
        // return skips the failure checks below.
        if (exitCode == 0) {
            QVERIFY(!ended.out.isEmpty());
            QVERIFY2(ended.err.isEmpty(), ended.err.constData());
            return;
        }
        QVERIFY2(ended.out.isEmpty(), ended.out.constData());
        // The whole of standard error must be the expected text plus one newline: exactly one
        // line.
        QCOMPARE(QString::fromUtf8(ended.err), said + '\n');
        // No run, including the refused --record row, may have created the recording file.
        QVERIFY(!QFile::exists(path("new.log")));
    }

    void helpListsTheSummary()
    {
        const Ended ended = runToEnd(m_folder.path(), {"--help"});
        QCOMPARE(ended.code, 0);
        // Each summary option must appear with its argument placeholder.
        for (const char *option : {"--summary <FILE>", "--json", "--baud <N>"})
            QVERIFY2(ended.out.contains(option), ended.out.constData());
    }

    // Nothing but the object and its newline, however the file looks; every key there.
    void jsonHoldsEveryKeyAndNothingElse_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("a recording") << "drive.log";
        QTest::newRow("a file without NMEA") << "notes.txt";
        QTest::newRow("an empty file") << "empty.log";
    }

    void jsonHoldsEveryKeyAndNothingElse()
    {
        QFETCH(QString, file);
        // An explicit baud makes link/baud non-null, so its value can be compared below.
        const Ended ended = runToEnd(m_folder.path(), {"--summary", file, "--json", "--baud", "9600"});
        QCOMPARE(ended.code, 0);
        QVERIFY2(ended.err.isEmpty(), ended.err.constData());
        QVERIFY(ended.out.endsWith("}\n"));
        // Together with the ending "}\n", a single newline means the JSON is on one line with
        // nothing before or after it.
        QCOMPARE(ended.out.count('\n'), 1);
        const QJsonObject summary = jsonOf(ended.out);
        // Joining the faults gives an empty string only when there are none, and on failure it
        // shows every fault at once.
        QCOMPARE(schemaFaults(summary).join('\n'), QString());
        QCOMPARE(summary["schema"].toString(), "kx4-nmea-summary/1");
        QCOMPARE(summary["file"].toString(), file);
        // bytes must equal the file's size on disk, including zero for the empty file.
        QCOMPARE(summary["bytes"].toInteger(), QFileInfo(path(file)).size());
        QCOMPARE(summary["link"].toObject()["baud"].toInteger(), 9600);
    }

    // The name as the system has it opens the file, and the JSON stays UTF-8.
    void aNameThatIsNotUtf8()
    {
        // Bytes 0xFF and 0xFE cannot appear in UTF-8, so no QString names this file.
        const QByteArray name = QFile::encodeName(m_folder.path()) + "/gps\xff\xfe.log";
        const QByteArray bytes = twoSeconds();
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        QVERIFY(fd >= 0);
        // The file is removed by its raw bytes when the test leaves, even after a failed check.
        const auto removed = qScopeGuard([&name] { ::unlink(name.constData()); }); // Qt cannot name it
        QCOMPARE(::write(fd, bytes.constData(), size_t(bytes.size())), ssize_t(bytes.size()));
        ::close(fd);
        // Through the shell: QProcess passes arguments as text, and no text encodes these bytes.
        const Ended ended = runToEnd(m_folder.path(),
                                     {"-c", R"sh(exec "$0" --summary "gps$(printf '\377\376').log" --json)sh", kReceiver},
                                     QStringLiteral("/bin/sh"));
        QVERIFY2(ended.code == 0, ended.err.constData());
        const QJsonObject summary = jsonOf(ended.out);
        // Each invalid byte shows up as one U+FFFD replacement character, so the JSON stays valid
        // UTF-8.
        QCOMPARE(summary["file"].toString(), QString::fromUtf16(u"gps\ufffd\ufffd.log"));
        QCOMPARE(summary["bytes"].toInteger(), bytes.size());
    }

    // A stamped recording of the same bytes tells the same story, its lines counted as stamped.
    void aStampedRecordingReadsAsTheRawOne()
    {
        const QByteArray raw = twoSeconds();
        QByteArray stamped;
        int lines = 0;
        for (const QByteArray &line : raw.split('\n')) {
            if (line.isEmpty())
                continue;
            // Lines alternate between a stamp with a zone offset and one ending in Z, so both
            // forms are read.
            stamped += (lines % 2 ? "2026-12-17T14:07:09.123+01:00 " : "2026-12-17T13:07:09.124Z ") + line + '\n';
            ++lines;
        }
        QVERIFY(writeFile(path("stamped.log"), stamped));
        const QJsonObject fromRaw = jsonOf(runToEnd(m_folder.path(), {"--summary", "drive.log", "--json"}).out);
        const QJsonObject fromStamped = jsonOf(runToEnd(m_folder.path(), {"--summary", "stamped.log", "--json"}).out);
        // Every line carries a stamp, so the stamped count must equal the total: ten for the two
        // seconds.
        QCOMPARE(fromStamped["lines"].toObject()["stamped"].toInteger(), lines);
        QCOMPARE(fromStamped["lines"].toObject()["total"].toInteger(), lines);
        // Only counts that stamping leaves alone are compared. The byte count and the stamped
        // count differ by design.
        for (const char *count : {"total", "blank", "not_nmea", "noise_before_sentence", "unterminated"})
            QVERIFY2(fromStamped["lines"].toObject()[count] == fromRaw["lines"].toObject()[count], count);
        for (const char *group : {"sentences", "types", "utc", "fix", "satellites", "dop", "last_fix"})
            QVERIFY2(fromStamped[group] == fromRaw[group], group);
    }

    void theTextOfARealLog()
    {
        const QString log = QStringLiteral(KX4_NMEA_DIR) + QStringLiteral("/ublox-8.log");
        // The captures are optional, so without them the test is skipped rather than failed.
        if (!QFile::exists(log))
            QSKIP(qPrintable("no device captures at " + QStringLiteral(KX4_NMEA_DIR)));
        const Ended ended = runToEnd(m_folder.path(), {"--summary", log, "--baud", "9600"});
        QCOMPARE(ended.code, 0);
        QVERIFY2(ended.err.isEmpty(), ended.err.constData());
        QString expected = kUbloxText;
        // The program prints the path it was given, so the expected text must use the same one.
        expected.replace("shared/data/nmea/ublox-8.log", log);
        QCOMPARE(QString::fromUtf8(ended.out), expected);
    }

    // The same long read twice at once: with a terminal as standard error it shows a progress
    // line there, written over itself and blanked at the end; with a pipe, which has run at
    // least as long, nothing. Standard output holds the JSON alone in both.
    void progressOnATerminalOnly()
    {
        // Two FIFOs, so both programs read input that arrives as slowly as the test feeds it, and
        // the read lasts long enough for progress to show.
        Fifo shownFile(path("shown.fifo")), quietFile(path("quiet.fifo"));
        QVERIFY(shownFile.Open() && quietFile.Open());
        Pty terminal;
        const QByteArray terminalPath = QFile::encodeName(terminal.SlavePath());
        // Holding the slave open keeps the pseudo-terminal from hanging up when the program closes
        // its standard error, so what the program wrote can still be read from the master.
        const int held = ::open(terminalPath.constData(), O_RDWR | O_NOCTTY); // kept after the program ends
        QVERIFY(held >= 0);
        // Sixteen copies of the two seconds, 160 sentences, are offered to each FIFO on every turn
        // of the loop.
        const QByteArray lines = twoSeconds().repeated(16);

        QProcess quiet;
        quiet.setProcessEnvironment(WithoutDisplay());
        // QProcess gives this program a pipe as standard error, so it must show no progress.
        quiet.start(kReceiver, {"--summary", quietFile.Path(), "--json"});
        // Its clock runs once it has the file open: it has read from it.
        const qsizetype offered = quietFile.Offer(lines);
        QVERIFY(offered > 0);
        // Waits until the quiet program has drained part of the first offer. It has then started
        // reading before the shown one starts, so it runs at least as long.
        QTRY_VERIFY_WITH_TIMEOUT(quietFile.Unread() < offered, 30000);

        QProcess shown;
        shown.setProcessEnvironment(WithoutDisplay());
        // The modifier runs in the child between fork and exec, putting the terminal's slave in
        // place of standard error before the receiver starts.
        shown.setChildProcessModifier([path = terminalPath.constData()] {
            const int fd = ::open(path, O_WRONLY | O_NOCTTY);
            ::dup2(fd, STDERR_FILENO);
            ::close(fd);
        });
        shown.start(kReceiver, {"--summary", shownFile.Path(), "--json"});

        QByteArray onTerminal;
        const QDeadlineTimer deadline(60000);
        // Both FIFOs are fed until " MB" appears on the terminal or 60 s pass. Offer takes only
        // what fits, so the feeding keeps pace with the readers.
        while (!onTerminal.contains(" MB") && !deadline.hasExpired()) {
            shownFile.Offer(lines);
            quietFile.Offer(lines);
            onTerminal += terminal.ReadAvailable();
            QTest::qWait(5);
        }
        // Closing the write ends gives both programs the end of their file, so each finishes its
        // summary.
        shownFile.Close();
        quietFile.Close();
        QVERIFY(shown.waitForFinished(30000) && quiet.waitForFinished(30000));
        // The last carriage return ends the blanked line, so its arrival means all the progress
        // output is in.
        QTRY_VERIFY_WITH_TIMEOUT((onTerminal += terminal.ReadAvailable()).endsWith("\r"), 30000);
        ::close(held);

        QCOMPARE(shown.exitCode(), 0);
        QCOMPARE(quiet.exitCode(), 0);
        // One or more progress frames, each starting with a carriage return and padded with
        // spaces, followed by a line of spaces between two carriage returns that blanks it.
        static const QRegularExpression pictures(QStringLiteral(R"(^(\rReading: \d+\.\d MB *)+\r +\r$)"));
        QVERIFY2(pictures.match(QString::fromLatin1(onTerminal)).hasMatch(), onTerminal.constData());
        QCOMPARE(quiet.readAllStandardError(), QByteArray());
        // Whatever was on standard error, each standard output must be one line of JSON with the
        // schema name.
        for (QProcess *program : {&shown, &quiet}) {
            const QByteArray out = program->readAllStandardOutput();
            QCOMPARE(out.count('\n'), 1);
            QCOMPARE(jsonOf(out)["schema"].toString(), "kx4-nmea-summary/1");
        }
    }
};

// The test needs no window system; the programs it starts run without a display.
QTEST_GUILESS_MAIN(SummaryEndToEnd)
#include "summary_e2e_test.moc"
