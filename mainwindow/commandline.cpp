/*
 * Turns the program's arguments into a CommandLine: ArgumentsOf decodes argv, then
 * ParseCommandLine strips the options Qt's GUI application takes, lets QCommandLineParser read the
 * rest and checks how the options combine. Any bad value or combination ends the process with a
 * message on stderr and exit code 2; --help and --version also end it, through the parser. Options
 * whose values have defaults (--commands, --record-format) always yield a value.
 */
#include "commandline.h"

#include "platform/filenames.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace kx4 {

namespace {

// The options Qt's GUI application takes for itself (-platform offscreen, --style=fusion, ...):
// the command line is read before that application exists, so they are passed over here.
const QStringList kQtOptionsWithValue = {"platform", "platformpluginpath", "platformtheme", "plugin",
                                         "qwindowgeometry", "geometry", "qwindowicon", "icon",
                                         "qwindowtitle", "title", "display", "name", "session",
                                         "style", "stylesheet"};
// Qt's flags take no value, so only the flag itself is dropped.
const QStringList kQtFlags = {"reverse", "widgetcount", "nograb", "dograb", "sync", "testability"};

// Keeps argv[0] and everything from "--" on; an option written with one or two dashes whose name
// is one of Qt's is dropped, along with its value when that is the next argument. Example: app
// -platform offscreen --style=fusion COM3 becomes app COM3.
QStringList withoutQtOptions(const QStringList &arguments)
{
    QStringList kept = arguments.mid(0, 1);
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &argument = arguments[i];
        // Everything after "--" is positional for the parser, even text that looks like a Qt
        // option.
        if (argument == QLatin1String("--")) {
            kept += arguments.mid(i);
            break;
        }
        QString name = argument.startsWith(QLatin1String("--")) ? argument.mid(2) : argument.mid(1);
        // Plain arguments and a bare "-" (empty name) pass through untouched.
        if (!argument.startsWith(QLatin1Char('-')) || name.isEmpty()) {
            kept << argument;
            continue;
        }
        const bool joined = name.contains(QLatin1Char('='));
        name = name.section(QLatin1Char('='), 0, 0);
        // A Qt option with its value joined by "=" (and qmljsdebugger, taken as always joined)
        // skips nothing more; otherwise the next argument is its value and is skipped too, even
        // when it is missing at the end. A Qt flag is dropped only when written without "=", so
        // "--sync=1" reaches the parser.
        if (kQtOptionsWithValue.contains(name) || name == QLatin1String("qmljsdebugger"))
            i += joined || name == QLatin1String("qmljsdebugger") ? 0 : 1;
        else if (!kQtFlags.contains(name) || joined)
            kept << argument;
    }
    return kept;
}

// Never returns, which lets the checks after each call dereference the optionals they have just
// tested.
[[noreturn]] void refuse(const QString &message)
{
    std::fprintf(stderr, "%s\n", qPrintable(message));
    std::exit(2);
}

// Digits only: no sign, no spaces, no unit.
std::optional<std::int64_t> positiveWholeNumber(const QString &text)
{
    // Rejects "+5", " 5", "5k" and the empty text of an unset --baud; toLongLong then rejects
    // values beyond 64 bits, and the check below rejects "0".
    const bool digits = !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) {
        return c >= QLatin1Char('0') && c <= QLatin1Char('9');
    });
    bool fits = false;
    const qlonglong value = digits ? text.toLongLong(&fits) : 0;
    if (!fits || value <= 0)
        return std::nullopt;
    return value;
}

} // namespace

