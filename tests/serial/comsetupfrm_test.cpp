// The settings dialog on real widgets, driven by its widgets' object names, and the port
// component's way of showing it.

#include "platform/exceptions.h"
#include "serial/comport.h"
#include "serial/comsetupfrm.h"
#include "serial/portlist.h"

#include <QtTest>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

#include <functional>

Q_DECLARE_METATYPE(TComPortSettings)

namespace {

using Choices = std::function<void(QDialog &)>;

const QStringList kListNames = {"portCombo", "baudCombo", "dataBitsCombo", "stopBitsCombo", "parityCombo", "flowCombo"};

QComboBox *list(QDialog &dialog, const char *name)
{
    auto *combo = dialog.findChild<QComboBox *>(name);
    if (!combo)
        qFatal("no list %s", name);
    return combo;
}

QStringList shownTexts(QDialog &dialog)
{
    QStringList texts;
    for (const QString &name : kListNames)
        texts << list(dialog, name.toLatin1())->currentText();
    return texts;
}

QStringList entries(QComboBox *combo)
{
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items << combo->itemText(i);
    return items;
}

// A fixed list instead of the system's, or the failure of reading it.
class FakePortList final : public PortList {
public:
    explicit FakePortList(QStringList ports, bool fails = false) : m_ports(std::move(ports)), m_fails(fails) {}
    QStringList Ports() const override
    {
        if (m_fails)
            throw EComPort("Registry error");
        return m_ports;
    }

private:
    QStringList m_ports;
    bool m_fails;
};

TComSetupFrm *shownDialog()
{
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (auto *dialog = qobject_cast<TComSetupFrm *>(widget); dialog && dialog->isVisible())
            return dialog;
    return nullptr;
}

TComPortSettings mixedSettings()
{
    TComPortSettings s;
    s.Port = "/dev/pts/7";
    s.BaudRate = TBaudRate::br4800;
    s.CustomBaudRate = 31250;
    s.FlowControl.ControlDTR = TDTRFlowControl::dtrEnable;
    s.FlowControl.OutDSRFlow = true;
    s.FlowControl.OutCTSFlow = true;                     // half a handshake: shown as "Custom"
    s.FlowControl.ControlRTS = TRTSFlowControl::rtsEnable;
    s.FlowControl.XonXoffIn = true;
    return s;
}

} // namespace

class TComSetupFrmTest : public QObject {
    Q_OBJECT
private slots:
    void opening_showsCurrentValues_data();
    void opening_showsCurrentValues();
    void lists_holdTheirEntriesInOrder();
    void ok_appliesAllSixTogether_data();
    void ok_appliesAllSixTogether();
    void showSetupDialog_okReplacesCancelKeeps_data();
    void showSetupDialog_okReplacesCancelKeeps();
    void showSetupDialog_unreadablePortList_showsNothing();
};

void TComSetupFrmTest::opening_showsCurrentValues_data()
{
    QTest::addColumn<QStringList>("ports");
    QTest::addColumn<TComPortSettings>("settings");
    QTest::addColumn<QStringList>("shown");

    const QStringList ports = {"ttyUSB0", "COM1", "ttyS0"};
    TComPortSettings s;
    s.Port = "COM1";
    QTest::newRow("start settings") << ports << s << QStringList{"COM1", "9600", "8", "1", "None", "None"};

    s = {};
    s.Port = "TTYUSB0";
    s.BaudRate = TBaudRate::brCustom;
    s.DataBits = TDataBits::dbSeven;
    s.StopBits = TStopBits::sbTwoStopBits;
    s.Parity.Bits = TParityBits::prOdd;
    s.FlowControl = {false, false, TDTRFlowControl::dtrDisable, TRTSFlowControl::rtsHandshake, false, false};
    s.FlowControl.OutCTSFlow = true;
    QTest::newRow("port matched ignoring case, custom rate, hardware flow")
        << ports << s << QStringList{"ttyUSB0", "Custom", "7", "2", "Odd", "Hardware"};

    s = {};
    s.Port = "/dev/pts/7";
    s.BaudRate = TBaudRate::br256000;
    s.DataBits = TDataBits::dbFive;
    s.StopBits = TStopBits::sbOne5StopBits;
    s.Parity.Bits = TParityBits::prMark;
    s.FlowControl.XonXoffIn = s.FlowControl.XonXoffOut = true;
    QTest::newRow("unlisted port shown as it is, software flow")
        << ports << s << QStringList{"/dev/pts/7", "256000", "5", "1.5", "Mark", "Software"};

    s = {};
    s.Port = "ttyS0";
    s.BaudRate = TBaudRate::br110;
    s.Parity.Bits = TParityBits::prSpace;
    s.FlowControl.ControlDTR = TDTRFlowControl::dtrHandshake;
    s.FlowControl.OutDSRFlow = true;
    QTest::newRow("DTR and DSR flow do not count for the flow row")
        << ports << s << QStringList{"ttyS0", "110", "8", "1", "Space", "None"};

    QTest::newRow("half a handshake matches no row: Custom")
        << ports << mixedSettings() << QStringList{"/dev/pts/7", "4800", "8", "1", "None", "Custom"};

    s = {};
    s.Port = "COM1";
    s.FlowControl.XonXoffIn = true;
    QTest::newRow("XON/XOFF one way only: Custom")
        << QStringList{} << s << QStringList{"COM1", "9600", "8", "1", "None", "Custom"};
}

