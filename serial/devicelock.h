#pragma once
// What makes opening a serial device exclusive whatever name it is opened by. A device has many
// names (the node, /dev/serial/by-id/... links), Qt's lock file is named after the one given,
// and root passes TIOCEXCL; so the port opens the device behind the name and takes the
// device's own advisory lock on the opened descriptor.
//
// Other programs (minicom, picocom, lockdev's users) mark a device in use with a UUCP lock file
// in /var/lock (/run/lock): LCK..<name> holding the holder's process number. Qt SerialPort
// writes such a file too, in a form of its own (the number, the program's name, the host), and
// takes a lock that names no program, or one more than 30 s old that it cannot read, for stale:
// it would replace the other program's lock, open the device beside it and delete that lock at
// its close. So those are looked at before Qt is asked to open the device.

#include <QString>

class QSerialPort;

namespace kx4 {

// The device `name` stands for, links resolved; a name that is not a path is one of /dev, as Qt
// reads it. Names keep every byte (platform/filenames.h). Empty stays empty. Throws EComPort
// "Unable to open com port" with the error of the resolution when the path leads nowhere (no
// such file, name too long, a loop of links, ...).
QString CanonicalDevicePath(const QString &name);

// The error number to refuse opening `device` (a CanonicalDevicePath) with because another
// program holds it, 0 when none does: EBUSY when a lock file of the device in /var/lock or
// /run/lock (LCK..pts_3 or LCK..3 for /dev/pts/3, LCK..ttyUSB0 for /dev/ttyUSB0) names a live
// process other than this one, in the UUCP forms: the number in ASCII (ten digits padded with
// spaces, then a newline, as HDB UUCP has it; Qt's lock opens with such a line too) or as a
// 4-byte binary integer. Nothing is written or removed. A lock whose process is gone (stale),
// one this process wrote, and one that names no number (empty, unreadable) are left to Qt: it
// replaces a stale one, refuses a fresh unreadable one, and one of its own decides as Qt does.
int ForeignLockHolderCode(const QString &device);

// Takes flock(LOCK_EX | LOCK_NB) on the descriptor of the opened `port`: 0 when it is ours,
// else the error number to refuse the open with (access denied while another holder has it).
// The lock goes with the descriptor's close. Windows opens a serial port exclusively by
// itself: always 0 there.
int LockDevice(const QSerialPort &port);

} // namespace kx4
