/*
 * Starts Xvfb, reads the display number it picked from its standard output, and kills it on
 * request or at destruction.
 */
#include "xserver.h"

#include <QDeadlineTimer>

XServer::XServer()
{
    // -displayfd: the server takes the first free display and writes its number there.
    m_process.setStandardErrorFile(QProcess::nullDevice());
    m_process.start(QStringLiteral("Xvfb"), {"-displayfd", "1", "-nolisten", "tcp", "-screen", "0",
                                            "640x480x24"});
    const QDeadlineTimer deadline(10000);
    QByteArray printed;
    // Output is gathered until a newline, since the number may arrive in pieces. For example,
    // "99\n" gives ":99".
    while (!printed.contains('\n') && !deadline.hasExpired()
           && m_process.waitForReadyRead(int(deadline.remainingTime())))
        printed += m_process.readAllStandardOutput();
    if (printed.contains('\n'))
        m_display = ':' + printed.trimmed();
}

XServer::~XServer()
{
    Kill();
}

void XServer::Kill()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.kill();
    m_process.waitForFinished(5000);
}
