// The status field's text from its pieces, without a window: nothing when nothing is under way,
// the recording's file by its name, the port with its line, the command mode, the wait for the
// device and the notices; the pieces that give way when room is short; the tool tip in full.

#include "mainwindow/statusfield.h"

#include <QTest>

using kx4::CommandMode;
using kx4::OpenFailure;
using kx4::StatusField;
using kx4::TBaudRate;
using kx4::TComPortSettings;
using kx4::TDataBits;
using kx4::TParityBits;
using kx4::TRTSFlowControl;
using kx4::TStopBits;

// Lets a whole StatusField serve as a QTest data column and be read back with QFETCH.
Q_DECLARE_METATYPE(StatusField)

namespace {

// Settings with only the port name set; every other field keeps its default, which the rows below
// expect to read as 9600 baud 8N1 without flow control.
TComPortSettings port(const QString &name)
{
    TComPortSettings settings;
    settings.Port = name;
    return settings;
}

// Builds a default field and lets `set` fill in pieces, so each data row stays a single
// expression.
StatusField with(const std::function<void(StatusField &)> &set)
{
    StatusField field;
    set(field);
    return field;
}

// Every character one unit wide.
int characters(const QString &text)
{
    // QString::size counts UTF-16 units, so the ● and · signs take one unit each and a room reads
    // as a count of characters.
    return int(text.size());
}

} // namespace

class StatusFieldTest : public QObject {
    Q_OBJECT
private slots:
    void textSaysWhetherItRecordsAndWhere_data()
    {
        QTest::addColumn<QString>("recordingFile");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("toolTip");
        // With no recording file, both the text and the tool tip are empty.
        QTest::newRow("not recording") << QString() << QString() << QString();
        // The text names only the file, after the ● sign; the tool tip keeps the whole path.
        QTest::newRow("recording") << "/home/op/drives/drive.log" << "\u25cf recording to drive.log"
                                   << "Recording to /home/op/drives/drive.log";
        QTest::newRow("a name without a suffix") << "/var/log/gps" << "\u25cf recording to gps"
                                                 << "Recording to /var/log/gps";
    }

    // Only recordingFile is set, so the recording piece alone makes up the whole text.
    void textSaysWhetherItRecordsAndWhere()
    {
        QFETCH(QString, recordingFile);
        QFETCH(QString, text);
        QFETCH(QString, toolTip);
        StatusField field;
        field.recordingFile = recordingFile;
        QCOMPARE(field.Text(), text);
        QCOMPARE(field.ToolTip(), toolTip);
    }

