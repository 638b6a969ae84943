#pragma once
// The application object: a QApplication whose event dispatch is the boundary where failures
// of the program's exception family end. Qt is not exception-safe, so no exception may travel
// through Qt's own code: handlers connected to Qt signals are wrapped with Guarded(), and
// notify() is the last net for anything that still escapes an event handler.
//
// A failure goes to the exception hook (platform/exceptionhook.h). When no hook is installed,
// or the hook itself fails, the failure is fatal: the event loop ends, and main() shows it in
// the standard error box (ShowException) and returns.

#include "platform/exceptions.h"
#include "platform/guard.h"

#include <QApplication>

#include <memory>
#include <utility>

namespace kx4 {

class TApplication final : public QApplication {
    Q_OBJECT
public:
    TApplication(int &argc, char **argv);
    ~TApplication() override;

    static TApplication *Instance();

    void SetTitle(const QString &title);
    QString Title() const;

    bool notify(QObject *receiver, QEvent *event) override;

    // Hands `e` to the exception hook; a failure of the hook itself ends the event loop.
    // Usable under any QCoreApplication (tests); without a TApplication a fatal failure is
    // only reported on stderr.
    static void HandleFailure(const Exception &e);
    // The failure that ended the event loop, if any; main() shows it.
    std::unique_ptr<Exception> TakeFatalFailure();

    // The standard error box: caption = title, error icon, OK, the message with a full stop
    // appended when its last character comes after '.' in the character code.
    void ShowException(const Exception &e);
    static QString ErrorBoxText(const QString &message);

private:
    std::unique_ptr<Exception> m_fatal;
};

// Wraps a handler that takes no arguments so that a failure of the program's exception family
// never leaves it into Qt: it is handed to the exception hook instead.
template <class Handler>
auto Guarded(Handler handler)
{
    return [handler = std::move(handler)]() { RunGuarded(handler, TApplication::HandleFailure); };
}

} // namespace kx4
