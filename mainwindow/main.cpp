// Start-up: the command line, the application object, the main window, the message loop. A
// failure of the program's exception family before the window's exception hook takes over (or
// of the hook itself) is shown in the standard error box, and the program ends with exit code 0.

#include "mainwindow/Unit1.h"
#include "mainwindow/commandline.h"
#include "mainwindow/signalexit.h"
#include "mainwindow/summarycommand.h"
#include "platform/application.h"
#include "platform/desktopidentity.h"
#include "platform/plainlog.h"
#include "platform/processsignals.h"
#include "platform/translations.h"

#include <QCoreApplication>
#include <QThreadPool>
#include <QTimer>

#include <malloc.h>

using kx4::ApplyDesktopIdentity;
using kx4::ArgumentsOf;
using kx4::CommandLine;
using kx4::EAbort;
using kx4::Exception;
using kx4::ExitOnTerminationSignals;
using kx4::IgnoreFileSizeSignal;
using kx4::InstallTranslations;
using kx4::ParseCommandLine;
using kx4::TApplication;
using kx4::TComPortSettings;
using kx4::TForm1;

namespace {

const QString kTitle = QStringLiteral("KX4 Receiver 2");

// Read before any GUI object exists, so --help, --version, --summary and mistakes are answered
// without a display (over SSH, in scripts).
CommandLine readCommandLine(int argc, char *argv[])
{
    const QStringList arguments = ArgumentsOf(argc, argv);
    int count = argc;
    const QCoreApplication core(count, argv);
    QCoreApplication::setApplicationName(kTitle);
    QCoreApplication::setApplicationVersion(QStringLiteral(KX4_VERSION));
    return ParseCommandLine(arguments);
}

void applyCommandLine(TForm1 &form, const CommandLine &commandLine)
{
    if (commandLine.port) {
        TComPortSettings settings = form.Port().Settings();
        settings.Port = *commandLine.port;
        form.Port().SetSettings(settings);
    }
    form.SetReconnect(commandLine.reconnect);
    form.SetCommandMode(commandLine.commands);
    form.ShowArrivalTimes(commandLine.arrivalTimes);
    form.ShowGlance(commandLine.glance);
    if (commandLine.record)
        form.StartRecording(*commandLine.record, commandLine.recordFormat);
    if (commandLine.connect)
        QTimer::singleShot(0, &form, [&form] { form.ChooseConnect(); });
}

} // namespace

int main(int argc, char *argv[])
{
    // Each thread's own heap arena reserves 64 MiB of address space; Qt's painting threads would
    // take several under an address-space limit that the view's bytes should have. Two suffice:
    // the window's, and one shared by the recorder's writer and the observer's worker, which
    // mostly read the batches the window made.
    mallopt(M_ARENA_MAX, 2);
    kx4::WriteNoticesPlain();
    IgnoreFileSizeSignal(); // a report past the file-size limit is a failed save, not the end
    const CommandLine commandLine = readCommandLine(argc, argv);
    if (commandLine.summary)
        return kx4::RunSummary(commandLine); // no window: no display needed
    TApplication app(argc, argv);
    // Qt's raster engine cuts every fill taller than about 96 rows (a scroll bar's groove) into
    // one slice per core for the global pool, and waits for them: on a trickle that wakes every
    // core for each repaint of the bars, which costs more than the fill. One helper does it all.
    QThreadPool::globalInstance()->setMaxThreadCount(1);
    app.setApplicationVersion(QStringLiteral(KX4_VERSION));
    try {
        app.SetTitle(kTitle);
        ApplyDesktopIdentity(app);
        InstallTranslations(app);
        TForm1 Form1; // the one window; nothing reaches it through a global
        applyCommandLine(Form1, commandLine);
        const auto termination = ExitOnTerminationSignals(Form1);
        Form1.show();
        app.exec();
        if (const auto fatal = app.TakeFatalFailure())
            app.ShowException(*fatal);
    } catch (const EAbort &) {
    } catch (const Exception &e) {
        app.ShowException(e);
    }
    return 0;
}
