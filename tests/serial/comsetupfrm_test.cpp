// The settings dialog on real widgets, driven by its widgets' object names, and the port
// component's way of showing it.

#include "platform/exceptions.h"
#include "serial/comport.h"
#include "serial/comsetupfrm.h"
#include "serial/linesettings.h"
#include "serial/portlist.h"
#include "tests/support/fakeportlist.h"

#include <QtTest>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMetaEnum>
#include <QPushButton>
#include <QScreen>
#include <QSerialPortInfo>
#include <QTemporaryDir>

#include <functional>

using kx4::ComSetupDialog;
using kx4::EComPort;
using kx4::LineSettings;
using kx4::SystemPortList;
using kx4::TBaudRate;
using kx4::TComPort;
using kx4::TComPortSettings;
using kx4::TComSetupFrm;
using kx4::TDTRFlowControl;
using kx4::TDataBits;
using kx4::TParityBits;
using kx4::TRTSFlowControl;
using kx4::TStopBits;
using kx4::ToLineSettings;

// Registers TComPortSettings as a metatype so whole settings can be a QTest data column and come
// back out through QFETCH.
Q_DECLARE_METATYPE(TComPortSettings)

namespace {

using Choices = std::function<void(QDialog &)>;

// Object names of the six lists in the order the form shows them; shownTexts and the label check
// both walk this order, so every expected list of six texts below follows it too.
const QStringList kListNames = {"portCombo", "baudCombo", "dataBitsCombo", "stopBitsCombo", "parityCombo", "flowCombo"};

// Aborts the whole run with qFatal when no list has that object name, so a renamed widget fails at
// once instead of being dereferenced as null in a later check.
QComboBox *list(QDialog &dialog, const char *name)
{
    auto *combo = dialog.findChild<QComboBox *>(name);
    if (!combo)
        qFatal("no list %s", name);
    return combo;
}

// The current text of each list in kListNames order, e.g. {"COM1", "9600", "8", "1", "None",
// "None"} for default settings on port COM1.
QStringList shownTexts(QDialog &dialog)
{
    QStringList texts;
    for (const QString &name : kListNames)
        texts << list(dialog, name.toLatin1())->currentText();
    return texts;
}

// Every item from index 0 upward, so a comparison checks the order of the entries as well as the
// entries themselves.
QStringList entries(QComboBox *combo)
{
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items << combo->itemText(i);
    return items;
}

// Finds the dialog by type and visibility among top-level widgets, because the test holds no
// pointer to the dialog that ShowSetupDialog builds.
TComSetupFrm *shownDialog()
{
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (auto *dialog = qobject_cast<TComSetupFrm *>(widget); dialog && dialog->isVisible())
            return dialog;
    return nullptr;
}

// Shows the port's settings dialog, hands it to `check` and closes it with `button` whatever
// the checks find (or ShowSetupDialog would never return). False when no dialog came up.
bool runSetupDialog(TComPort &port, const QString &button, const std::function<void(TComSetupFrm *)> &check)
{
    // Sets ComSetupDialog() as the port's setup dialog before showing it, since the check below
    // looks for a TComSetupFrm by type.
    port.SetSetupDialog(ComSetupDialog());
    bool sawDialog = false;
    // The zero-delay timer cannot run before ShowSetupDialog is called, since this function
    // reaches no event loop before then; ShowSetupDialog blocks until the dialog closes, so the
    // timer fires while it is running.
    QTimer::singleShot(0, &port, [&] {
        TComSetupFrm *dialog = shownDialog();
        if (!dialog)
            return;
        sawDialog = true;
        // QVERIFY and QCOMPARE return from the lambda when they fail; the scope guard still clicks
        // the button then, so a failed check closes the dialog instead of leaving ShowSetupDialog
        // waiting.
        const auto close = qScopeGuard([&] { dialog->findChild<QPushButton *>(button)->click(); });
        check(dialog);
    });
    port.ShowSetupDialog();
    return sawDialog;
}

// Settings with an unlisted port, a custom rate value and flow flags that match no flow entry; the
// tests compare against it to see which fields OK rewrites and which it keeps.
TComPortSettings mixedSettings()
{
    TComPortSettings s;
    // No port list in these tests offers this path, so it only appears as the editable list's
    // text.
    s.Port = "/dev/pts/7";
    s.BaudRate = TBaudRate::br4800;
    // The "Custom" rows expect 31250 back unchanged, both in the result and on the line.
    s.CustomBaudRate = 31250;
    // DTR and DSR flow lie outside the flow list: every OK row expects both to survive whatever
    // flow entry is chosen.
    s.FlowControl.ControlDTR = TDTRFlowControl::dtrEnable;
    s.FlowControl.OutDSRFlow = true;
    s.FlowControl.OutCTSFlow = true;                     // half a handshake: shown as "Custom"
    s.FlowControl.ControlRTS = TRTSFlowControl::rtsEnable;
    // XON/XOFF inward only; on its own this also reads as "Custom", as the last opening row shows.
    s.FlowControl.XonXoffIn = true;
    return s;
}

} // namespace

