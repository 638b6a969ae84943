#include "commandline.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>

CommandLine ParseCommandLine(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Receives text lines from a GPS device on a serial port and shows them."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption connect(QStringLiteral("connect"),
                                     QStringLiteral("Open the port once the window is up."));
    parser.addOption(connect);
    const QCommandLineOption commands(
        QStringLiteral("commands"),
        QStringLiteral("Device commands: runs (the default, for the Vantrel device), lines (a command "
                       "is a line of its own; use it with standard NMEA receivers) or off."),
        QStringLiteral("runs|lines|off"), QStringLiteral("runs"));
    parser.addOption(commands);
    parser.addPositionalArgument(QStringLiteral("PORT"),
                                 QStringLiteral("The serial port to use, e.g. ttyUSB0 or /dev/pts/3."),
                                 QStringLiteral("[PORT]"));
    if (!parser.parse(arguments)) {
        std::fprintf(stderr, "%s\n", qPrintable(parser.errorText()));
        std::exit(2);
    }
    if (parser.isSet(QStringLiteral("help")))
        parser.showHelp(0);
    if (parser.isSet(QStringLiteral("version")))
        parser.showVersion();
    const QStringList positional = parser.positionalArguments();
    if (positional.size() > 1) {
        std::fprintf(stderr, "Only one PORT may be given.\n");
        std::exit(2);
    }
    const std::optional<CommandMode> mode =
        ParseCommandMode(parser.value(commands).toStdString());
    if (!mode) {
        std::fprintf(stderr, "Unknown value for --commands: %s (runs, lines or off).\n",
                     qPrintable(parser.value(commands)));
        std::exit(2);
    }
    CommandLine result;
    result.connect = parser.isSet(connect);
    result.commands = *mode;
    if (!positional.isEmpty())
        result.port = positional.front();
    return result;
}