    void textSaysEachPiece_data()
    {
        QTest::addColumn<StatusField>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("toolTip");
        // The text shows the name and the line as rate, data bits, parity letter and stop bits;
        // the tool tip keeps the name as given.
        QTest::newRow("a port by its system name") << with([](StatusField &f) { f.port = port("ttyUSB0"); })
            << "ttyUSB0 \u00b7 9600 8N1" << "Port ttyUSB0, 9600 baud 8N1, no flow control";
        // A leading /dev/ is dropped from the text only.
        QTest::newRow("a device path") << with([](StatusField &f) { f.port = port("/dev/ttyUSB0"); })
            << "ttyUSB0 \u00b7 9600 8N1" << "Port /dev/ttyUSB0, 9600 baud 8N1, no flow control";
        // Only /dev/ goes, so a pseudo-terminal keeps its pts/ folder.
        QTest::newRow("a pseudo-terminal") << with([](StatusField &f) { f.port = port("/dev/pts/7"); })
            << "pts/7 \u00b7 9600 8N1" << "Port /dev/pts/7, 9600 baud 8N1, no flow control";
        // A stable link shows by its last path component alone.
        QTest::newRow("a stable link by its own name") << with([](StatusField &f) {
            f.port = port("/dev/serial/by-id/usb-Prolific-if00-port0");
        }) << "usb-Prolific-if00-port0 \u00b7 9600 8N1"
           << "Port /dev/serial/by-id/usb-Prolific-if00-port0, 9600 baud 8N1, no flow control";
        // Seven data bits, even parity and two stop bits make 7E2; an RTS handshake together with
        // CTS output flow shows as RTS/CTS.
        QTest::newRow("hardware handshake, 7E2 at 4800") << with([](StatusField &f) {
            f.port = port("ttyUSB1");
            f.port->BaudRate = TBaudRate::br4800;
            f.port->DataBits = TDataBits::dbSeven;
            f.port->Parity.Bits = TParityBits::prEven;
            f.port->StopBits = TStopBits::sbTwoStopBits;
            f.port->FlowControl.ControlRTS = TRTSFlowControl::rtsHandshake;
            f.port->FlowControl.OutCTSFlow = true;
        }) << "ttyUSB1 \u00b7 4800 7E2 \u00b7 RTS/CTS" << "Port ttyUSB1, 4800 baud 7E2, RTS/CTS flow control";
        // A custom rate shows its own number, mark parity shows as M and one and a half stop bits
        // as 1.5.
        QTest::newRow("software flow, a custom rate, 1.5 stop bits") << with([](StatusField &f) {
            f.port = port("ttyS1");
            f.port->BaudRate = TBaudRate::brCustom;
            f.port->CustomBaudRate = 250000;
            f.port->Parity.Bits = TParityBits::prMark;
            f.port->StopBits = TStopBits::sbOne5StopBits;
            f.port->FlowControl.XonXoffIn = true;
            f.port->FlowControl.XonXoffOut = true;
        }) << "ttyS1 \u00b7 250000 8M1.5 \u00b7 XON/XOFF" << "Port ttyS1, 250000 baud 8M1.5, XON/XOFF flow control";
        // Two kinds of flow control join with a plus sign; DSR output flow reads DTR/DSR, and
        // inbound XON/XOFF alone already reads XON/XOFF.
        QTest::newRow("two handshakes at once") << with([](StatusField &f) {
            f.port = port("ttyS2");
            f.port->FlowControl.OutDSRFlow = true;
            f.port->FlowControl.XonXoffIn = true;
        }) << "ttyS2 \u00b7 9600 8N1 \u00b7 DTR/DSR + XON/XOFF" << "Port ttyS2, 9600 baud 8N1, DTR/DSR + XON/XOFF flow control";
        // The command mode shows by its name; the tool tip puts Device commands before it.
        QTest::newRow("lines commands") << with([](StatusField &f) { f.commands = CommandMode::Lines; })
            << "lines commands" << "Device commands: lines commands";
        QTest::newRow("commands off") << with([](StatusField &f) { f.commands = CommandMode::Off; })
            << "commands off" << "Device commands: commands off";
        // The wait comes before the port in the text and in the tool tip, whose pieces are joined
        // by line feeds.
        QTest::newRow("waiting for the device") << with([](StatusField &f) {
            f.waiting = true;
            f.port = port("ttyACM0");
        }) << "waiting for the device \u00b7 ttyACM0 \u00b7 9600 8N1"
           << "Waiting for the device: its port is tried once a second\nPort ttyACM0, 9600 baud 8N1, no flow control";
        // A failure reason follows the wait after a colon in the text, and after a semicolon
        // clause in the tool tip.
        QTest::newRow("waiting, and why") << with([](StatusField &f) {
            f.waiting = true;
            f.waitFailure = "permission denied (13)";
            f.port = port("ttyACM0");
        }) << "waiting for the device: permission denied (13) \u00b7 ttyACM0 \u00b7 9600 8N1"
           << "Waiting for the device: its port is tried once a second; the last attempt failed: permission denied (13)\n"
              "Port ttyACM0, 9600 baud 8N1, no flow control";
        // With no connectKey set, the text names Ctrl+K.
        QTest::newRow("closed for Setup") << with([](StatusField &f) { f.closedForSetup = true; })
            << "closed for Setup \u00b7 Ctrl+K connects"
            << "The port was closed for Communications \u2192 Setup...: Ctrl+K (Communications \u2192 Connect) opens it again";
        // A key that is set replaces Ctrl+K, and the command mode follows the notice.
        QTest::newRow("closed for Setup, another key") << with([](StatusField &f) {
            f.closedForSetup = true;
            f.connectKey = "F5";
            f.commands = CommandMode::Lines;
        }) << "closed for Setup \u00b7 F5 connects \u00b7 lines commands"
           << "The port was closed for Communications \u2192 Setup...: F5 (Communications \u2192 Connect) opens it again\n"
              "Device commands: lines commands";
        QTest::newRow("checksums command the saves") << with([](StatusField &f) { f.checksumSaves = true; })
            << "\u26a0 NMEA checksums save reports: Communications \u2192 Device commands \u2192 Lines of their own"
            << "Standard NMEA checksums (*hh) command report saves in the runs mode: choose Communications "
               "\u2192 Device commands \u2192 Lines of their own";
        // NoOpener names xdg-open; the tool tip names the unopened report by its full path.
        QTest::newRow("no xdg-open") << with([](StatusField &f) {
            f.openFailure = OpenFailure::NoOpener;
            f.unopenedReport = "/home/op/Report05-03-2009_14-07-09.csv";
        }) << "\u26a0 report not opened: no xdg-open"
           << "/home/op/Report05-03-2009_14-07-09.csv was not opened: xdg-open is not installed (package xdg-utils)";
        // NoProgram names the report's suffix, .txt here, taken from unopenedReport.
        QTest::newRow("no program for the type") << with([](StatusField &f) {
            f.openFailure = OpenFailure::NoProgram;
            f.unopenedReport = "/home/op/Report05-03-2009_14-07-09.txt";
        }) << "\u26a0 report not opened: no program for .txt files"
           << "/home/op/Report05-03-2009_14-07-09.txt was not opened: no program opens .txt files";
        // A refused record shows by its file name, ahead of the port.
        QTest::newRow("a record another recording writes") << with([](StatusField &f) {
            f.refusedRecord = "/home/op/drives/drive.log";
            f.port = port("ttyUSB0");
        }) << "\u26a0 not recording: another recording writes drive.log \u00b7 ttyUSB0 \u00b7 9600 8N1"
           << "Not recording: another recording (another window or program) writes into /home/op/drives/drive.log\n"
              "Port ttyUSB0, 9600 baud 8N1, no flow control";
        // All the pieces at once fix the order: checksum notice, open failure, port, command mode,
        // recording; the tool tip keeps the same order, one line each.
        QTest::newRow("everything, in order") << with([](StatusField &f) {
            f.checksumSaves = true;
            f.openFailure = OpenFailure::NoOpener;
            f.unopenedReport = "/r/Report.csv";
            f.port = port("ttyUSB0");
            f.commands = CommandMode::Off;
            f.recordingFile = "/r/drive.log";
        }) << "\u26a0 NMEA checksums save reports: Communications \u2192 Device commands \u2192 Lines of their own"
              " \u00b7 \u26a0 report not opened: no xdg-open \u00b7 ttyUSB0 \u00b7 9600 8N1 \u00b7 commands off"
              " \u00b7 \u25cf recording to drive.log"
           << "Standard NMEA checksums (*hh) command report saves in the runs mode: choose Communications "
              "\u2192 Device commands \u2192 Lines of their own\n"
              "/r/Report.csv was not opened: xdg-open is not installed (package xdg-utils)\n"
              "Port ttyUSB0, 9600 baud 8N1, no flow control\nDevice commands: commands off\nRecording to /r/drive.log";
    }

