#pragma once
// The small field at the right of the status panel: what the program does beside receiving.
// Its text is made here from its pieces, without widgets; pieces that say nothing are left
// out, the others are shown in this order, " · " between them:
//   notices     "⚠ NMEA checksums save reports: Communications → Device commands → Lines of
//               their own" (a standard receiver in the runs mode), "⚠ report not opened: ..."
//               (the desktop has no opener, or no program for the report's type), "⚠ not
//               recording: another recording writes drive.log" (a file already recorded)
//   waiting     "waiting for the device" while a port that cannot be opened yet is waited for,
//               with why once an attempt failed otherwise than before: "waiting for the
//               device: permission denied (13)"
//   setup       "closed for Setup · Ctrl+K connects" while the port is closed because
//               Communications → Setup... closed it
//   port        the port as given, its line settings and flow control: "ttyUSB0 · 9600 8N1 ·
//               RTS/CTS", while it is open or waited for
//   commands    "lines commands", "commands off"; nothing in the default runs mode
//   recording   "● recording to drive.log"
// The tool tip says the same in full (the whole paths, the settings spelt out).

#include "receiver/commandmode.h"
#include "serial/comsettings.h"
#include "platform/shellopener.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace kx4 {

// "<report> was not opened: ..." with the reason and its remedy, as the tool tip says it.
QString OpenFailureNotice(OpenFailure failure, const QString &report);

struct StatusField {
    QString recordingFile;                 // the file a recording writes; empty: not recording
    std::optional<TComPortSettings> port;  // the port open or waited for
    bool waiting = false;                  // waiting for the device to appear
    QString waitFailure;                   // why the last attempt failed: "permission denied (13)"
    bool closedForSetup = false;           // Setup closed the port, and it is still closed
    QString connectKey = QStringLiteral("Ctrl+K"); // the Connect item's key, as the menu shows it
    CommandMode commands = CommandMode::Runs;
    bool checksumSaves = false;            // checksums commanded saves in the runs mode
    std::optional<OpenFailure> openFailure; // the last report could not be opened
    QString unopenedReport;                // that report's path
    QString refusedRecord;                 // a record refused: another recording writes it

    QString Text() const;    // empty when no piece says anything
    // The text without the pieces that give way first, as far as needed to fit `room` as
    // `width` measures a text: the port first, then the command mode, the recording and the
    // waiting; the notices stay, for the caller to elide when even they do not fit.
    QString TextWithin(int room, const std::function<int(const QString &)> &width) const;
    QString ToolTip() const; // the same pieces in full

private:
    struct Piece {
        QString text;
        int rank; // 0: never left out
    };
    std::vector<Piece> pieces() const;
};

} // namespace kx4
