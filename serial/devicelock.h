#pragma once
// What makes opening a serial device exclusive whatever name it is opened by. A device has many
// names (the node, /dev/serial/by-id/... links), Qt's lock file is named after the one given,
// and root passes TIOCEXCL; so the port opens the device behind the name and takes the
// device's own advisory lock on the opened descriptor.

#include <QString>

class QSerialPort;

// The device `name` stands for, links resolved; a name that is not a path is one of /dev, as Qt
// reads it. Empty stays empty. Throws EComPort "Unable to open com port" with the error of the
// resolution when the path leads nowhere (no such file, name too long, a loop of links, ...).
QString CanonicalDevicePath(const QString &name);

// Takes flock(LOCK_EX | LOCK_NB) on the descriptor of the opened `port`: 0 when it is ours,
// else the error number to refuse the open with (access denied while another holder has it).
// The lock goes with the descriptor's close. Windows opens a serial port exclusively by
// itself: always 0 there.
int LockDevice(const QSerialPort &port);