    void textSaysEachPiece()
    {
        QFETCH(StatusField, field);
        QFETCH(QString, text);
        QFETCH(QString, toolTip);
        QCOMPARE(field.Text(), text);
        QCOMPARE(field.ToolTip(), toolTip);
    }

    // Short of room the port gives way first, then the command mode, the recording and the
    // wait; the notices stay whatever the room.
    void piecesGiveWayInTurnWhenRoomIsShort_data()
    {
        // Each room is one unit below the width of the row above, so each row drops exactly one
        // more piece.
        QTest::addColumn<int>("room");
        QTest::addColumn<QString>("text");
        // Everything fits in 200: 22 for the wait, 18 for the port, 12 for the mode and 20 for the
        // recording, with three 3-unit separators between them, make 81.
        QTest::newRow("room for all") << 200
            << "waiting for the device \u00b7 ttyUSB0 \u00b7 9600 8N1 \u00b7 commands off \u00b7 \u25cf recording to d.log";
        // 80 is one short of 81, so the port goes and 22 + 3 + 12 + 3 + 20 = 60 remain.
        QTest::newRow("one short of all") << 80
            << "waiting for the device \u00b7 commands off \u00b7 \u25cf recording to d.log";
        // 59 is one short of 60, so the mode goes, leaving 22 + 3 + 20 = 45.
        QTest::newRow("no room for the mode") << 59 << "waiting for the device \u00b7 \u25cf recording to d.log";
        // 44 is one short of 45, so the recording goes and only the 22-unit wait is left.
        QTest::newRow("room for the wait") << 44 << "waiting for the device";
        // 21 is one short of 22, so even the wait goes and nothing is left.
        QTest::newRow("not even for the wait") << 21 << "";
    }

    void piecesGiveWayInTurnWhenRoomIsShort()
    {
        QFETCH(int, room);
        QFETCH(QString, text);
        StatusField field;
        // The same four pieces in every row; only the room changes.
        field.waiting = true;
        field.port = port("ttyUSB0");
        field.commands = CommandMode::Off;
        field.recordingFile = "/r/d.log";
        QCOMPARE(field.TextWithin(room, characters), text);
    }

    void noticesStayWhateverTheRoom()
    {
        StatusField field;
        field.checksumSaves = true;
        field.port = port("ttyUSB0");
        field.recordingFile = "/r/d.log";
        // A room of 10 is far shorter than the notice, yet the notice stays whole while the port
        // and the recording beside it go.
        QCOMPARE(field.TextWithin(10, characters),
                 "\u26a0 NMEA checksums save reports: Communications \u2192 Device commands \u2192 Lines of their own");
    }
};

// QTEST_GUILESS_MAIN runs the slots under a QCoreApplication, since the field's text needs no
// widgets.
QTEST_GUILESS_MAIN(StatusFieldTest)
#include "statusfield_test.moc"
