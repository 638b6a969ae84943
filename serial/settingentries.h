#pragma once
// The entries of the settings dialog's lists, one table per setting: the text an entry shows,
// the setting it selects and, where the setting has one, what the line is then set to. The
// dialog fills its lists from these tables and the port sets its line from them, so an entry
// and its meaning cannot drift apart. A table's order is its list's order.

#include "serial/comsettings.h"

#include <QSerialPort>

#include <array>
#include <cstddef>
#include <optional>

namespace kx4 {

template <typename Setting, typename Line>
struct SettingEntry {
    const char *text;
    Setting setting;
    Line line;
};

// brCustom's line speed is the settings' CustomBaudRate, not a fixed number.
inline constexpr std::array<SettingEntry<TBaudRate, int>, 16> kBaudRateEntries = {{
    {"Custom", TBaudRate::brCustom, 0},
    {"110", TBaudRate::br110, 110},
    {"300", TBaudRate::br300, 300},
    {"600", TBaudRate::br600, 600},
    {"1200", TBaudRate::br1200, 1200},
    {"2400", TBaudRate::br2400, 2400},
    {"4800", TBaudRate::br4800, 4800},
    {"9600", TBaudRate::br9600, 9600},
    {"14400", TBaudRate::br14400, 14400},
    {"19200", TBaudRate::br19200, 19200},
    {"38400", TBaudRate::br38400, 38400},
    {"56000", TBaudRate::br56000, 56000},
    {"57600", TBaudRate::br57600, 57600},
    {"115200", TBaudRate::br115200, 115200},
    {"128000", TBaudRate::br128000, 128000},
    {"256000", TBaudRate::br256000, 256000},
}};

inline constexpr std::array<SettingEntry<TDataBits, QSerialPort::DataBits>, 4> kDataBitsEntries = {{
    {"5", TDataBits::dbFive, QSerialPort::Data5},
    {"6", TDataBits::dbSix, QSerialPort::Data6},
    {"7", TDataBits::dbSeven, QSerialPort::Data7},
    {"8", TDataBits::dbEight, QSerialPort::Data8},
}};

// termios has no 1.5 stop bits; the port refuses the setting instead of letting Qt set 1.
inline constexpr std::array<SettingEntry<TStopBits, QSerialPort::StopBits>, 3> kStopBitsEntries = {{
    {"1", TStopBits::sbOneStopBit, QSerialPort::OneStop},
    {"1.5", TStopBits::sbOne5StopBits, QSerialPort::OneAndHalfStop},
    {"2", TStopBits::sbTwoStopBits, QSerialPort::TwoStop},
}};

inline constexpr std::array<SettingEntry<TParityBits, QSerialPort::Parity>, 5> kParityEntries = {{
    {"None", TParityBits::prNone, QSerialPort::NoParity},
    {"Odd", TParityBits::prOdd, QSerialPort::OddParity},
    {"Even", TParityBits::prEven, QSerialPort::EvenParity},
    {"Mark", TParityBits::prMark, QSerialPort::MarkParity},
    {"Space", TParityBits::prSpace, QSerialPort::SpaceParity},
}};

// The four flow settings a flow-control entry selects together; DTR control and DSR output
// flow are never the dialog's. The line's flow control follows from the four (linesettings).
struct FlowCombination {
    TRTSFlowControl controlRts;
    bool outCtsFlow;
    bool xonXoffIn;
    bool xonXoffOut;
    bool operator==(const FlowCombination &) const = default;
};

struct FlowEntry {
    const char *text;
    std::optional<FlowCombination> setting; // none for "Custom": it leaves the four as they are
};

inline constexpr std::array<FlowEntry, 4> kFlowEntries = {{
    {"Hardware", FlowCombination{TRTSFlowControl::rtsHandshake, true, false, false}},
    {"Software", FlowCombination{TRTSFlowControl::rtsDisable, false, true, true}},
    {"None", FlowCombination{TRTSFlowControl::rtsDisable, false, false, false}},
    {"Custom", std::nullopt},
}};

// The four flow settings of `flow` as the flow-control entries compare them.
constexpr FlowCombination FlowCombinationOf(const TComFlowControl &flow)
{
    return {flow.ControlRTS, flow.OutCTSFlow, flow.XonXoffIn, flow.XonXoffOut};
}

// The row of the entry that selects `setting`, or -1 when none does.
template <typename Table, typename Setting>
constexpr int RowOf(const Table &table, const Setting &setting)
{
    for (std::size_t row = 0; row < table.size(); ++row)
        if (table[row].setting == setting)
            return static_cast<int>(row);
    return -1;
}

} // namespace kx4
