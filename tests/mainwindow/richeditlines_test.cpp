// The text view's line list over the real editor widget.

#include "formfixture.h"

#include <Qsci/qsciscintilla.h>

#include <QTest>

namespace {

QByteArray everyByteButLineFeed()
{
    QByteArray bytes;
    for (int b = 1; b < 256; ++b)
        if (b != '\n')
            bytes.append(char(b));
    return bytes;
}

std::string_view view(const QByteArray &bytes)
{
    return {bytes.constData(), std::size_t(bytes.size())};
}

} // namespace

class RichEditLinesTest : public QObject {
    Q_OBJECT
private slots:
    void keepsEveryByteOfALineExceptLineFeed()
    {
        FormFixture f;
        const QByteArray line = everyByteButLineFeed();
        f.form->ViewLines().Add(view(line));
        f.form->ViewLines().Add("");
        QCOMPARE(f.viewBytes(), line + "\r\n\r\n");
    }

    void typedLineWithoutEndGetsOneBeforeTheNextLine()
    {
        FormFixture f;
        f.form->View().setText(QStringLiteral("typed"));
        QCOMPARE(f.viewBytes(), QByteArray("typed\r\n")); // saved as a whole line
        f.form->ViewLines().Add("next");
        QCOMPARE(f.viewBytes(), QByteArray("typed\r\nnext\r\n"));
    }

    void clearEmptiesTheView()
    {
        FormFixture f;
        f.form->ViewLines().Add("a");
        f.form->ViewLines().Clear();
        QCOMPARE(f.viewBytes(), QByteArray());
    }

    void followsNewestLineOnlyWhileAtTheBottom()
    {
        FormFixture f;
        f.form->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.form.get()));
        RichEditLines &lines = f.form->ViewLines();
        for (int i = 0; i < 200; ++i)
            lines.Add("line");
        lines.Flush();
        QVERIFY(lines.ScrolledToBottom());

        QsciScintilla &editor = f.form->View();
        editor.SendScintilla(QsciScintillaBase::SCI_SETFIRSTVISIBLELINE, 10L);
        for (int i = 0; i < 50; ++i)
            lines.Add("more");
        QTest::qWait(1); // lines added in one go reach the editor from the event loop
        QCOMPARE(editor.SendScintilla(QsciScintillaBase::SCI_GETFIRSTVISIBLELINE), 10L);
        QVERIFY(!lines.ScrolledToBottom());
    }

    void fullViewRefusesOnceUntilALineFitsAndLogLinesAlwaysGoIn()
    {
        FormFixture f(20);
        RichEditLines &lines = f.form->ViewLines();
        lines.Add("12345678"); // 10 bytes with CR LF
        lines.Add("abcdefgh"); // 20: full
        QVERIFY_THROWS_EXCEPTION(EOutOfResources, lines.Add("x"));
        lines.Add("y"); // refused without a second report
        lines.AddAlways("log entry");
        QCOMPARE(f.viewLines(), (QStringList{"12345678", "abcdefgh", "log entry"}));
    }

    void refusesAgainAfterALineHasFitted()
    {
        FormFixture f(12);
        RichEditLines &lines = f.form->ViewLines();
        lines.Add("12345678");
        QVERIFY_THROWS_EXCEPTION(EOutOfResources, lines.Add("too long"));
        lines.Clear();
        lines.Add("ab");
        QVERIFY_THROWS_EXCEPTION(EOutOfResources, lines.Add("too long"));
    }

    void saveIntoARefusingDeviceFails()
    {
        FormFixture f;
        f.form->ViewLines().Add("a");
        QBuffer readOnly;
        readOnly.open(QIODevice::ReadOnly);
        QVERIFY_THROWS_EXCEPTION(EWriteError, f.form->ViewLines().SaveToStream(readOnly));
    }
};

KX4_FORM_TEST_MAIN(RichEditLinesTest)
#include "richeditlines_test.moc"
