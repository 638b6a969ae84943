#include "Unit1.h"

#include "glance/glancepanel.h"
#include "mainwindow/accesskeys.h"
#include "mainwindow/logcategory.h"
#include "mainwindow/menukeys.h"
#include "mainwindow/recordfiledialog.h"
#include "mainwindow/viewfiledialog.h"
#include "platform/application.h"
#include "platform/clock.h"
#include "platform/desktopopener.h"
#include "platform/exceptionhook.h"
#include "platform/exceptions.h"
#include "platform/filenames.h"
#include "serial/comsetupfrm.h"
#include "serial/systemerror.h"

#include <QActionGroup>
#include <QClipboard>
#include <QCloseEvent>
#include <QDir>
#include <QMessageBox>
#include <QScreen>

#include <utility>

namespace kx4 {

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
      m_desktopOpener(ownOr<ShellOpener, DesktopOpener>(services.opener, m_ownOpener)),
      m_opener(m_desktopOpener),
      m_clock(ownOr<const Clock, SystemClock>(services.clock, m_ownClock)),
      m_lines(*RichEdit1, services.viewCapacity),
      m_log(m_lines, m_clock),
      m_recorder(m_clock, m_log),
      m_connection(ComPort1, m_lines, m_opener, m_clock, directoryOr(services.reportDirectory), m_log,
                   BatchReaders{&m_recorder, &m_observer}),
      m_findBar(new kx4::FindBar(*RichEdit1, ClientArea)),
      m_glance(new glance::GlancePanel(m_observer, this))
{
    AssignAccessKeys(*MainMenu1);
    ComPort1.SetFailureSink(&m_log);
    ComPort1.SetSetupDialog(ComSetupDialog());
    if (services.ports)
        ComPort1.SetPortList(std::move(services.ports));
    if (services.statusClock)
        m_connection.SetStatusClock(std::move(services.statusClock));
    placeOnScreen();
    bindHandlers();
    bindCommandModes();
    bindKeys();
    bindView();
    bindNotices();
    bindFind();
    bindGlance();
    bindEditing();
    Timer1.start(1000);
    SetExceptionHook([this](const Exception &e) { AppException(nullptr, e); });
}

TForm1::~TForm1()
{
    delete m_glance; // it reads the observer, a member that goes before the window's children
    SetExceptionHook({});
    m_desktopOpener.OnOpened = nullptr; // a given opener may outlive the window
    m_desktopOpener.OnFailed = nullptr;
}

void TForm1::bindHandlers()
{
    connect(Connect1, &QAction::triggered, this, Guarded([this] { Connect1Click(Connect1); }));
    connect(Setup1, &QAction::triggered, this, Guarded([this] { Setup1Click(Setup1); }));
    connect(Reconnect1, &QAction::toggled, this, Guarded([this] { Reconnect1Click(Reconnect1); }));
    connect(RecordToFile1, &QAction::triggered, this, Guarded([this] { RecordToFile1Click(RecordToFile1); }));
    connect(SaveViewAs1, &QAction::triggered, this, Guarded([this] { SaveViewAs1Click(SaveViewAs1); }));
    connect(ClearView1, &QAction::triggered, this, Guarded([this] { ClearView1Click(ClearView1); }));
    connect(ShowArrivalTimes1, &QAction::toggled, this,
            Guarded([this] { ShowArrivalTimes1Click(ShowArrivalTimes1); }));
    connect(Exit1, &QAction::triggered, this, Guarded([this] { Exit1Click(Exit1); }));
    connect(Help1, &QAction::triggered, this, Guarded([this] { Help1Click(Help1); }));
    connect(&Timer1, &QTimer::timeout, this, Guarded([this] { Timer1Timer(&Timer1); }));
    m_connection.OnStateChanged = [this](const ConnectionState &state) { showConnection(state); };
    m_recorder.OnStopped = [this] { showRecording(); };
}

// The bar sits right under the view, hidden until the operator looks for something.
void TForm1::bindFind()
{
    ClientLayout->insertWidget(ClientLayout->indexOf(RichEdit1) + 1, m_findBar);
    m_findBar->hide();
    connect(Find1, &QAction::triggered, m_findBar, &kx4::FindBar::Open);
    connect(FindNext1, &QAction::triggered, m_findBar, &kx4::FindBar::FindNext);
    connect(FindPrevious1, &QAction::triggered, m_findBar, &kx4::FindBar::FindPrevious);
}

// The panel starts hidden; its item's check says whether it is shown.
void TForm1::bindGlance()
{
    addDockWidget(Qt::RightDockWidgetArea, m_glance);
    m_glance->hide();
    connect(NmeaGlance1, &QAction::toggled, m_glance, [this](bool on) { m_glance->setVisible(on); });
    connect(m_glance, &glance::GlancePanel::Closed, NmeaGlance1, [this] { NmeaGlance1->setChecked(false); });
}

void TForm1::ShowGlance(bool on)
{
    NmeaGlance1->setChecked(on);
}

// The view's own edit commands, in the Edit menu as well; each is offered when the view's
// state allows it, as the menu opens (Undo Clear View also after a clear or its undo).
void TForm1::bindEditing()
{
    connect(UndoClear1, &QAction::triggered, this, Guarded([this] { UndoClear1Click(UndoClear1); }));
    connect(Cut1, &QAction::triggered, RichEdit1, [this] { RichEdit1->Cut(); });
    connect(Copy1, &QAction::triggered, RichEdit1, [this] { RichEdit1->Copy(); });
    connect(Paste1, &QAction::triggered, RichEdit1, [this] { RichEdit1->Paste(); });
    connect(SelectAll1, &QAction::triggered, RichEdit1, [this] { RichEdit1->SelectAll(); });
    connect(Edit1, &QMenu::aboutToShow, this, [this] { showEditing(); });
    for (QAction *item : {Cut1, Copy1, SelectAll1})
        item->setEnabled(false); // an empty view; the clipboard is asked only once the menu opens
}

void TForm1::showEditing()
{
    const bool selected = RichEdit1->HasSelection();
    UndoClear1->setEnabled(m_lines.CanUndoClear());
    Cut1->setEnabled(selected);
    Copy1->setEnabled(selected);
    Paste1->setEnabled(!QGuiApplication::clipboard()->text().isEmpty());
    SelectAll1->setEnabled(RichEdit1->Store().ByteSize() > 0);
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
    m_field.commands = GetCommandMode();
}

void TForm1::SetCommandMode(CommandMode mode)
{
    m_connection.SetCommandMode(mode);
    CommandModeAction(mode).setChecked(true);
    m_field.commands = mode;
    if (mode != CommandMode::Runs)
        m_field.checksumSaves = false; // the remedy is taken
    showStatusField();
}

void TForm1::bindKeys()
{
    AssignMenuKeys({SaveViewAs1, Exit1, ClearView1, ZoomIn1, ZoomOut1, NormalSize1, Connect1, Setup1, Find1, FindNext1,
                    FindPrevious1, NmeaGlance1, UndoClear1, Cut1, Copy1, Paste1, SelectAll1, ShowBytesAsHex1});
    m_field.connectKey = Connect1->shortcut().toString(QKeySequence::NativeText);
}

void TForm1::bindView()
{
    connect(ZoomIn1, &QAction::triggered, RichEdit1, [this] { RichEdit1->ZoomIn(); });
    connect(ZoomOut1, &QAction::triggered, RichEdit1, [this] { RichEdit1->ZoomOut(); });
    connect(NormalSize1, &QAction::triggered, RichEdit1, [this] { RichEdit1->ZoomTo(0); });
    connect(ShowBytesAsHex1, &QAction::toggled, RichEdit1, [this](bool on) { RichEdit1->ShowHex(on); });
}

// Notices for the operator go to the status field and the log output, never into the view.
void TForm1::bindNotices()
{
    m_connection.OnNotice = [this](Notice) {
        m_field.checksumSaves = true;
        showStatusField();
        qCInfo(lcWindow, "Notice: standard NMEA checksums save reports; choose Communications > "
                         "Device commands > Lines of their own");
    };
    m_desktopOpener.OnFailed = [this](const QString &file, OpenFailure failure) {
        m_field.openFailure = failure;
        m_field.unopenedReport = file;
        showStatusField();
        qCInfo(lcWindow, "Notice: %s", qPrintable(OpenFailureNotice(failure, file)));
    };
    m_desktopOpener.OnOpened = [this](const QString &) {
        m_field.openFailure.reset();
        showStatusField();
    };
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

// A Connect that fails is an entry in the view: the port is then no longer closed for Setup.
void TForm1::Connect1Click(QObject *)
{
    if (std::exchange(m_field.closedForSetup, false))
        showStatusField();
    m_connection.Toggle();
}

// The status line and the receiving flag are left to the timer; the field says the port was
// closed for the dialog, and how to open it again, until it opens. A port open or waited for
// is closed by it, and the closed state the window is told is drawn with that.
void TForm1::Setup1Click(QObject *)
{
    if (m_field.port)
        m_field.closedForSetup = true;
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
    m_field.recordingFile = m_recorder.Path();
    const QString refused = m_recorder.RefusedPath();
    if (!refused.isEmpty() && refused != m_field.refusedRecord)
        qCInfo(lcWindow, "Notice: not recording: another recording writes %s", qPrintable(refused));
    m_field.refusedRecord = refused;
    showStatusField();
}

// The field's pieces as they were last set; it takes what the status line leaves of the
// window's width; what does not fit is elided, and the tool tip has it all.
void TForm1::showStatusField()
{
    const QFontMetrics metrics = Label2->fontMetrics();
    const int room = width() - Label1->fontMetrics().horizontalAdvance(Label1->text()) - 3 * Label2->indent() - 8;
    const QString text =
        m_field.TextWithin(room, [&metrics](const QString &piece) { return metrics.horizontalAdvance(piece); });
    Label2->setText(metrics.elidedText(text, Qt::ElideRight, std::max(room, 0)));
    Label2->setToolTip(m_field.ToolTip());
}

// The operator's clear can be undone (a device's clear command cannot); a line under way is
// left to arrive whole.
void TForm1::ClearView1Click(QObject *)
{
    m_lines.ClearKeeping();
    UndoClear1->setEnabled(m_lines.CanUndoClear());
}

void TForm1::UndoClear1Click(QObject *)
{
    m_lines.UndoClear();
    UndoClear1->setEnabled(m_lines.CanUndoClear());
}

// A report into a file of the operator's choosing; the dialog itself asks before replacing one.
void TForm1::SaveViewAs1Click(QObject *)
{
    const std::optional<QString> path =
        AskForViewFile(this, m_connection.ReportDirectory(), m_connection.NextReportName());
    if (path)
        m_connection.SaveViewAs(*path, FileExists(*path));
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
    setStatusLine(statusText(m_connection.TakeStatus()));
}

// The one place where the connection's state becomes the caption, the status line and the
// field's pieces of it; the field is drawn once, after the line it makes room for.
void TForm1::showConnection(const ConnectionState &state)
{
    Connect1->setText(state.open ? kCaptionDisconnect : kCaptionConnect);
    if (state.open) {
        m_field.checksumSaves = false; // told again once a connection
        m_field.closedForSetup = false;
    }
    m_field.port = state.port;
    m_field.waiting = state.waiting;
    m_field.waitFailure = state.waitFailure ? QString::fromStdString(SystemError::Description(*state.waitFailure))
                                                  + QStringLiteral(" (%1)").arg(*state.waitFailure)
                                            : QString();
    if (state.shownAtOnce)
        Label1->setText(statusText(*state.shownAtOnce));
    showStatusField();
}

void TForm1::setStatusLine(const QString &text)
{
    if (text == Label1->text())
        return;
    Label1->setText(text);
    showStatusField(); // the room left for the field follows the line's length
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

void TForm1::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    showStatusField();
}

void TForm1::closeEvent(QCloseEvent *event)
{
    Guarded([this] { FormClose(this); })();
    QMainWindow::closeEvent(event);
}

} // namespace kx4
