/*
 * notify() runs Qt's dispatch under RunGuarded. HandleFailure passes a failure to HandleException;
 * if that throws, it keeps the first fatal exception and ends the event loop, and main() collects
 * the exception through TakeFatalFailure.
 */
#include "application.h"

#include "platform/exceptionhook.h"
#include "platform/logcategory.h"

#include <QMessageBox>

namespace kx4 {

TApplication::TApplication(int &argc, char **argv) : QApplication(argc, argv) {}

TApplication::~TApplication() = default;

TApplication *TApplication::Instance()
{
    return qobject_cast<TApplication *>(QCoreApplication::instance());
}

// Not the display name: Qt appends that to every title it hands to the window system, and the
// title bars show their captions alone.
void TApplication::SetTitle(const QString &title)
{
    setApplicationName(title);
}

QString TApplication::Title() const
{
    return applicationName();
}

bool TApplication::notify(QObject *receiver, QEvent *event)
{
    bool handled = true; // a failed event counts as handled
    RunGuarded([&] { handled = QApplication::notify(receiver, event); }, HandleFailure);
    return handled;
}

void TApplication::HandleFailure(const Exception &e)
{
    try {
        HandleException(e);
    } catch (const Exception &fatal) {
        TApplication *app = Instance();
        if (!app) {
            qCWarning(kx4::lcPlatform, "%s: %s", fatal.ClassName(), fatal.Message().c_str());
            return;
        }
        // Only the first fatal failure is kept; later ones before the loop ends are dropped.
        if (!app->m_fatal)
            app->m_fatal = std::make_unique<StoredException>(fatal);
        // The exit code is 0; the failure reaches main() through TakeFatalFailure, not the return
        // code.
        app->exit(0);
    }
}

std::unique_ptr<Exception> TApplication::TakeFatalFailure()
{
    return std::move(m_fatal);
}

QString TApplication::ErrorBoxText(const QString &message)
{
    // The comparison is by character code. "failed" becomes "failed.", while "failed.", "failed!"
    // and "failed)" stay as they are; an empty message stays empty.
    if (!message.isEmpty() && message.back() > QLatin1Char('.'))
        return message + QLatin1Char('.');
    return message;
}

void TApplication::ShowException(const Exception &e)
{
    QMessageBox box(QMessageBox::Critical, Title(),
                    ErrorBoxText(QString::fromLocal8Bit(e.Message())), QMessageBox::Ok);
    box.exec();
}

} // namespace kx4
