// Start-up: the application object, the main window, the message loop. A failure of the
// program's exception family before the window's exception hook takes over (or of the hook
// itself) is shown in the standard error box, and the program ends with exit code 0.

#include "mainwindow/Unit1.h"
#include "mainwindow/commandline.h"
#include "platform/application.h"
#include "platform/processsignals.h"
#include "platform/translations.h"

#include <QTimer>

namespace {

void applyCommandLine(TForm1 &form, const CommandLine &commandLine)
{
    if (commandLine.port) {
        TComPortSettings settings = form.Port().Settings();
        settings.Port = *commandLine.port;
        form.Port().SetSettings(settings);
    }
    if (commandLine.connect)
        QTimer::singleShot(0, &form, [&form] { form.ChooseConnect(); });
}

} // namespace

int main(int argc, char *argv[])
{
    IgnoreFileSizeSignal(); // a report past the file-size limit is a failed save, not the end
    TApplication app(argc, argv);
    app.setApplicationVersion(QStringLiteral(KX4_VERSION));
    try {
        app.SetTitle(QStringLiteral("KX4 Receiver 2"));
        InstallTranslations(app);
        const CommandLine commandLine = ParseCommandLine(app.arguments());
        TForm1 form;
        Form1 = &form;
        applyCommandLine(form, commandLine);
        // A termination signal ends the program as the menu's Exit does (the port purged and
        // closed, its lock removed); the loops of any dialog open at the time end with it.
        const TerminationSignals termination([&form](int) {
            form.ExitAction().trigger();
            QCoreApplication::exit(0);
        });
        form.show();
        app.exec();
        Form1 = nullptr;
        if (const auto fatal = app.TakeFatalFailure())
            app.ShowException(*fatal);
    } catch (const EAbort &) {
    } catch (const Exception &e) {
        app.ShowException(e);
    }
    return 0;
}