// Drives a real TComSetupFrm under QTEST_MAIN's application and finds its widgets by object name,
// so the checks depend on the names in kListNames, okButton and cancelButton.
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
    void everyEntry_setsTheLineItNames_data();
    void everyEntry_setsTheLineItNames();
    void systemPortList_offersPresentStableLinks();
    void showSetupDialog_stableLinkCanBeChosen();
    void portField_fitsAStableLink_toolTipFollowsTheText();
    void fixedSize_noMaximiseButton();
};

void TComSetupFrmTest::opening_showsCurrentValues_data()
{
    QTest::addColumn<QStringList>("ports");
    QTest::addColumn<TComPortSettings>("settings");
    QTest::addColumn<QStringList>("shown");

    // Three ports in no particular order and in mixed case; the rows below show how the port
    // setting is matched against them.
    const QStringList ports = {"ttyUSB0", "COM1", "ttyS0"};
    TComPortSettings s;
    s.Port = "COM1";
    // Only the port is set, so the other five texts are what default-constructed settings show.
    QTest::newRow("start settings") << ports << s << QStringList{"COM1", "9600", "8", "1", "None", "None"};

    s = {};
    // "TTYUSB0" selects the listed "ttyUSB0": the match ignores case and the list shows the listed
    // spelling.
    s.Port = "TTYUSB0";
    s.BaudRate = TBaudRate::brCustom;
    s.DataBits = TDataBits::dbSeven;
    s.StopBits = TStopBits::sbTwoStopBits;
    s.Parity.Bits = TParityBits::prOdd;
    s.FlowControl = {false, false, TDTRFlowControl::dtrDisable, TRTSFlowControl::rtsHandshake, false, false};
    // RTS handshake together with CTS output flow reads as "Hardware"; in mixedSettings CTS flow
    // with RTS merely enabled reads as "Custom".
    s.FlowControl.OutCTSFlow = true;
    QTest::newRow("port matched ignoring case, custom rate, hardware flow")
        << ports << s << QStringList{"ttyUSB0", "Custom", "7", "2", "Odd", "Hardware"};

    s = {};
    s.Port = "/dev/pts/7";
    s.BaudRate = TBaudRate::br256000;
    s.DataBits = TDataBits::dbFive;
    s.StopBits = TStopBits::sbOne5StopBits;
    s.Parity.Bits = TParityBits::prMark;
    // XON/XOFF both ways reads as "Software"; one way only reads as "Custom" in the last row.
    s.FlowControl.XonXoffIn = s.FlowControl.XonXoffOut = true;
    QTest::newRow("unlisted port shown as it is, software flow")
        << ports << s << QStringList{"/dev/pts/7", "256000", "5", "1.5", "Mark", "Software"};

    s = {};
    s.Port = "ttyS0";
    s.BaudRate = TBaudRate::br110;
    s.Parity.Bits = TParityBits::prSpace;
    // DTR handshake with DSR output flow still shows "None": these two do not count toward the
    // flow entry.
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
    // Built without being shown; the texts are read straight from the lists.
    TComSetupFrm dialog(ports, settings);
    QCOMPARE(shownTexts(dialog), shown);
    QCOMPARE(list(dialog, "portCombo")->count(), ports.size()); // an unlisted port is not added
}

