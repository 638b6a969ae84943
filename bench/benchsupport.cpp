/*
 * Builds the shared benchmark feed by appending numbered GGA-like lines until at least `bytes` are
 * there, and starts cat through a shell so that it reads the pseudo-terminal's slave side into
 * /dev/null.
 */
#include "bench/benchsupport.h"

#include "tests/support/pty.h"

#include <QString>

QByteArray NmeaLikeLines(qint64 bytes, int first)
{
    QByteArray out;
    // Each line is 73 bytes, so the last line, which may overshoot `bytes`, still fits in the
    // reserve.
    out.reserve(bytes + 100);
    for (int i = first; out.size() < bytes; ++i)
        out += QStringLiteral("$GPGGA,%1.00,4807.%2,N,01131.%3,E,1,08,0.9,545.4,M,46.9,M,,0000\r\n")
                   .arg(100000 + i % 900000).arg(i % 10000, 4, 10, QLatin1Char('0'))
                   .arg((i * 7) % 10000, 4, 10, QLatin1Char('0')).toLatin1();
    return out;
}

std::unique_ptr<kx4::test::ReceiverProcess> StartCat(const Pty &device)
{
    // The slave path becomes the shell's $0. Because of exec, cat takes over the shell's process,
    // so its process id is cat's.
    auto cat = std::make_unique<kx4::test::ReceiverProcess>(
        QStringLiteral("/bin/sh"), QStringList{"-c", "exec cat -- \"$0\" >/dev/null", device.SlavePath()});
    return cat->WaitUntilOpen(device.SlavePath(), 10000) ? std::move(cat) : nullptr;
}
