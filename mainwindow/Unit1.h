#pragma once
// The main window: menu, text view, status line, status timer and the device's serial port.
// Its handlers run on the UI thread only. The receive state lives in this unit, not in the
// window (Unit1State()), as the interpreter and the connection handlers share it.

#include "mainwindow/richeditlines.h"
#include "platform/datetimeformat.h"
#include "receiver/receiveinterpreter.h"
#include "receiver/receivestate.h"
#include "receiver/reportsave.h"
#include "serial/comport.h"
#include "ui_Unit1.h"

#include <QMainWindow>
#include <QTimer>

#include <memory>

class Clock;
class Exception;
class PortList;
class ShellOpener;

// What the window uses from outside; tests replace them.
struct TForm1Services {
    ShellOpener *opener = nullptr;             // nullptr: the desktop's
    const Clock *clock = nullptr;              // nullptr: the system clock
    QString reportDirectory;                   // empty: the current directory
    std::shared_ptr<const PortList> ports;     // nullptr: the system's serial ports
    qint64 viewCapacity = kTextViewCapacity;
};

inline const QString kStatusReceiving = QStringLiteral("Status: Connected and receiving.");
inline const QString kStatusConnected = QStringLiteral("Status: Connected but not receiving.");
inline const QString kStatusNotConnected = QStringLiteral("Status: Not connected and not receiving.");
inline const QString kCaptionConnect = QStringLiteral("&Connect");
inline const QString kCaptionDisconnect = QStringLiteral("&Disconnect");
inline const QString kMakerAddress = QStringLiteral("www.vantrel.example");

ReceiveState &Unit1State();

// Builds the window's widgets from its form description before any member needs them.
struct TForm1Layout : Ui::TForm1 {
    explicit TForm1Layout(QMainWindow *window) { setupUi(window); }
};

class TForm1 : public QMainWindow, private TForm1Layout {
    Q_OBJECT
public:
    explicit TForm1(QWidget *parent = nullptr, TForm1Services services = {});
    ~TForm1() override;

    static QString AboutText();

    // For the command line's --connect: chooses Connect as the menu does.
    void ChooseConnect();

    // The parts tests look at.
    TComPort &Port() { return ComPort1; }
    RichEditLines &ViewLines() { return m_lines; }
    QsciScintilla &View() { return *RichEdit1; }
    QAction &ConnectAction() { return *Connect1; }
    QAction &SetupAction() { return *Setup1; }
    QAction &ExitAction() { return *Exit1; }
    QAction &HelpAction() { return *Help1; }
    QLabel &StatusLine() { return *Label1; }
    QTimer &StatusTimer() { return Timer1; }

    void ComPort1RxChar(QObject *Sender, int Count);
    void ComPort1ConnectionLost(QObject *Sender, int ErrorCode);
    void Connect1Click(QObject *Sender);
    void Setup1Click(QObject *Sender);
    void Exit1Click(QObject *Sender);
    void Timer1Timer(QObject *Sender);
    void Help1Click(QObject *Sender);
    void AppException(QObject *Sender, const Exception &E);

protected:
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void FormClose(QObject *Sender);
    void bindHandlers();
    void placeOnScreen();
    void closePort();
    void showClosed();
    void purgeBeforeClose();

    QTimer Timer1;
    TComPort ComPort1;

    std::unique_ptr<ShellOpener> m_ownOpener;
    std::unique_ptr<const Clock> m_ownClock;
    const Clock &m_clock;
    FormatSettings m_formatSettings;
    RichEditLines m_lines;
    ReportSave m_reports;
    ReceiveInterpreter m_interpreter;
    QByteArray m_received; // one read buffer for every batch, not one allocation per batch
};

extern TForm1 *Form1;