void TComSetupFrmTest::lists_holdTheirEntriesInOrder()
{
    // Ports given out of order and in mixed case to check the sorting; settings
    // default-constructed.
    TComSetupFrm dialog({"COM2", "ttyUSB0", "com10", "COM1", "ttyS0"}, {});

    QCOMPARE(dialog.windowTitle(), "Setup");
    // The title keeps its leading and trailing space.
    QCOMPARE(dialog.findChild<QGroupBox *>()->title(), " Settings ");
    QStringList labels;
    for (const QString &name : kListNames) {
        // Each label is found through the group box's QFormLayout, so this also checks that all
        // six lists sit in that one form, each paired with its label.
        auto *label = qobject_cast<QLabel *>(
            qobject_cast<QFormLayout *>(dialog.findChild<QGroupBox *>()->layout())
                ->labelForField(list(dialog, name.toLatin1())));
        QVERIFY(label);
        labels << label->text();
    }
    QCOMPARE(labels, (QStringList{"Port", "Baud rate", "Data bits", "Stop bits", "Parity", "Flow control"}));

    // Sorted without regard to case: "com10" falls between "COM1" and "COM2" because "com1" is its
    // prefix, and "ttyS0" precedes "ttyUSB0" because 's' precedes 'u'.
    QCOMPARE(entries(list(dialog, "portCombo")), (QStringList{"COM1", "com10", "COM2", "ttyS0", "ttyUSB0"}));
    // "Custom" comes first, then the rates in ascending order.
    QCOMPARE(entries(list(dialog, "baudCombo")),
             (QStringList{"Custom", "110", "300", "600", "1200", "2400", "4800", "9600", "14400", "19200",
                          "38400", "56000", "57600", "115200", "128000", "256000"}));
    QCOMPARE(entries(list(dialog, "dataBitsCombo")), (QStringList{"5", "6", "7", "8"}));
    QCOMPARE(entries(list(dialog, "stopBitsCombo")), (QStringList{"1", "1.5", "2"}));
    QCOMPARE(entries(list(dialog, "parityCombo")), (QStringList{"None", "Odd", "Even", "Mark", "Space"}));
    QCOMPARE(entries(list(dialog, "flowCombo")), (QStringList{"Hardware", "Software", "None", "Custom"}));
    // Editable so that a path no list offers, such as "/dev/ttyACM0" below, can be typed in.
    QVERIFY(list(dialog, "portCombo")->isEditable());

    auto *ok = dialog.findChild<QPushButton *>("okButton");
    auto *cancel = dialog.findChild<QPushButton *>("cancelButton");
    QVERIFY(ok && cancel);
    QCOMPARE(ok->text(), "OK");
    QCOMPARE(cancel->text(), "Cancel");
    // The default button, so Enter accepts the dialog.
    QVERIFY(ok->isDefault());
}

