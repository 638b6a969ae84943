#include "serial/portlist.h"

#include <QSerialPortInfo>

QStringList SystemPortList::Ports() const
{
    QStringList names;
    const auto ports = QSerialPortInfo::availablePorts();
    for (const QSerialPortInfo &info : ports)
        names << info.portName();
    return names;
}
