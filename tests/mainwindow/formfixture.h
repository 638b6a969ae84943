#pragma once
// A main window with recording fakes around it: the opener, a fixed clock, a temporary report
// folder and a port list the test fills.

#include "mainwindow/Unit1.h"
#include "tests/mainwindow/texts.h"
#include "platform/application.h"
#include "platform/clock.h"
#include "platform/exceptions.h"
#include "tests/support/fakeportlist.h"
#include "tests/support/recordingopener.h"

#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>
#include <memory>

inline QDateTime fixtureTime()
{
    return QDateTime(QDate(2009, 3, 5), QTime(7, 8, 9));
}

class FormFixture final {
public:
    explicit FormFixture(qint64 viewCapacity = kx4::kTextViewCapacity, QString reportDirectory = {})
    {
        kx4::TForm1Services services;
        services.opener = &opener;
        services.clock = &clock;
        services.reportDirectory = reportDirectory.isEmpty() ? dir.path() : reportDirectory;
        services.ports = ports;
        services.viewCapacity = viewCapacity;
        services.statusClock = [this] { return steadyMs; };
        form = std::make_unique<kx4::TForm1>(nullptr, services);
    }

    void usePort(const QString &path)
    {
        kx4::TComPortSettings settings = form->Port().Settings();
        settings.Port = path;
        form->Port().SetSettings(settings);
    }

    QByteArray viewBytes() const
    {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        form->ViewLines().SaveToStream(buffer);
        return buffer.data();
    }

    QStringList viewLines() const
    {
        QStringList lines = QString::fromLatin1(viewBytes()).split(QStringLiteral("\r\n"));
        lines.removeLast(); // after the last CR LF
        return lines;
    }

    QString status() const { return form->StatusLine().text(); }
    QString caption() const { return form->ConnectAction().text(); }

    QTemporaryDir dir;
    RecordingOpener opener;
    kx4::FixedClock clock{fixtureTime()};
    std::shared_ptr<FakePortList> ports = std::make_shared<FakePortList>();
    qint64 steadyMs = 0; // the status decision's clock
    std::unique_ptr<kx4::TForm1> form;
};

// A file's bytes, or "<no file>".
inline QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<no file>");
}

// Runs `act` on the modal dialog once one is open (the caller then enters its loop). The poll
// ends with the first dialog; a test that expects none deletes it.
inline QTimer *whenModal(std::function<void(QWidget *)> act)
{
    auto *poll = new QTimer;
    poll->setInterval(20);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, act] {
        if (QWidget *modal = QApplication::activeModalWidget()) {
            poll->stop();
            poll->deleteLater();
            act(modal);
        }
    });
    poll->start();
    return poll;
}

// The application object the program runs under, so failures take the program's road.
#define KX4_FORM_TEST_MAIN(TestClass)                                                   \
    int main(int argc, char **argv)                                                     \
    {                                                                                   \
        qputenv("QT_QPA_PLATFORM", "offscreen");                                        \
        kx4::TApplication app(argc, argv);                                                   \
        app.SetTitle(QStringLiteral("KX4 Receiver 2"));                                 \
        app.setQuitOnLastWindowClosed(false);                                           \
        TestClass test;                                                                 \
        return QTest::qExec(&test, argc, argv);                                         \
    }
