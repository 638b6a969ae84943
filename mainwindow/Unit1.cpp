#include "Unit1.h"

#include "mainwindow/accesskeys.h"
#include "platform/application.h"
#include "platform/clock.h"
#include "platform/desktopopener.h"
#include "platform/exceptionhook.h"
#include "platform/exceptions.h"
#include "platform/regionalsettings.h"

#include <QCloseEvent>
#include <QDir>
#include <QMessageBox>
#include <QScreen>

TForm1 *Form1 = nullptr;

namespace {

ReceiveState receiveState;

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

ReceiveState &Unit1State()
{
    return receiveState;
}

TForm1::TForm1(QWidget *parent, TForm1Services services)
    : QMainWindow(parent),
      TForm1Layout(this),
      ComPort1(this),
      m_clock(ownOr<const Clock, SystemClock>(services.clock, m_ownClock)),
      m_formatSettings(ReadRegionalSettings()),
      m_lines(*RichEdit1, services.viewCapacity),
      m_reports(receiveState, m_lines, ownOr<ShellOpener, DesktopOpener>(services.opener, m_ownOpener),
                m_clock, directoryOr(services.reportDirectory)),
      m_interpreter(receiveState, m_lines, m_reports,
                    [this](const Exception &e) { AppException(&ComPort1, e); })
{
    RichEditLines::ConfigureEditor(*RichEdit1);
    AssignAccessKeys(*MainMenu1);
    if (services.ports)
        ComPort1.SetPortList(std::move(services.ports));
    placeOnScreen();
    bindHandlers();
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
    connect(Exit1, &QAction::triggered, this, Guarded([this] { Exit1Click(Exit1); }));
    connect(Help1, &QAction::triggered, this, Guarded([this] { Help1Click(Help1); }));
    connect(&Timer1, &QTimer::timeout, this, Guarded([this] { Timer1Timer(&Timer1); }));
    ComPort1.OnRxChar = [this](QObject *sender, int count) { ComPort1RxChar(sender, count); };
    ComPort1.OnConnectionLost = [this](QObject *sender, int code) { ComPort1ConnectionLost(sender, code); };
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

void TForm1::ComPort1RxChar(QObject *, int Count)
{
    receiveState.receiving = 1;
    if (Count < 1)
        return;
    ComPort1.ReadStr(m_received, Count);
    // Walks what was read: a short read must not replay stale bytes.
    m_interpreter.Interpret(m_received.constData(), std::size_t(m_received.size()));
}

void TForm1::AppException(QObject *, const Exception &E)
{
    m_lines.AddAlways(FormatDateTime(kLogStampPattern, m_clock.Now(), m_formatSettings).toUtf8().toStdString());
    m_lines.AddAlways(E.ClassName());
    m_lines.AddAlways(E.Message());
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
    Connect1->trigger();
}

void TForm1::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LocaleChange)
        m_formatSettings = ReadRegionalSettings(QLocale::system());
    QMainWindow::changeEvent(event);
}

void TForm1::closeEvent(QCloseEvent *event)
{
    Guarded([this] { FormClose(this); })();
    QMainWindow::closeEvent(event);
}
