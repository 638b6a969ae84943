#pragma once
// Where the settings dialog gets the list of the system's serial ports from.

#include <QString>
#include <QStringList>

#include <utility>

namespace kx4 {

class PortList {
public:
    virtual ~PortList() = default;
    // The names of the ports the system lists, in no particular order. Throws
    // EComPort("Registry error") when the list cannot be read.
    virtual QStringList Ports() const = 0;
};

// The folder where the system keeps a stable link for every serial device it knows by its
// identity (vendor, product, serial number); a link keeps its name when the device returns
// under another name (ttyUSB0 coming back as ttyUSB1).
inline const QString kSerialByIdFolder = QStringLiteral("/dev/serial/by-id");

// The ports Qt SerialPort finds, and beside them, as full paths, the stable links of
// `byIdFolder` whose device is present. Pseudo-terminals are never among them.
class SystemPortList final : public PortList {
public:
    explicit SystemPortList(QString byIdFolder = kSerialByIdFolder) : m_byIdFolder(std::move(byIdFolder)) {}
    QStringList Ports() const override;

private:
    QString m_byIdFolder;
};

// The full paths of the links in `folder` that lead to something present; none when the
// folder does not exist (no such device plugged in).
QStringList StableLinks(const QString &folder);

} // namespace kx4