void TComSetupFrmTest::ok_appliesAllSixTogether_data()
{
    QTest::addColumn<Choices>("choose");
    QTest::addColumn<TComPortSettings>("expected");

    // Starts from mixedSettings so the expected value shows what OK rewrites: the six choices plus
    // the flow flags they imply, while DTR, DSR flow and CustomBaudRate stay.
    TComPortSettings all = mixedSettings();
    all.Port = "COM2";
    all.BaudRate = TBaudRate::br115200;
    all.DataBits = TDataBits::dbSeven;
    all.StopBits = TStopBits::sbTwoStopBits;
    all.Parity.Bits = TParityBits::prEven;
    // Hardware means RTS handshake and CTS output flow on and XON/XOFF inward off; XON/XOFF
    // outward is already off in mixedSettings.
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
    // Choosing "Custom" only switches BaudRate to brCustom; 31250 stays, and the untouched flow
    // list stays on "Custom", so the four mixed flow flags come back as they were.
    custom.BaudRate = TBaudRate::brCustom;
    QTest::newRow("Custom rate keeps its value, Custom flow keeps the four") << Choices([](QDialog &d) {
        list(d, "baudCombo")->setCurrentText("Custom");
    }) << custom;

    TComPortSettings none = mixedSettings();
    // Typed text becomes Port even though no entry has it.
    none.Port = "/dev/ttyACM0";
    // "None" turns off CTS flow, RTS and XON/XOFF inward; XON/XOFF outward was already off.
    none.FlowControl.OutCTSFlow = false;
    none.FlowControl.ControlRTS = TRTSFlowControl::rtsDisable;
    none.FlowControl.XonXoffIn = false;
    QTest::newRow("typed device path, None flow clears all four") << Choices([](QDialog &d) {
        list(d, "portCombo")->setEditText("/dev/ttyACM0");
        list(d, "flowCombo")->setCurrentText("None");
    }) << none;

    TComPortSettings software = mixedSettings();
    // "Software" turns RTS/CTS off and XON/XOFF on both ways; inward was already on in
    // mixedSettings.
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
    // The starting port is not among the two offered, so rows that leave the port list alone
    // expect "/dev/pts/7" back.
    TComSetupFrm dialog({"COM2", "COM1"}, mixedSettings());
    // open() shows the dialog without blocking, so the choices and the click run before the result
    // is read.
    dialog.open();
    choose(dialog);
    dialog.findChild<QPushButton *>("okButton")->click();
    // result() is QDialog's accepted or rejected code; Result() is the settings the dialog built
    // from its lists.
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
    // The port offers these two names to its dialog through the port list.
    port.SetPortList(std::make_shared<FakePortList>(QStringList{"ttyUSB0", "ttyS0"}));
    TComPortSettings before;
    before.Port = "ttyS0";
    port.SetSettings(before);

    const bool sawDialog = runSetupDialog(port, button, [&](TComSetupFrm *dialog) {
        const QRect screen = dialog->screen()->availableGeometry();
        const QPoint offset = dialog->frameGeometry().center() - screen.center();
        // The frame's centre must lie within 4 pixels, counted as a Manhattan length, of the
        // centre of the screen's available area, and the dialog has no parent.
        QVERIFY2(dialog->parentWidget() == nullptr && offset.manhattanLength() <= 4, "not centred on the screen");
        QCOMPARE(dialog->minimumSize(), dialog->maximumSize());
        QCOMPARE(shownTexts(*dialog).first(), "ttyS0");
        list(*dialog, "portCombo")->setCurrentText("ttyUSB0");
        list(*dialog, "baudCombo")->setCurrentText("19200");
    });

    QVERIFY(sawDialog);
    // Cancel expects the settings unchanged although both lists were edited; OK expects port and
    // rate replaced and nothing else.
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
    port.SetSetupDialog(ComSetupDialog());
    // With true as its second argument the list is the unreadable one this test names;
    // ShowSetupDialog is expected to throw EComPort and show no dialog.
    port.SetPortList(std::make_shared<FakePortList>(QStringList{}, true));
    const TComPortSettings before = port.Settings();
    bool sawDialog = false;
    // Rejects any dialog that does appear, so a wrong outcome fails instead of leaving the test
    // waiting.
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
        QCOMPARE(QString::fromStdString(e.Message()), "Registry error (win error code: 5)");
    }
    // Gives the pending timer its chance to run, so sawDialog stays false only because no dialog
    // was visible.
    QCoreApplication::processEvents();
    QVERIFY(!sawDialog);
    QCOMPARE(port.Settings(), before);
}

