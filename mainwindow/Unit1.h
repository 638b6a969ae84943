#pragma once
// The main window: menu, text view, status line, status timer and the device's serial port.
// Its handlers run on the UI thread only and hand the connection's work to ConnectionControl,
// which also takes the port's data itself; the window only shows the state that tells it
// (showConnection, statusText). Failures go to its one exception log.

#include "mainwindow/connectioncontrol.h"
#include "mainwindow/exceptionlog.h"
#include "mainwindow/findbar.h"
#include "mainwindow/statusfield.h"
#include "glance/observer.h"
#include "platform/throttledopener.h"
#include "recording/recorder.h"
#include "serial/comport.h"
#include "textview/viewlines.h"
#include "ui_Unit1.h"

#include <QMainWindow>
#include <QTimer>

#include <memory>
#include <optional>

namespace kx4 {

class Clock;
class Exception;
class ShellOpener;
namespace glance {
class GlancePanel;
} // namespace glance
class PortList;

// What the window uses from outside; tests replace them.
struct TForm1Services {
    ShellOpener *opener = nullptr;             // nullptr: the desktop's
    const Clock *clock = nullptr;              // nullptr: the system clock
    QString reportDirectory;                   // empty: the current directory
    std::shared_ptr<const PortList> ports;     // nullptr: the system's serial ports
    qint64 viewCapacity = kTextViewCapacity;
    ConnectionControl::Milliseconds statusClock; // empty: a monotonic clock of the process
};

inline const QString kStatusReceiving = QStringLiteral("Status: Connected and receiving.");
inline const QString kStatusConnected = QStringLiteral("Status: Connected but not receiving.");
inline const QString kStatusNotConnected = QStringLiteral("Status: Not connected and not receiving.");
inline const QString kCaptionConnect = QStringLiteral("&Connect");
inline const QString kCaptionDisconnect = QStringLiteral("&Disconnect");
inline const QString kMakerAddress = QStringLiteral("www.vantrel.example");

// Builds the window's widgets from its form description before any member needs them.
struct TForm1Layout : Ui::TForm1 {
    explicit TForm1Layout(QMainWindow *window) { setupUi(window); }
};

class TForm1 final : public QMainWindow, private TForm1Layout {
    Q_OBJECT
public:
    explicit TForm1(QWidget *parent = nullptr, TForm1Services services = {});
    ~TForm1() override;

    static QString AboutText();

    // For the command line's --connect: chooses Connect as the menu does, and while
    // reconnection is on waits for a port that cannot be opened yet.
    void ChooseConnect();
    // For the command line's --no-reconnect: sets the menu's check as the operator would.
    void SetReconnect(bool on);
    // For the command line's --arrival-times: sets View -> Show Arrival Times as the operator would.
    void ShowArrivalTimes(bool on);
    // For the command line's --glance: shows the panel as View -> NMEA at a Glance does.
    void ShowGlance(bool on);
    // For the command line's --record: records as File -> Record to File... does.
    void StartRecording(const QString &path, RecordFormat format);

    // The device command mode, as the "Device commands" radio items choose it; a new mode
    // drops a partial marker run.
    void SetCommandMode(CommandMode mode);
    CommandMode GetCommandMode() const { return m_connection.GetCommandMode(); }
    QAction &CommandModeAction(CommandMode mode);

    // The parts tests look at.
    TComPort &Port() { return ComPort1; }
    kx4::ViewLines &ViewLines() { return m_lines; }
    TextView &View() { return *RichEdit1; }
    QAction &ConnectAction() { return *Connect1; }
    QAction &SetupAction() { return *Setup1; }
    QAction &ReconnectAction() { return *Reconnect1; }
    QAction &ExitAction() { return *Exit1; }
    QAction &RecordAction() { return *RecordToFile1; }
    QAction &SaveViewAction() { return *SaveViewAs1; }
    QAction &ClearViewAction() { return *ClearView1; }
    QAction &UndoClearAction() { return *UndoClear1; }
    QAction &CutAction() { return *Cut1; }
    QAction &CopyAction() { return *Copy1; }
    QAction &PasteAction() { return *Paste1; }
    QAction &SelectAllAction() { return *SelectAll1; }
    QAction &ZoomInAction() { return *ZoomIn1; }
    QAction &ZoomOutAction() { return *ZoomOut1; }
    QAction &NormalSizeAction() { return *NormalSize1; }
    QAction &ArrivalTimesAction() { return *ShowArrivalTimes1; }
    QAction &GlanceAction() { return *NmeaGlance1; }
    glance::GlancePanel &Glance() { return *m_glance; }
    const glance::Observer &Observer() const { return m_observer; }
    QAction &BytesAsHexAction() { return *ShowBytesAsHex1; }
    QAction &HelpAction() { return *Help1; }
    QAction &FindAction() { return *Find1; }
    QAction &FindNextAction() { return *FindNext1; }
    QAction &FindPreviousAction() { return *FindPrevious1; }
    kx4::FindBar &FindBar() { return *m_findBar; }
    QLabel &StatusLine() { return *Label1; }
    QLabel &StatusField() { return *Label2; }
    const Recorder &Recording() const { return m_recorder; }
    QTimer &StatusTimer() { return Timer1; }
    const ConnectionControl &Connection() const { return m_connection; }

    void Connect1Click(QObject *Sender);
    void Setup1Click(QObject *Sender);
    void Reconnect1Click(QObject *Sender);
    void RecordToFile1Click(QObject *Sender);
    void SaveViewAs1Click(QObject *Sender);
    void ClearView1Click(QObject *Sender);
    void UndoClear1Click(QObject *Sender);
    void ShowArrivalTimes1Click(QObject *Sender);
    void Exit1Click(QObject *Sender);
    void Timer1Timer(QObject *Sender);
    void Help1Click(QObject *Sender);
    void AppException(QObject *Sender, const Exception &E);

protected:
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void FormClose(QObject *Sender);
    void bindHandlers();
    void bindCommandModes();
    void bindKeys();
    void bindView();
    void bindNotices();
    void bindFind();
    void bindGlance();
    void bindEditing();
    void showEditing();
    void placeOnScreen();
    void showConnection(const ConnectionState &state);
    void showRecording();
    void showStatusField();
    void setStatusLine(const QString &text);
    static QString statusText(LinkStatus status);

    QTimer Timer1;
    TComPort ComPort1;

    std::unique_ptr<ShellOpener> m_ownOpener;
    ShellOpener &m_desktopOpener; // tells the field when a report cannot be opened
    ThrottledOpener m_opener; // at most one report opened every five seconds
    std::unique_ptr<const Clock> m_ownClock;
    const Clock &m_clock;
    kx4::ViewLines m_lines;
    ExceptionLog m_log;
    Recorder m_recorder; // gets every batch read, before the connection interprets it
    glance::Observer m_observer; // gets every batch read, after the connection interpreted it
    ConnectionControl m_connection;
    kx4::StatusField m_field; // its pieces, each set where it changes; drawn by showStatusField
    kx4::FindBar *m_findBar; // under the view, hidden until Edit -> Find...
    glance::GlancePanel *m_glance; // right of the view, hidden until View -> NMEA at a Glance
};

} // namespace kx4
