#pragma once
// What the end-to-end benchmarks share: NMEA-like feed text without marker bytes and cat as the
// reference reader (a process's figures from /proc are tests/support's ReadProc).

#include "tests/support/receiverprocess.h"

#include <QByteArray>

#include <memory>

class Pty;

// Lines like a GPS receiver's GGA sentence, CR LF ended, without '*', '^' or '~' (a checksum's
// '*' would start report commands); at least `bytes` long, whole lines only. `first` numbers
// the first line, so consecutive calls continue the sequence.
QByteArray NmeaLikeLines(qint64 bytes, int first = 0);

// `cat` reading `device` into /dev/null, the plain reader the program is measured against;
// null when it does not get the device open within seconds.
std::unique_ptr<kx4::test::ReceiverProcess> StartCat(const Pty &device);