CommandLine ParseCommandLine(const QStringList &given)
{
    const QStringList arguments = withoutQtOptions(given);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Receives text lines from a GPS device on a serial port and shows them."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption connect(QStringLiteral("connect"),
                                     QStringLiteral("Open the port once the window is up."));
    parser.addOption(connect);
    const QCommandLineOption noReconnect(
        QStringLiteral("no-reconnect"),
        QStringLiteral("Start with \"Reconnect automatically\" unchecked: a lost device stays closed."));
    parser.addOption(noReconnect);
    const QCommandLineOption commands(
        QStringLiteral("commands"),
        QStringLiteral("Device commands: runs (the default, for the Vantrel device), lines (a command "
                       "is a line of its own; use it with standard NMEA receivers) or off."),
        QStringLiteral("runs|lines|off"), QStringLiteral("runs"));
    parser.addOption(commands);
    const QCommandLineOption record(
        QStringLiteral("record"),
        QStringLiteral("Record every byte the port delivers into FILE (appended to; a regular file gets "
                       "a new part each day, the finished one moved aside as FILE's name with the date "
                       "in it; a FIFO, a device or a link's target is written through)."),
        QStringLiteral("FILE"));
    parser.addOption(record);
    const QCommandLineOption recordFormat(
        QStringLiteral("record-format"),
        QStringLiteral("How --record writes: raw (the default: the bytes as received, for "
                       "gps-sim --play) or stamped (each line behind its arrival time)."),
        QStringLiteral("raw|stamped"), QStringLiteral("raw"));
    parser.addOption(recordFormat);
    const QCommandLineOption arrivalTimes(
        QStringLiteral("arrival-times"),
        QStringLiteral("Start with \"Show Arrival Times\" (View menu) checked: beside each received "
                       "line, the time its line feed was read."));
    parser.addOption(arrivalTimes);
    const QCommandLineOption glance(
        QStringLiteral("glance"),
        QStringLiteral("Start with the panel \"NMEA at a glance\" (View menu) shown: fix, satellites, "
                       "signal bars, sentence and link health of what arrives."));
    parser.addOption(glance);
    const QCommandLineOption summary(
        QStringLiteral("summary"),
        QStringLiteral("Judge a recorded FILE (raw or stamped) and print what it holds: lines and "
                       "sentences with their checksums, the UTC time line, fix, satellites, DOP and "
                       "line use. Opens no window and no port."),
        QStringLiteral("FILE"));
    parser.addOption(summary);
    const QCommandLineOption json(QStringLiteral("json"),
                                  QStringLiteral("With --summary: print the figures as one JSON object."));
    parser.addOption(json);
    const QCommandLineOption baud(
        QStringLiteral("baud"),
        QStringLiteral("With --summary: the line speed FILE was recorded at, for the line use in percent."),
        QStringLiteral("N"));
    parser.addOption(baud);
    parser.addPositionalArgument(QStringLiteral("PORT"),
                                 QStringLiteral("The serial port to use, e.g. ttyUSB0 or /dev/pts/3."),
                                 QStringLiteral("[PORT]"));
    // A parse failure, such as an unknown option or one missing its value, is refused before any
    // other check.
    if (!parser.parse(arguments))
        refuse(parser.errorText());
    // showHelp and showVersion print and exit the process themselves, so neither returns.
    if (parser.isSet(QStringLiteral("help")))
        parser.showHelp(0);
    if (parser.isSet(QStringLiteral("version")))
        parser.showVersion();
    const QStringList positional = parser.positionalArguments();
    if (positional.size() > 1)
        refuse(QStringLiteral("Only one PORT may be given."));
    // The defaults "runs" and "raw" mean these values are present even when the options are
    // absent, so only a typed value can fail.
    const std::optional<CommandMode> mode = ParseCommandMode(parser.value(commands).toStdString());
    if (!mode)
        refuse(QStringLiteral("Unknown value for --commands: %1 (runs, lines or off).")
                   .arg(parser.value(commands)));
    const std::optional<RecordFormat> format = ParseRecordFormat(parser.value(recordFormat).toStdString());
    if (!format)
        refuse(QStringLiteral("Unknown value for --record-format: %1 (raw or stamped).")
                   .arg(parser.value(recordFormat)));
    if (parser.isSet(record) && parser.value(record).isEmpty())
        refuse(QStringLiteral("--record needs a FILE name."));
    // isSet sees only an option given on the command line, not its default, so the default raw
    // needs no --record.
    if (parser.isSet(recordFormat) && !parser.isSet(record))
        refuse(QStringLiteral("--record-format needs --record FILE."));
    if (parser.isSet(summary) && parser.value(summary).isEmpty())
        refuse(QStringLiteral("--summary needs a FILE name."));
    // --summary excludes only opening a port and recording; other window options such as --glance
    // are still accepted.
    if (parser.isSet(summary) && (parser.isSet(connect) || parser.isSet(record) || !positional.isEmpty()))
        refuse(QStringLiteral("--summary reads a file and opens no port: it takes no --connect, --record or PORT."));
    if (parser.isSet(json) && !parser.isSet(summary))
        refuse(QStringLiteral("--json needs --summary FILE."));
    if (parser.isSet(baud) && !parser.isSet(summary))
        refuse(QStringLiteral("--baud needs --summary FILE."));
    // Parsed whether or not --baud was given; an unset one yields no value and is not refused.
    const std::optional<std::int64_t> lineSpeed = positiveWholeNumber(parser.value(baud));
    if (parser.isSet(baud) && !lineSpeed)
        refuse(QStringLiteral("--baud needs a positive whole number: %1").arg(parser.value(baud)));
    CommandLine result;
    result.connect = parser.isSet(connect);
    result.reconnect = !parser.isSet(noReconnect);
    result.commands = *mode;
    // record, port, summary and baud stay unset unless their option or argument was given.
    if (parser.isSet(record))
        result.record = parser.value(record);
    result.recordFormat = *format;
    result.arrivalTimes = parser.isSet(arrivalTimes);
    result.glance = parser.isSet(glance);
    if (!positional.isEmpty())
        result.port = positional.front();
    if (parser.isSet(summary))
        result.summary = parser.value(summary);
    result.json = parser.isSet(json);
    if (parser.isSet(baud))
        result.baud = lineSpeed;
    return result;
}

// Every argument, argv[0] included, is decoded with DecodeFileName, in order.
QStringList ArgumentsOf(int argc, const char *const argv[])
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << DecodeFileName(QByteArray(argv[i]));
    return arguments;
}

} // namespace kx4
