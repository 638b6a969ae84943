// View -> Show Bytes as Hex: each line's bytes also drawn as hex beside the text, toggled by its
// key and from the menu with the mouse, off at start; what is copied, saved and reported stays
// the bytes alone. Over a real pseudo-terminal, the window shown on the offscreen platform.

#include "formfixture.h"

#include "tests/support/pty.h"

#include <QClipboard>
#include <QMenu>
#include <QMenuBar>
#include <QScrollBar>
#include <QTest>

using kx4::TForm1;
using kx4::TextView;

namespace {

struct Connected {
    Pty pty;
    FormFixture f;
    Connected()
    {
        f.usePort(pty.SlavePath());
        f.form->resize(900, 400);
        f.form->show();
        if (!QTest::qWaitForWindowExposed(f.form.get()))
            qFatal("the window was never shown");
        f.form->ConnectAction().trigger();
    }
    TextView &view() { return f.form->View(); }
    bool send(const QByteArray &bytes, const QString &line)
    {
        return pty.Write(bytes) && QTest::qWaitFor([&] { return f.viewLines().value(f.viewLines().size() - 1) == line; });
    }
};

// Whether anything but paper is drawn in the cells [from, to) of `line`.
bool inked(TextView &v, qint64 line, qint64 from, qint64 to)
{
    const QImage drawn = v.viewport()->grab().toImage();
    const qint64 start = v.Store().LineStart(line);
    const QRect first = v.CellRect(start);
    const qreal w = qreal(v.CellRect(start + 3).left() - first.left()) / 3; // the lines have 3 bytes or more
    const QColor paper = drawn.pixelColor(drawn.width() - 1, drawn.height() - 1);
    const int left = first.left() + int(from * w) + 2, right = std::min(first.left() + int(to * w) - 2, drawn.width());
    for (int y = first.top(); y <= first.bottom(); ++y)
        for (int x = left; x < right; ++x)
            if (drawn.pixelColor(x, y) != paper)
                return true;
    return false;
}

void chooseFromViewMenu(TForm1 &form, QAction &item)
{
    QAction *view = nullptr;
    for (QAction *a : form.menuBar()->actions())
        if (a->text() == QStringLiteral("&View"))
            view = a;
    QVERIFY(view && view->menu());
    QTest::mouseClick(form.menuBar(), Qt::LeftButton, {}, form.menuBar()->actionGeometry(view).center());
    QMenu &menu = *view->menu();
    QTRY_VERIFY(menu.isVisible());
    QVERIFY(menu.actions().contains(&item));
    QTest::mouseClick(&menu, Qt::LeftButton, {}, menu.actionGeometry(&item).center());
    QTRY_VERIFY(!menu.isVisible());
}

} // namespace

class BytesAsHexTest : public QObject {
    Q_OBJECT
private slots:
    void offAtStartToggledByItsKeyAndTheMenu()
    {
        Connected c;
        QAction &item = c.f.form->BytesAsHexAction();
        QCOMPARE(item.text().remove(QLatin1Char('&')), QStringLiteral("Show Bytes as Hex"));
        QVERIFY(item.isCheckable());
        QVERIFY(!item.isChecked());
        QCOMPARE(item.shortcut(), QKeySequence(QStringLiteral("Ctrl+H")));
        QVERIFY(c.send("$GP\r\nABC\r\n", "ABC"));
        // The widest line has 3 bytes: the hex starts two cells after it, "24 47 50".
        QTRY_VERIFY(!c.view().PictureDue());
        QVERIFY(!inked(c.view(), 0, 3, 16));

        c.f.form->menuBar()->setFocus();
        QTest::keyClick(c.f.form.get(), Qt::Key_H, Qt::ControlModifier);
        QTRY_VERIFY(item.isChecked());
        QVERIFY(c.view().HexShown());
        QTRY_VERIFY(inked(c.view(), 0, 5, 13));
        QVERIFY(!inked(c.view(), 0, 3, 5));
        QVERIFY(inked(c.view(), 1, 5, 13));

        chooseFromViewMenu(*c.f.form, item);
        QVERIFY(!item.isChecked());
        QVERIFY(!c.view().HexShown());
        QTRY_VERIFY(!inked(c.view(), 0, 3, 16));
    }

    // The hex adds to the width the view scrolls over: the bar shows once it no longer fits.
    void theHexWidensTheText()
    {
        Connected c;
        QVERIFY(c.send(QByteArray(60, 'x') + "\r\n", QString(60, QLatin1Char('x'))));
        QTRY_VERIFY(!c.view().horizontalScrollBar()->isVisible());
        QTest::keyClick(c.f.form.get(), Qt::Key_H, Qt::ControlModifier);
        QTRY_VERIFY(c.view().horizontalScrollBar()->isVisible());
        QTest::keyClick(c.f.form.get(), Qt::Key_H, Qt::ControlModifier);
        QTRY_VERIFY(!c.view().horizontalScrollBar()->isVisible());
    }

    void copiesSavesAndReportsHoldTheBytesAlone()
    {
        Connected c;
        c.f.form->BytesAsHexAction().trigger();
        QVERIFY(c.send("first\r\n", "first"));
        QVERIFY(c.send("se\x1b" "cond\r\n", "se\x1b" "cond"));
        c.view().setFocus();
        QTest::keyClick(&c.view(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(&c.view(), Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("first\nse\x1b" "cond\n"));
        QCOMPARE(c.f.viewBytes(), QByteArray("first\r\nse\x1b" "cond\r\n"));
        QTest::keyClick(&c.view(), Qt::Key_End, Qt::ControlModifier);
        QVERIFY(c.pty.Write("***\r\n"));
        QTRY_COMPARE(c.f.opener.requests.size(), std::size_t(1));
        const QStringList reports = QDir(c.f.dir.path()).entryList({QStringLiteral("Report*.csv")});
        QCOMPARE(reports.size(), 1);
        QCOMPARE(contentOf(c.f.dir.filePath(reports.first())), QByteArray("first\r\nse\x1b" "cond\r\n"));
    }
};

QTEST_MAIN(BytesAsHexTest)
#include "bytesashex_test.moc"
