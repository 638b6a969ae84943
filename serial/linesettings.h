#pragma once
// How a TComPortSettings value maps onto what Qt SerialPort (and termios under it) can set.

#include "serial/comsettings.h"

#include <QSerialPort>

#include <optional>

namespace kx4 {

struct LineSettings {
    qint32 baudRate = 9600;
    QSerialPort::DataBits dataBits = QSerialPort::Data8;
    QSerialPort::Parity parity = QSerialPort::NoParity;
    QSerialPort::StopBits stopBits = QSerialPort::OneStop;
    QSerialPort::FlowControl flowControl = QSerialPort::NoFlowControl;
    bool dtr = false;
    // Empty while the hardware handshake drives RTS (Qt then refuses to set it by hand).
    std::optional<bool> rts = false;
};

LineSettings ToLineSettings(const TComPortSettings &settings);

} // namespace kx4