void TComSetupFrmTest::opening_showsCurrentValues()
{
    QFETCH(QStringList, ports);
    QFETCH(TComPortSettings, settings);
    QFETCH(QStringList, shown);
    TComSetupFrm dialog(ports, settings);
    QCOMPARE(shownTexts(dialog), shown);
    QCOMPARE(list(dialog, "portCombo")->count(), ports.size()); // an unlisted port is not added
}

void TComSetupFrmTest::lists_holdTheirEntriesInOrder()
{
    TComSetupFrm dialog({"COM2", "ttyUSB0", "com10", "COM1", "ttyS0"}, {});

    QCOMPARE(dialog.windowTitle(), "Setup");
    QCOMPARE(dialog.findChild<QGroupBox *>()->title(), " Settings ");
    QStringList labels;
    for (const QString &name : kListNames) {
        auto *label = qobject_cast<QLabel *>(
            qobject_cast<QFormLayout *>(dialog.findChild<QGroupBox *>()->layout())
                ->labelForField(list(dialog, name.toLatin1())));
        QVERIFY(label);
        labels << label->text();
    }
    QCOMPARE(labels, (QStringList{"Port", "Baud rate", "Data bits", "Stop bits", "Parity", "Flow control"}));

    QCOMPARE(entries(list(dialog, "portCombo")), (QStringList{"COM1", "com10", "COM2", "ttyS0", "ttyUSB0"}));
    QCOMPARE(entries(list(dialog, "baudCombo")),
             (QStringList{"Custom", "110", "300", "600", "1200", "2400", "4800", "9600", "14400", "19200",
                          "38400", "56000", "57600", "115200", "128000", "256000"}));
    QCOMPARE(entries(list(dialog, "dataBitsCombo")), (QStringList{"5", "6", "7", "8"}));
    QCOMPARE(entries(list(dialog, "stopBitsCombo")), (QStringList{"1", "1.5", "2"}));
    QCOMPARE(entries(list(dialog, "parityCombo")), (QStringList{"None", "Odd", "Even", "Mark", "Space"}));
    QCOMPARE(entries(list(dialog, "flowCombo")), (QStringList{"Hardware", "Software", "None", "Custom"}));
    QVERIFY(list(dialog, "portCombo")->isEditable());

    auto *ok = dialog.findChild<QPushButton *>("okButton");
    auto *cancel = dialog.findChild<QPushButton *>("cancelButton");
    QVERIFY(ok && cancel);
    QCOMPARE(ok->text(), "OK");
    QCOMPARE(cancel->text(), "Cancel");
    QVERIFY(ok->isDefault());
}

