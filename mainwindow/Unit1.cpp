#include "Unit1.h"

#include "mainwindow/accesskeys.h"
#include "mainwindow/recordfiledialog.h"
#include "mainwindow/statusfield.h"
#include "platform/application.h"
#include "platform/clock.h"
#include "platform/desktopopener.h"
#include "platform/exceptionhook.h"
#include "platform/exceptions.h"
#include "serial/comsetupfrm.h"

#include <QActionGroup>
#include <QCloseEvent>
#include <QDir>
#include <QMessageBox>
#include <QScreen>

TForm1 *Form1 = nullptr;

namespace {

template <class T, class Default>
T &ownOr(T *given, std::unique_ptr<T> &own)
{
    if (given)
        return *given;
    own = std::make_unique<Default>();
    return *own;
}

QString directoryOr(const QString &given)
{
    return given.isEmpty() ? QDir::currentPath() : given;
}

} // namespace

TForm1::TForm1(QWidget *parent, TForm1Services services)
    : QMainWindow(parent),
      TForm1Layout(this),
      ComPort1(this),
      m_opener(ownOr<ShellOpener, DesktopOpener>(services.opener, m_ownOpener)),
      m_clock(ownOr<const Clock, SystemClock>(services.clock, m_ownClock)),
      m_lines(*RichEdit1, services.viewCapacity, [this] { return m_connection.ReadAt(); }),
      m_log(m_lines, m_clock),
      m_connection(ComPort1, m_lines, m_opener, m_clock, directoryOr(services.reportDirectory), m_log),
      m_recorder(m_clock, m_log),
      m_findBar(new ::FindBar(*RichEdit1, ClientArea))
{
    AssignAccessKeys(*MainMenu1);
    ComPort1.SetFailureSink(&m_log);
    ComPort1.SetSetupDialog(ComSetupDialog());
    if (services.ports)
        ComPort1.SetPortList(std::move(services.ports));
    placeOnScreen();
    bindHandlers();
    bindCommandModes();
    bindFind();
    Timer1.start(1000);
    SetExceptionHook([this](const Exception &e) { AppException(nullptr, e); });
}

TForm1::~TForm1()
{
    SetExceptionHook({});
}

void TForm1::bindHandlers()
{
    connect(Connect1, &QAction::triggered, this, Guarded([this] { Connect1Click(Connect1); }));
    connect(Setup1, &QAction::triggered, this, Guarded([this] { Setup1Click(Setup1); }));
    connect(Reconnect1, &QAction::toggled, this, Guarded([this] { Reconnect1Click(Reconnect1); }));
    connect(RecordToFile1, &QAction::triggered, this, Guarded([this] { RecordToFile1Click(RecordToFile1); }));
    connect(ShowArrivalTimes1, &QAction::toggled, this,
            Guarded([this] { ShowArrivalTimes1Click(ShowArrivalTimes1); }));
    connect(Exit1, &QAction::triggered, this, Guarded([this] { Exit1Click(Exit1); }));
    connect(Help1, &QAction::triggered, this, Guarded([this] { Help1Click(Help1); }));
    connect(&Timer1, &QTimer::timeout, this, Guarded([this] { Timer1Timer(&Timer1); }));
    m_connection.OnOpenChanged = [this](bool open, std::optional<LinkStatus> status) {
        showConnection(open, status);
    };
    m_connection.OnReceived = [this](const char *data, std::size_t count) { m_recorder.Feed(data, count); };
    m_recorder.OnStopped = [this] { showRecording(); };
}

// The bar sits right under the view, hidden until the operator looks for something.
void TForm1::bindFind()
{
    ClientLayout->insertWidget(ClientLayout->indexOf(RichEdit1) + 1, m_findBar);
    m_findBar->hide();
    Find1->setShortcuts(QKeySequence::Find);
    FindNext1->setShortcuts(QKeySequence::FindNext);
    FindPrevious1->setShortcuts(QKeySequence::FindPrevious);
    connect(Find1, &QAction::triggered, m_findBar, &::FindBar::Open);
    connect(FindNext1, &QAction::triggered, m_findBar, &::FindBar::FindNext);
    connect(FindPrevious1, &QAction::triggered, m_findBar, &::FindBar::FindPrevious);
}

QAction &TForm1::CommandModeAction(CommandMode mode)
{
    switch (mode) {
    case CommandMode::Lines: return *CommandsLines1;
    case CommandMode::Off: return *CommandsOff1;
    case CommandMode::Runs: break;
    }
    return *CommandsRuns1;
}

