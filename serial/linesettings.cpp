#include "serial/linesettings.h"

namespace {

QSerialPort::DataBits dataBits(TDataBits bits)
{
    switch (bits) {
    case TDataBits::dbFive: return QSerialPort::Data5;
    case TDataBits::dbSix: return QSerialPort::Data6;
    case TDataBits::dbSeven: return QSerialPort::Data7;
    case TDataBits::dbEight: break;
    }
    return QSerialPort::Data8;
}

QSerialPort::Parity parity(TParityBits bits)
{
    switch (bits) {
    case TParityBits::prOdd: return QSerialPort::OddParity;
    case TParityBits::prEven: return QSerialPort::EvenParity;
    case TParityBits::prMark: return QSerialPort::MarkParity;
    case TParityBits::prSpace: return QSerialPort::SpaceParity;
    case TParityBits::prNone: break;
    }
    return QSerialPort::NoParity;
}

QSerialPort::StopBits stopBits(TStopBits bits)
{
    switch (bits) {
    case TStopBits::sbOne5StopBits: return QSerialPort::OneAndHalfStop; // refused on POSIX
    case TStopBits::sbTwoStopBits: return QSerialPort::TwoStop;
    case TStopBits::sbOneStopBit: break;
    }
    return QSerialPort::OneStop;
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
    line.dataBits = dataBits(settings.DataBits);
    line.parity = parity(settings.Parity.Bits);
    line.stopBits = stopBits(settings.StopBits);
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