void TComSetupFrmTest::everyEntry_setsTheLineItNames_data()
{
    QTest::addColumn<QString>("listName");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("line"); // the line setting the entry's text names
    // One row per entry, named after list and entry, e.g. "stopBitsCombo 1.5", with the expected
    // line text from the given mapping.
    const auto rows = [](const char *name, const QStringList &texts, const std::function<QString(const QString &)> &line) {
        for (const QString &text : texts)
            QTest::addRow("%s %s", name, qPrintable(text)) << QString(name) << text << line(text);
    };
    // A rate's text is also its line value: "9600" gives 9600.
    rows("baudCombo", {"110", "300", "600", "1200", "2400", "4800", "9600", "14400", "19200", "38400", "56000",
                       "57600", "115200", "128000", "256000"}, [](const QString &t) { return t; });
    rows("baudCombo", {"Custom"}, [](const QString &) { return QString("31250"); }); // the custom rate
    rows("dataBitsCombo", {"5", "6", "7", "8"}, [](const QString &t) { return "Data" + t; });
    // Keys of QSerialPort::StopBits: "1" gives OneStop, "2" TwoStop and "1.5" OneAndHalfStop.
    rows("stopBitsCombo", {"1", "1.5", "2"}, [](const QString &t) {
        return QString(t == "1" ? "OneStop" : t == "2" ? "TwoStop" : "OneAndHalfStop");
    });
    rows("parityCombo", {"Odd", "Even", "Mark", "Space"}, [](const QString &t) { return t + "Parity"; });
    rows("parityCombo", {"None"}, [](const QString &) { return QString("NoParity"); });
    rows("flowCombo", {"Hardware", "Software"}, [](const QString &t) { return t + "Control"; });
    rows("flowCombo", {"None"}, [](const QString &) { return QString("NoFlowControl"); });
    rows("flowCombo", {"Custom"}, [](const QString &) { return QString("SoftwareControl"); }); // XON in only
}

void TComSetupFrmTest::everyEntry_setsTheLineItNames()
{
    QFETCH(QString, listName);
    QFETCH(QString, entry);
    QFETCH(QString, line);
    TComPortSettings start = mixedSettings();
    start.FlowControl.OutCTSFlow = false; // leaves XON/XOFF inward only: software flow on the line
    // No ports offered; only the list under test matters here.
    TComSetupFrm dialog({}, start);
    QComboBox *combo = list(dialog, listName.toLatin1());
    // A missing entry gives findText -1, which clears the selection, so the next compare fails
    // instead of testing the wrong entry.
    combo->setCurrentIndex(combo->findText(entry));
    QCOMPARE(combo->currentText(), entry);
    const TComPortSettings chosen = dialog.Result();
    const LineSettings set = ToLineSettings(chosen);

    // Names an enum value through QSerialPort's meta-object, so expected lines are written as keys
    // rather than numbers.
    const auto key = [](const char *enumName, int value) {
        const QMetaObject &meta = QSerialPort::staticMetaObject;
        return QString(meta.enumerator(meta.indexOfEnumerator(enumName)).valueToKey(value));
    };
    // All five are computed but only the row of the list under test is compared.
    const QMap<QString, QString> lineOf = {
        {"baudCombo", QString::number(set.baudRate)},
        {"dataBitsCombo", key("DataBits", set.dataBits)},
        {"stopBitsCombo", key("StopBits", set.stopBits)},
        {"parityCombo", key("Parity", set.parity)},
        {"flowCombo", key("FlowControl", set.flowControl)},
    };
    QCOMPARE(lineOf.value(listName), line);
    // Reopened on the result, the list shows the same entry: text and setting agree both ways.
    TComSetupFrm reopened({}, chosen);
    QCOMPARE(list(reopened, listName.toLatin1())->currentText(), entry);
}

void TComSetupFrmTest::systemPortList_offersPresentStableLinks()
{
    // A temporary folder of links, handed to SystemPortList as the folder it reads.
    QTemporaryDir byId;
    QVERIFY(byId.isValid());
    const QString adapter = byId.filePath("usb-Prolific_Technology_Inc._USB-Serial_Controller_D-if00-port0");
    const QString receiver = byId.filePath("usb-u-blox_AG_u-blox_GNSS_receiver-if00");
    QVERIFY(QFile::link("/dev/null", adapter)); // a character device, as a tty is
    QVERIFY(QFile::link("/dev/zero", receiver));
    QVERIFY(QFile::link(byId.filePath("ttyUSB9-gone"), byId.filePath("usb-unplugged-if00"))); // leads nowhere
    // A subfolder, which must not be offered either.
    QVERIFY(QDir(byId.path()).mkdir("subfolder"));

    QStringList plain;
    for (const QSerialPortInfo &info : QSerialPortInfo::availablePorts())
        plain << info.portName();
    // The system's ports in QSerialPortInfo's order, then the two live links as full paths; the
    // dangling link and the subfolder are left out.
    QCOMPARE(SystemPortList(byId.path()).Ports(), plain + QStringList({adapter, receiver}));
    // A folder that does not exist adds nothing and raises nothing.
    QCOMPARE(SystemPortList(byId.filePath("missing")).Ports(), plain);
}

