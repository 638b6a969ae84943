#include "mainwindow/signalexit.h"

#include "mainwindow/Unit1.h"

#include <QAction>
#include <QCoreApplication>

namespace kx4 {

std::unique_ptr<TerminationSignals> ExitOnTerminationSignals(TForm1 &form)
{
    return std::make_unique<TerminationSignals>([&form](int) {
        form.ExitAction().trigger();
        // Ends every loop that runs, a dialog's included, not only the one the signal came in.
        QCoreApplication::exit(0);
    });
}

} // namespace kx4
