// The title bars as the window system has them (the X server's _NET_WM_NAME, read back with
// xprop), not only the widgets' own titles: Qt adds the application's display name to a title
// it hands to the window system when one is set.

#include "formfixture.h"

#include <QMessageBox>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <QWindow>

using kx4::EOutOfResources;
using kx4::TApplication;

namespace {

// The window's title as the X server holds it; empty when it cannot be read.
QString titleOnServer(const QWidget &window)
{
    QProcess xprop;
    xprop.start(QStringLiteral("xprop"), {"-id", QString::number(window.winId()), "_NET_WM_NAME"});
    if (!xprop.waitForFinished(10000))
        return {};
    static const QRegularExpression value(QStringLiteral(R"re(= "(.*)"\s*$)re"));
    return value.match(QString::fromUtf8(xprop.readAllStandardOutput())).captured(1);
}

// The title of the next modal dialog, read while it is open, then the dialog is closed.
QString modalTitleOnServer(const std::function<void()> &open)
{
    QString title;
    whenModal([&title](QWidget *modal) {
        (void)QTest::qWaitForWindowExposed(modal);
        title = titleOnServer(*modal);
        modal->close();
    });
    open();
    return title;
}

} // namespace

class CaptionsTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("needs an X server (run under xvfb-run)");
    }

    void titleBarsShowTheCaptionsAlone()
    {
        FormFixture f;
        f.form->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.form.get()));
        QCOMPARE(f.form->windowHandle()->title(), QStringLiteral("Vantrel GPS Receiver 2"));
        QCOMPARE(titleOnServer(*f.form), QStringLiteral("Vantrel GPS Receiver 2"));
        QCOMPARE(modalTitleOnServer([&f] { f.form->SetupAction().trigger(); }), QStringLiteral("Setup"));
        QCOMPARE(modalTitleOnServer([&f] { f.form->HelpAction().trigger(); }),
                 QStringLiteral("Information"));
    }

    void errorBoxKeepsTheApplicationTitle()
    {
        QCOMPARE(modalTitleOnServer([] { TApplication::Instance()->ShowException(EOutOfResources("x")); }),
                 QStringLiteral("KX4 Receiver 2"));
    }
};

int main(int argc, char **argv)
{
    TApplication app(argc, argv);
    app.SetTitle(QStringLiteral("KX4 Receiver 2"));
    app.setQuitOnLastWindowClosed(false);
    CaptionsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "captions_test.moc"
