#include "serial/comsetupfrm.h"

#include "ui_comsetupfrm.h"

#include <algorithm>
#include <array>

namespace {

// The flow-control list's rows other than "Custom", in the list's order.
struct FlowRow {
    TRTSFlowControl controlRts;
    bool outCtsFlow;
    bool xonXoffIn;
    bool xonXoffOut;
};
constexpr std::array<FlowRow, 3> kFlowRows = {{
    {TRTSFlowControl::rtsHandshake, true, false, false}, // "Hardware"
    {TRTSFlowControl::rtsDisable, false, true, true},    // "Software"
    {TRTSFlowControl::rtsDisable, false, false, false},  // "None"
}};
constexpr int kCustomFlowRow = static_cast<int>(kFlowRows.size());

int flowRowOf(const TComFlowControl &flow)
{
    const auto matches = [&](const FlowRow &row) {
        return row.controlRts == flow.ControlRTS && row.outCtsFlow == flow.OutCTSFlow
            && row.xonXoffIn == flow.XonXoffIn && row.xonXoffOut == flow.XonXoffOut;
    };
    return static_cast<int>(std::find_if(kFlowRows.begin(), kFlowRows.end(), matches) - kFlowRows.begin());
}

// The baud-rate, data-bits, stop-bits and parity lists hold their enum's values in
// declaration order, so a value's row is its enum value.
template <typename Enum>
int rowOf(Enum value)
{
    return static_cast<int>(value);
}

template <typename Enum>
Enum valueAt(const QComboBox *list, Enum fallback)
{
    return list->currentIndex() < 0 ? fallback : static_cast<Enum>(list->currentIndex());
}

} // namespace

TComSetupFrm::TComSetupFrm(const QStringList &ports, const TComPortSettings &current, QWidget *parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::TComSetupFrm>()), m_current(current)
{
    m_ui->setupUi(this);
    QStringList sorted = ports;
    std::stable_sort(sorted.begin(), sorted.end(), [](const QString &a, const QString &b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    m_ui->portCombo->addItems(sorted);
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
    m_ui->baudCombo->setCurrentIndex(rowOf(m_current.BaudRate));
    m_ui->dataBitsCombo->setCurrentIndex(rowOf(m_current.DataBits));
    m_ui->stopBitsCombo->setCurrentIndex(rowOf(m_current.StopBits));
    m_ui->parityCombo->setCurrentIndex(rowOf(m_current.Parity.Bits));
    m_ui->flowCombo->setCurrentIndex(flowRowOf(m_current.FlowControl));
}

TComPortSettings TComSetupFrm::Result() const
{
    TComPortSettings result = m_current;
    result.Port = m_ui->portCombo->currentText().trimmed();
    // "Custom" selects brCustom and leaves CustomBaudRate as it is.
    result.BaudRate = valueAt(m_ui->baudCombo, m_current.BaudRate);
    result.DataBits = valueAt(m_ui->dataBitsCombo, m_current.DataBits);
    result.StopBits = valueAt(m_ui->stopBitsCombo, m_current.StopBits);
    result.Parity.Bits = valueAt(m_ui->parityCombo, m_current.Parity.Bits);
    // "Custom" flow leaves the four as they are; DTR and DSR flow are never the dialog's.
    const int flowRow = m_ui->flowCombo->currentIndex();
    if (flowRow >= 0 && flowRow < kCustomFlowRow) {
        const FlowRow &row = kFlowRows.at(static_cast<std::size_t>(flowRow));
        result.FlowControl.ControlRTS = row.controlRts;
        result.FlowControl.OutCTSFlow = row.outCtsFlow;
        result.FlowControl.XonXoffIn = row.xonXoffIn;
        result.FlowControl.XonXoffOut = row.xonXoffOut;
    }
    return result;
}
