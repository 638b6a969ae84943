#pragma once
// An X server of the test's own (Xvfb) on a display number it picks itself, for the real
// program on the X11 platform: the test can end the server under it.

#include <QByteArray>
#include <QProcess>

class XServer {
public:
    XServer(); // starts Xvfb; Display() is empty when it did not come up within 10 s
    ~XServer(); // ends it if it still runs

    // ":N", to be given as DISPLAY.
    QByteArray Display() const { return m_display; }
    // The server goes away at once (SIGKILL), as a crashed or stopped X server does.
    void Kill();

private:
    QProcess m_process;
    QByteArray m_display;
};
