#pragma once
// Where the settings dialog gets the list of the system's serial ports from.

#include <QStringList>

class PortList {
public:
    virtual ~PortList() = default;
    // The names of the ports the system lists, in no particular order. Throws
    // EComPort("Registry error") when the list cannot be read.
    virtual QStringList Ports() const = 0;
};

// The ports Qt SerialPort finds. Pseudo-terminals are never among them.
class SystemPortList final : public PortList {
public:
    QStringList Ports() const override;
};
