#include "serial/linesettings.h"

#include "serial/settingentries.h"

namespace kx4 {

namespace {

// What the line is set to for `setting`; `fallback` for a value no entry selects.
template <typename Table, typename Setting, typename Line>
Line lineOf(const Table &table, Setting setting, Line fallback)
{
    const int row = RowOf(table, setting);
    return row < 0 ? fallback : table[static_cast<std::size_t>(row)].line;
}

// termios has one switch for the RTS/CTS handshake in both directions and one for XON/XOFF,
// and Qt offers one of them at a time, so mixed combinations take the nearest:
// - half a hardware handshake (CTS output flow alone, or RTS handshake alone) becomes the
//   full one: either half asks for the lines to pace the data;
// - hardware wins over XON/XOFF when both are asked for: it cannot mistake data bytes of
//   value 0x11/0x13 for pacing characters;
// - XON/XOFF in one direction only becomes both directions.
// DSR output flow has no termios equivalent and is left out.
QSerialPort::FlowControl flowControl(const TComFlowControl &flow)
{
    if (flow.OutCTSFlow || flow.ControlRTS == TRTSFlowControl::rtsHandshake)
        return QSerialPort::HardwareControl;
    if (flow.XonXoffIn || flow.XonXoffOut)
        return QSerialPort::SoftwareControl;
    return QSerialPort::NoFlowControl;
}

} // namespace

LineSettings ToLineSettings(const TComPortSettings &settings)
{
    LineSettings line;
    line.baudRate = BaudRateValue(settings.BaudRate, settings.CustomBaudRate);
    line.dataBits = lineOf(kDataBitsEntries, settings.DataBits, QSerialPort::Data8);
    line.parity = lineOf(kParityEntries, settings.Parity.Bits, QSerialPort::NoParity);
    line.stopBits = lineOf(kStopBitsEntries, settings.StopBits, QSerialPort::OneStop);
    line.flowControl = flowControl(settings.FlowControl);
    // No DTR/DSR handshake exists here: DTR is held on, so the device sees us ready.
    line.dtr = settings.FlowControl.ControlDTR != TDTRFlowControl::dtrDisable;
    // rtsToggle raises RTS only while sending, and this program never sends: held off.
    if (line.flowControl == QSerialPort::HardwareControl)
        line.rts.reset();
    else
        line.rts = settings.FlowControl.ControlRTS == TRTSFlowControl::rtsEnable;
    return line;
}

} // namespace kx4