void TComSetupFrmTest::ok_appliesAllSixTogether_data()
{
    QTest::addColumn<Choices>("choose");
    QTest::addColumn<TComPortSettings>("expected");

    TComPortSettings all = mixedSettings();
    all.Port = "COM2";
    all.BaudRate = TBaudRate::br115200;
    all.DataBits = TDataBits::dbSeven;
    all.StopBits = TStopBits::sbTwoStopBits;
    all.Parity.Bits = TParityBits::prEven;
    all.FlowControl.ControlRTS = TRTSFlowControl::rtsHandshake;
    all.FlowControl.OutCTSFlow = true;
    all.FlowControl.XonXoffIn = false;
    QTest::newRow("all six; DTR and DSR flow untouched") << Choices([](QDialog &d) {
        list(d, "portCombo")->setCurrentIndex(1);
        list(d, "baudCombo")->setCurrentText("115200");
        list(d, "dataBitsCombo")->setCurrentText("7");
        list(d, "stopBitsCombo")->setCurrentText("2");
        list(d, "parityCombo")->setCurrentText("Even");
        list(d, "flowCombo")->setCurrentText("Hardware");
    }) << all;

    TComPortSettings custom = mixedSettings();
    custom.BaudRate = TBaudRate::brCustom;
    QTest::newRow("Custom rate keeps its value, Custom flow keeps the four") << Choices([](QDialog &d) {
        list(d, "baudCombo")->setCurrentText("Custom");
    }) << custom;

    TComPortSettings none = mixedSettings();
    none.Port = "/dev/ttyACM0";
    none.FlowControl.OutCTSFlow = false;
    none.FlowControl.ControlRTS = TRTSFlowControl::rtsDisable;
    none.FlowControl.XonXoffIn = false;
    QTest::newRow("typed device path, None flow clears all four") << Choices([](QDialog &d) {
        list(d, "portCombo")->setEditText("/dev/ttyACM0");
        list(d, "flowCombo")->setCurrentText("None");
    }) << none;

    TComPortSettings software = mixedSettings();
    software.FlowControl.OutCTSFlow = false;
    software.FlowControl.ControlRTS = TRTSFlowControl::rtsDisable;
    software.FlowControl.XonXoffOut = true;
    QTest::newRow("unlisted port kept, Software flow") << Choices([](QDialog &d) {
        list(d, "flowCombo")->setCurrentText("Software");
    }) << software;
}

void TComSetupFrmTest::ok_appliesAllSixTogether()
{
    QFETCH(Choices, choose);
    QFETCH(TComPortSettings, expected);
    TComSetupFrm dialog({"COM2", "COM1"}, mixedSettings());
    dialog.open();
    choose(dialog);
    dialog.findChild<QPushButton *>("okButton")->click();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(dialog.Result(), expected);
}

void TComSetupFrmTest::showSetupDialog_okReplacesCancelKeeps_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("replaced");
    QTest::newRow("OK") << "okButton" << true;
    QTest::newRow("Cancel") << "cancelButton" << false;
}

void TComSetupFrmTest::showSetupDialog_okReplacesCancelKeeps()
{
    QFETCH(QString, button);
    QFETCH(bool, replaced);
    TComPort port;
    port.SetPortList(std::make_shared<FakePortList>(QStringList{"ttyUSB0", "ttyS0"}));
    TComPortSettings before;
    before.Port = "ttyS0";
    port.SetSettings(before);

    bool sawDialog = false;
    QTimer::singleShot(0, this, [&] {
        TComSetupFrm *dialog = shownDialog();
        if (!dialog)
            return;
        sawDialog = true;
        // Closed whatever the checks find, or ShowSetupDialog would never return.
        const auto close = qScopeGuard([&] { dialog->findChild<QPushButton *>(button)->click(); });
        const QRect screen = dialog->screen()->availableGeometry();
        const QPoint offset = dialog->frameGeometry().center() - screen.center();
        QVERIFY2(dialog->parentWidget() == nullptr && offset.manhattanLength() <= 4, "not centred on the screen");
        QCOMPARE(dialog->minimumSize(), dialog->maximumSize());
        QCOMPARE(shownTexts(*dialog).first(), "ttyS0");
        list(*dialog, "portCombo")->setCurrentText("ttyUSB0");
        list(*dialog, "baudCombo")->setCurrentText("19200");
    });
    port.ShowSetupDialog();

    QVERIFY(sawDialog);
    TComPortSettings after = before;
    if (replaced) {
        after.Port = "ttyUSB0";
        after.BaudRate = TBaudRate::br19200;
    }
    QCOMPARE(port.Settings(), after);
}

void TComSetupFrmTest::showSetupDialog_unreadablePortList_showsNothing()
{
    TComPort port;
    port.SetPortList(std::make_shared<FakePortList>(QStringList{}, true));
    const TComPortSettings before = port.Settings();
    bool sawDialog = false;
    QTimer::singleShot(0, this, [&] {
        if (TComSetupFrm *dialog = shownDialog()) {
            sawDialog = true;
            dialog->reject();
        }
    });
    try {
        port.ShowSetupDialog();
        QFAIL("no failure");
    } catch (const EComPort &e) {
        QCOMPARE(QString::fromStdString(e.Message()), "Registry error");
    }
    QCoreApplication::processEvents();
    QVERIFY(!sawDialog);
    QCOMPARE(port.Settings(), before);
}

QTEST_MAIN(TComSetupFrmTest)
#include "comsetupfrm_test.moc"