void TComSetupFrmTest::showSetupDialog_stableLinkCanBeChosen()
{
    QTemporaryDir byId;
    QVERIFY(byId.isValid());
    const QString link = byId.filePath("usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0");
    QVERIFY(QFile::link("/dev/null", link));
    TComPort port;
    // Reads the temporary folder, so the link is offered alongside the system's own ports.
    port.SetPortList(std::make_shared<SystemPortList>(byId.path()));

    const bool sawDialog = runSetupDialog(port, "okButton", [&](TComSetupFrm *dialog) {
        QComboBox *ports = list(*dialog, "portCombo");
        QVERIFY(entries(ports).contains(link));
        ports->setCurrentIndex(ports->findText(link));
    });
    QVERIFY(sawDialog);
    // OK stores the whole link path as the port.
    QCOMPARE(port.Settings().Port, link);
}

void TComSetupFrmTest::portField_fitsAStableLink_toolTipFollowsTheText()
{
    const QString path = "/dev/serial/by-id/usb-Prolific_Technology_Inc._USB-Serial_Controller_D-if00-port0";
    TComPortSettings settings;
    settings.Port = path;
    TComSetupFrm dialog({"ttyS0", "ttyUSB0"}, settings);
    // Shown and exposed so the layout has run and the widths are real.
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QComboBox *ports = list(dialog, "portCombo");
    QLineEdit *field = ports->lineEdit();
    QVERIFY(field);
    QCOMPARE(field->text(), path);
    // The field must be at least as wide as the path's advance in the field's own font.
    QVERIFY2(field->width() >= field->fontMetrics().horizontalAdvance(path),
             qPrintable(QString("field %1 px, path %2 px").arg(field->width()).arg(field->fontMetrics().horizontalAdvance(path))));
    QCOMPARE(ports->toolTip(), path);

    // The tooltip follows setEditText, typing into the field and picking an entry; index 1 is
    // "ttyUSB0" in the sorted {"ttyS0", "ttyUSB0"}.
    ports->setEditText("/dev/pts/12");
    QCOMPARE(ports->toolTip(), "/dev/pts/12");
    QTest::keyClicks(field, "3");
    QCOMPARE(ports->toolTip(), "/dev/pts/123");
    ports->setCurrentIndex(1);
    QCOMPARE(ports->toolTip(), "ttyUSB0");

    settings.Port = "ttyS0"; // the entry a list selects by itself
    // A listed port is selected at opening, and the tooltip holds it without any edit.
    TComSetupFrm listed({"ttyS0", "ttyUSB0"}, settings);
    QCOMPARE(list(listed, "portCombo")->toolTip(), "ttyS0");
}

void TComSetupFrmTest::fixedSize_noMaximiseButton()
{
    TComSetupFrm dialog({"ttyS0"}, {});
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    const Qt::WindowFlags flags = dialog.windowFlags();
    QVERIFY(flags.testFlag(Qt::CustomizeWindowHint)); // only the hints below, not the system's defaults
    QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMinMaxButtonsHint));
    QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
    QVERIFY(flags.testFlag(Qt::WindowTitleHint));
    QCOMPARE(dialog.windowType(), Qt::Dialog);
    // SetFixedSize makes the layout pin the dialog at one size, so minimum equals maximum and a
    // resize has no effect.
    QCOMPARE(dialog.layout()->sizeConstraint(), QLayout::SetFixedSize);
    QCOMPARE(dialog.minimumSize(), dialog.maximumSize());
    QCOMPARE(dialog.size(), dialog.maximumSize());
    // Asking for 200 by 100 pixels more leaves the size at the maximum.
    dialog.resize(dialog.width() + 200, dialog.height() + 100);
    QCOMPARE(dialog.size(), dialog.maximumSize());
}

QTEST_MAIN(TComSetupFrmTest)
#include "comsetupfrm_test.moc"
