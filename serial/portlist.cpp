#include "serial/portlist.h"

#include <QDir>
#include <QFileInfo>
#include <QSerialPortInfo>

namespace kx4 {

QStringList StableLinks(const QString &folder)
{
    QStringList links;
    // Device files count as System entries; a link left behind by a vanished device leads
    // nowhere and is not offered.
    const auto entries = QDir(folder).entryInfoList(QDir::Files | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo &entry : entries)
        if (entry.isSymLink() && entry.exists())
            links << entry.absoluteFilePath();
    return links;
}

QStringList SystemPortList::Ports() const
{
    QStringList names;
    const auto ports = QSerialPortInfo::availablePorts();
    for (const QSerialPortInfo &info : ports)
        names << info.portName();
    return names + StableLinks(m_byIdFolder);
}

} // namespace kx4