void TForm1::bindCommandModes()
{
    auto *group = new QActionGroup(this);
    for (CommandMode mode : kCommandModes) {
        QAction &item = CommandModeAction(mode);
        group->addAction(&item);
        connect(&item, &QAction::triggered, this, Guarded([this, mode] { SetCommandMode(mode); }));
    }
    CommandModeAction(GetCommandMode()).setChecked(true);
}

void TForm1::SetCommandMode(CommandMode mode)
{
    m_connection.SetCommandMode(mode);
    CommandModeAction(mode).setChecked(true);
}

// The client area below the menu is 493 x 331; the window opens centred on the screen.
void TForm1::placeOnScreen()
{
    resize(493, 331 + MainMenu1->sizeHint().height());
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
}

void TForm1::Connect1Click(QObject *)
{
    m_connection.Toggle();
}

// The status line and the receiving flag are left to the timer.
void TForm1::Setup1Click(QObject *)
{
    m_connection.PrepareForSetup();
    ComPort1.ShowSetupDialog();
}

void TForm1::Reconnect1Click(QObject *)
{
    m_connection.SetReconnect(Reconnect1->isChecked());
}

// A second choice while recording stops it; otherwise the operator names the file and format.
void TForm1::RecordToFile1Click(QObject *)
{
    if (m_recorder.Recording())
        m_recorder.Stop();
    else if (const std::optional<RecordChoice> choice = AskForRecordFile(this))
        m_recorder.Start(choice->path, choice->format);
    showRecording();
}

void TForm1::ShowArrivalTimes(bool on)
{
    ShowArrivalTimes1->setChecked(on);
}

void TForm1::StartRecording(const QString &path, RecordFormat format)
{
    m_recorder.Start(path, format);
    showRecording();
}

// The menu's check and the status field say whether it records and where.
void TForm1::showRecording()
{
    RecordToFile1->setChecked(m_recorder.Recording());
    const ::StatusField field{m_recorder.Path()};
    Label2->setText(field.Text());
    Label2->setToolTip(field.ToolTip());
}

// A margin beside the text, not part of it: copying, saving and reports stay as they were.
void TForm1::ShowArrivalTimes1Click(QObject *)
{
    if (ShowArrivalTimes1->isChecked())
        RichEdit1->SetMargin(kArrivalTimeCells, [](qint64, qint64 stamp) { return TextView::ArrivalTime(stamp); });
    else
        RichEdit1->SetMargin(0, {});
}

void TForm1::Exit1Click(QObject *)
{
    m_connection.CloseForExit();
    close();
}

void TForm1::FormClose(QObject *)
{
    m_connection.CloseForExit();
    m_recorder.Stop(); // the record is complete when the window has closed
}

void TForm1::Timer1Timer(QObject *)
{
    Label1->setText(statusText(m_connection.TakeStatus()));
}

// The one place where the connection's state becomes the caption and the status line.
void TForm1::showConnection(bool open, std::optional<LinkStatus> status)
{
    Connect1->setText(open ? kCaptionDisconnect : kCaptionConnect);
    if (status)
        Label1->setText(statusText(*status));
}

QString TForm1::statusText(LinkStatus status)
{
    switch (status) {
    case LinkStatus::Receiving: return kStatusReceiving;
    case LinkStatus::Connected: return kStatusConnected;
    case LinkStatus::NotConnected: break;
    }
    return kStatusNotConnected;
}

void TForm1::AppException(QObject *, const Exception &E)
{
    m_log.Log(E);
}

QString TForm1::AboutText()
{
    return QStringLiteral("Version 2 by ") + kMakerAddress + QStringLiteral(", Winter 2009!");
}

void TForm1::Help1Click(QObject *)
{
    QMessageBox box(QMessageBox::Information, QStringLiteral("Information"), AboutText(), QMessageBox::Ok);
    box.setDefaultButton(QMessageBox::Ok);
    box.setEscapeButton(QMessageBox::Ok);
    box.exec();
}

void TForm1::ChooseConnect()
{
    Guarded([this] { m_connection.ConnectAtStart(); })();
}

void TForm1::SetReconnect(bool on)
{
    Reconnect1->setChecked(on);
}

void TForm1::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LocaleChange)
        m_log.UseRegionalSettings(QLocale::system());
    QMainWindow::changeEvent(event);
}

void TForm1::closeEvent(QCloseEvent *event)
{
    Guarded([this] { FormClose(this); })();
    QMainWindow::closeEvent(event);
}
