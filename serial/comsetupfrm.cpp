#include "serial/comsetupfrm.h"

#include "serial/settingentries.h"
#include "ui_comsetupfrm.h"

#include <algorithm>

namespace kx4 {

namespace {

template <typename Table>
void fill(QComboBox *list, const Table &table)
{
    for (const auto &entry : table)
        list->addItem(QString::fromLatin1(entry.text));
}

// The setting of the chosen entry; `fallback` when no entry is chosen.
template <typename Table, typename Setting>
Setting chosen(const QComboBox *list, const Table &table, Setting fallback)
{
    const int row = list->currentIndex();
    if (row < 0 || row >= static_cast<int>(table.size()))
        return fallback;
    return table[static_cast<std::size_t>(row)].setting;
}

// The flow-control row matching the four flow settings; "Custom" when none does.
int flowRowOf(const TComFlowControl &flow)
{
    const int row = RowOf(kFlowEntries, std::optional(FlowCombinationOf(flow)));
    return row >= 0 ? row : RowOf(kFlowEntries, std::optional<FlowCombination>());
}

} // namespace

TComSetupFrm::TComSetupFrm(const QStringList &ports, const TComPortSettings &current, QWidget *parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::TComSetupFrm>()), m_current(current)
{
    m_ui->setupUi(this);
    // Fixed size: no maximise button, and the window manager is told so by the size hints too.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint);
    // A long device path shows in full at least in its tool tip.
    connect(m_ui->portCombo, &QComboBox::editTextChanged, m_ui->portCombo, &QWidget::setToolTip);
    QStringList sorted = ports;
    std::stable_sort(sorted.begin(), sorted.end(), [](const QString &a, const QString &b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    m_ui->portCombo->addItems(sorted);
    fill(m_ui->baudCombo, kBaudRateEntries);
    fill(m_ui->dataBitsCombo, kDataBitsEntries);
    fill(m_ui->stopBitsCombo, kStopBitsEntries);
    fill(m_ui->parityCombo, kParityEntries);
    fill(m_ui->flowCombo, kFlowEntries);
    showSettings();
}

TComSetupFrm::~TComSetupFrm() = default;

void TComSetupFrm::showSettings()
{
    // MatchFixedString compares ignoring case. An unlisted port is shown as it is.
    const int portRow = m_ui->portCombo->findText(m_current.Port, Qt::MatchFixedString);
    m_ui->portCombo->setCurrentIndex(portRow);
    if (portRow < 0)
        m_ui->portCombo->setEditText(m_current.Port);
    m_ui->baudCombo->setCurrentIndex(RowOf(kBaudRateEntries, m_current.BaudRate));
    m_ui->dataBitsCombo->setCurrentIndex(RowOf(kDataBitsEntries, m_current.DataBits));
    m_ui->stopBitsCombo->setCurrentIndex(RowOf(kStopBitsEntries, m_current.StopBits));
    m_ui->parityCombo->setCurrentIndex(RowOf(kParityEntries, m_current.Parity.Bits));
    m_ui->flowCombo->setCurrentIndex(flowRowOf(m_current.FlowControl));
}

TComPortSettings TComSetupFrm::Result() const
{
    TComPortSettings result = m_current;
    result.Port = m_ui->portCombo->currentText().trimmed();
    // "Custom" selects brCustom and leaves CustomBaudRate as it is.
    result.BaudRate = chosen(m_ui->baudCombo, kBaudRateEntries, m_current.BaudRate);
    result.DataBits = chosen(m_ui->dataBitsCombo, kDataBitsEntries, m_current.DataBits);
    result.StopBits = chosen(m_ui->stopBitsCombo, kStopBitsEntries, m_current.StopBits);
    result.Parity.Bits = chosen(m_ui->parityCombo, kParityEntries, m_current.Parity.Bits);
    // "Custom" flow leaves the four as they are; DTR and DSR flow are never the dialog's.
    if (const auto flow = chosen(m_ui->flowCombo, kFlowEntries, std::optional<FlowCombination>())) {
        result.FlowControl.ControlRTS = flow->controlRts;
        result.FlowControl.OutCTSFlow = flow->outCtsFlow;
        result.FlowControl.XonXoffIn = flow->xonXoffIn;
        result.FlowControl.XonXoffOut = flow->xonXoffOut;
    }
    return result;
}

TComPort::SetupDialog ComSetupDialog()
{
    return [](const QStringList &ports, const TComPortSettings &current) -> std::optional<TComPortSettings> {
        TComSetupFrm dialog(ports, current);
        if (dialog.exec() != QDialog::Accepted)
            return std::nullopt;
        return dialog.Result();
    };
}

} // namespace kx4
