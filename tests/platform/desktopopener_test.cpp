// The desktop's opener on Linux: a document goes to the xdg-open on the PATH, and what xdg-open
// answers is told: opened, no program for the type (its non-zero exit), or no xdg-open at all.
// The xdg-open here is a stand-in script that notes its argument and exits as told.

#include "platform/desktopopener.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

using kx4::DesktopOpener;
using kx4::OpenFailure;

Q_DECLARE_METATYPE(std::optional<OpenFailure>)

namespace {

// Puts an xdg-open that notes its argument into `folder` and exits with `code`.
void writeXdgOpen(const QString &folder, int code)
{
    QFile script(QDir(folder).filePath(QStringLiteral("xdg-open")));
    QVERIFY(script.open(QIODevice::WriteOnly));
    // Shell built-ins only: the PATH holds nothing but this folder.
    script.write("#!/bin/sh\necho \"$1\" > '" + QFile::encodeName(QDir(folder).filePath(QStringLiteral("asked")))
                 + "'\nexit " + QByteArray::number(code) + "\n");
    script.close();
    QVERIFY(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
}

struct Told {
    QStringList opened;
    QStringList failed;
    std::optional<OpenFailure> failure;
};

} // namespace

class DesktopOpenerTest : public QObject {
    Q_OBJECT
    QByteArray m_path;

private slots:
    void initTestCase() { m_path = qgetenv("PATH"); }
    void cleanup() { qputenv("PATH", m_path); }

    void theAnswerOfXdgOpenIsTold_data()
    {
        QTest::addColumn<std::optional<int>>("exitCode"); // none: no xdg-open on the PATH
        QTest::addColumn<std::optional<OpenFailure>>("failure");
        QTest::newRow("opened") << std::optional(0) << std::optional<OpenFailure>();
        QTest::newRow("no program for the type") << std::optional(3) << std::optional(OpenFailure::NoProgram);
        QTest::newRow("the desktop's tool failed") << std::optional(4) << std::optional(OpenFailure::NoProgram);
        QTest::newRow("no xdg-open") << std::optional<int>() << std::optional(OpenFailure::NoOpener);
    }

    void theAnswerOfXdgOpenIsTold()
    {
        QFETCH(std::optional<int>, exitCode);
        QFETCH(std::optional<OpenFailure>, failure);
        QTemporaryDir bin;
        if (exitCode)
            writeXdgOpen(bin.path(), *exitCode);
        qputenv("PATH", QFile::encodeName(bin.path()));
        const QString report = QDir(bin.path()).filePath(QStringLiteral("Report05-03-2009_14-07-09.csv"));

        Told told;
        DesktopOpener opener;
        opener.OnOpened = [&told](const QString &file) { told.opened << file; };
        opener.OnFailed = [&told](const QString &file, OpenFailure f) {
            told.failed << file;
            told.failure = f;
        };
        opener.Open(report, QString());
        QTRY_COMPARE(told.opened.size() + told.failed.size(), 1);
        QCOMPARE(told.failure, failure);
        QCOMPARE(failure ? told.failed : told.opened, QStringList{report});
        if (exitCode) {
            QFile asked(QDir(bin.path()).filePath(QStringLiteral("asked")));
            QVERIFY(asked.open(QIODevice::ReadOnly));
            QCOMPARE(asked.readAll(), report.toLocal8Bit() + '\n');
        }
    }

    // A text report, asked for as the word processor with the report as its parameter, goes to
    // xdg-open by its full path as well.
    void aTextReportGoesToXdgOpenByItsFullPath()
    {
        QTemporaryDir bin;
        writeXdgOpen(bin.path(), 0);
        qputenv("PATH", QFile::encodeName(bin.path()));
        QDir::setCurrent(bin.path());
        QStringList opened;
        DesktopOpener opener;
        opener.OnOpened = [&opened](const QString &file) { opened << file; };
        opener.Open(QStringLiteral("write.exe"), QStringLiteral("Report05-03-2009_14-07-09.txt"));
        const QString full = QDir(bin.path()).absoluteFilePath(QStringLiteral("Report05-03-2009_14-07-09.txt"));
        QTRY_COMPARE(opened, QStringList{full});
    }
};

QTEST_GUILESS_MAIN(DesktopOpenerTest)
#include "desktopopener_test.moc"
