/*
 * Builds the status field's short text and its tool tip from the plain fields of StatusField, with
 * no widget involved. pieces() lists every possible piece in display order with a rank. Text and
 * TextWithin join the non-empty pieces with the middle dot, and TextWithin first blanks whole
 * ranks, from 4 down to 1, until the measured width fits. ToolTip words the same conditions at
 * length, one per line.
 */
#include "mainwindow/statusfield.h"

#include "serial/settingentries.h"

#include <QFileInfo>
#include <QStringList>

#include <limits>

namespace kx4 {

namespace {

const QString kRemedy = QStringLiteral("Communications \u2192 Device commands \u2192 Lines of their own");
const QString kBetween = QStringLiteral(" \u00b7 ");

// Drops the empty pieces before joining, so no separator is doubled or left at an end: {"ttyUSB0",
// "", "RTS/CTS"} joined by " · " gives "ttyUSB0 · RTS/CTS", and an all-empty list gives an empty
// string.
QString joined(const QStringList &pieces, const QString &between)
{
    QStringList said = pieces;
    said.removeAll(QString());
    return said.join(between);
}

// A negative row from RowOf means the setting has no row in the table; it shows as "?" and the
// table is not indexed.
template <typename Table, typename Setting>
QString entryText(const Table &table, const Setting &setting)
{
    const int row = RowOf(table, setting);
    return row < 0 ? QStringLiteral("?") : QString::fromLatin1(table[std::size_t(row)].text);
}

// "ttyUSB0" for /dev/ttyUSB0, a stable link by its own name, anything else as given.
QString shortPortName(const QString &port)
{
    // Names under /dev/serial/ are link paths such as /dev/serial/by-id/NAME and are shown by
    // their last component. Other /dev/ names lose only the five-character prefix, so /dev/pts/3
    // becomes "pts/3".
    if (port.startsWith(QLatin1String("/dev/serial/")))
        return QFileInfo(port).fileName();
    if (port.startsWith(QLatin1String("/dev/")))
        return port.mid(5);
    return port;
}

// "8N1": data bits, the parity's initial, stop bits.
QString frame(const TComPortSettings &s)
{
    // Data bits "8", a parity text starting with "N" and stop bits "1" give "8N1". A setting
    // missing from its table adds "?".
    return entryText(kDataBitsEntries, s.DataBits) + entryText(kParityEntries, s.Parity.Bits).left(1)
           + entryText(kStopBitsEntries, s.StopBits);
}

// The handshakes in force, "" for none: "RTS/CTS", "XON/XOFF", "DTR/DSR", joined by " + ".
QString flow(const TComFlowControl &f)
{
    // A handshake counts when either direction uses it. The order here is RTS/CTS, DTR/DSR,
    // XON/XOFF, so all three give "RTS/CTS + DTR/DSR + XON/XOFF".
    return joined({f.ControlRTS == TRTSFlowControl::rtsHandshake || f.OutCTSFlow ? QStringLiteral("RTS/CTS") : QString(),
                   f.ControlDTR == TDTRFlowControl::dtrHandshake || f.OutDSRFlow ? QStringLiteral("DTR/DSR") : QString(),
                   f.XonXoffIn || f.XonXoffOut ? QStringLiteral("XON/XOFF") : QString()},
                  QStringLiteral(" + "));
}

QString baud(const TComPortSettings &s)
{
    return QString::number(BaudRateValue(s.BaudRate, s.CustomBaudRate));
}

QString commandsText(CommandMode mode)
{
    // The default runs mode ends at the empty return, so its piece drops out of the text.
    switch (mode) {
    case CommandMode::Lines: return QStringLiteral("lines commands");
    case CommandMode::Off: return QStringLiteral("commands off");
    case CommandMode::Runs: break;
    }
    return {};
}

QString openFailureText(OpenFailure failure, const QString &report)
{
    // Every failure other than NoOpener is worded as a missing program for the report's suffix.
    if (failure == OpenFailure::NoOpener)
        return QStringLiteral("\u26a0 report not opened: no xdg-open");
    return QStringLiteral("\u26a0 report not opened: no program for .") + QFileInfo(report).suffix() + QStringLiteral(" files");
}

} // namespace

QString OpenFailureNotice(OpenFailure failure, const QString &report)
{
    if (failure == OpenFailure::NoOpener)
        return report + QStringLiteral(" was not opened: xdg-open is not installed (package xdg-utils)");
    return report + QStringLiteral(" was not opened: no program opens .") + QFileInfo(report).suffix() + QStringLiteral(" files");
}

// Every piece in its order, with its rank: the higher, the sooner it gives way to the others.
std::vector<StatusField::Piece> StatusField::pieces() const
{
    // Rank 0 marks the notices, which are never blanked. TextWithin blanks ranks 4 to 1 in that
    // order: the port first, then the command mode, then the recording, and the waiting and setup
    // pieces last.
    return {
        {checksumSaves ? QStringLiteral("\u26a0 NMEA checksums save reports: ") + kRemedy : QString(), 0},
        {openFailure ? openFailureText(*openFailure, unopenedReport) : QString(), 0},
        {refusedRecord.isEmpty() ? QString()
                                 : QStringLiteral("\u26a0 not recording: another recording writes ")
                                       + QFileInfo(refusedRecord).fileName(),
         0},
        {waiting ? QStringLiteral("waiting for the device")
                       + (waitFailure.isEmpty() ? QString() : QStringLiteral(": ") + waitFailure)
                 : QString(),
         1},
        {closedForSetup ? QStringLiteral("closed for Setup") + kBetween + connectKey + QStringLiteral(" connects")
                        : QString(),
         1},
        {port ? joined({shortPortName(port->Port), baud(*port) + QLatin1Char(' ') + frame(*port), flow(port->FlowControl)},
                       kBetween)
              : QString(),
         4},
        {commandsText(commands), 3},
        {recordingFile.isEmpty() ? QString() : QStringLiteral("\u25cf recording to ") + QFileInfo(recordingFile).fileName(),
         2},
    };
}

QString StatusField::Text() const
{
    // A width function that always answers 0 never exceeds the largest int, so no piece is ever
    // blanked.
    return TextWithin(std::numeric_limits<int>::max(), [](const QString &) { return 0; });
}

QString StatusField::TextWithin(int room, const std::function<int(const QString &)> &width) const
{
    std::vector<Piece> shown = pieces();
    const auto text = [&shown] {
        QStringList texts;
        for (const Piece &piece : shown)
            texts << piece.text;
        return joined(texts, kBetween);
    };
    // Each pass blanks every piece of one rank and measures again. If the port line alone made the
    // text too wide, one pass suffices. Rank 0 is never reached, so the result can still be wider
    // than room.
    for (int rank = 4; rank > 0 && width(text()) > room; --rank)
        for (Piece &piece : shown)
            if (piece.rank == rank)
                piece.text.clear();
    return text();
}

QString StatusField::ToolTip() const
{
    // This is called only when port holds a value. Unlike the short text, it keeps the full port
    // path.
    const auto portTip = [this] {
        const QString handshake = flow(port->FlowControl);
        return QStringLiteral("Port ") + port->Port + QStringLiteral(", ") + baud(*port) + QStringLiteral(" baud ")
               + frame(*port) + QStringLiteral(", ")
               + (handshake.isEmpty() ? QStringLiteral("no flow control") : handshake + QStringLiteral(" flow control"));
    };
    // Gives the same conditions as pieces(), in the same order, one per line. The runs mode adds
    // no line, and files appear as full paths.
    return joined({checksumSaves ? QStringLiteral("Standard NMEA checksums (*hh) command report saves in the runs "
                                                  "mode: choose ") + kRemedy
                                 : QString(),
                   openFailure ? OpenFailureNotice(*openFailure, unopenedReport) : QString(),
                   refusedRecord.isEmpty() ? QString()
                                           : QStringLiteral("Not recording: another recording (another window or "
                                                            "program) writes into ") + refusedRecord,
                   waiting ? QStringLiteral("Waiting for the device: its port is tried once a second")
                                 + (waitFailure.isEmpty() ? QString()
                                                          : QStringLiteral("; the last attempt failed: ") + waitFailure)
                           : QString(),
                   closedForSetup ? QStringLiteral("The port was closed for Communications \u2192 Setup...: ")
                                        + connectKey + QStringLiteral(" (Communications \u2192 Connect) opens it again")
                                  : QString(),
                   port ? portTip() : QString(),
                   commands == CommandMode::Runs ? QString()
                                                 : QStringLiteral("Device commands: ") + commandsText(commands),
                   recordingFile.isEmpty() ? QString() : QStringLiteral("Recording to ") + recordingFile},
                  QStringLiteral("\n"));
}

} // namespace kx4
