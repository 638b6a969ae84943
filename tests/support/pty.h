#pragma once
// A pseudo-terminal standing in for a serial device in tests. The test holds the master side
// (the device's end); the code under test opens SlavePath() like any serial port. The slave
// side is in raw mode, so bytes pass unchanged in both directions (no CR/LF rewriting, no
// echo, no signal characters).

#include <QByteArray>
#include <QString>

class Pty {
public:
    Pty(); // throws std::runtime_error when no pseudo-terminal can be had
    ~Pty();
    Pty(const Pty &) = delete;
    Pty &operator=(const Pty &) = delete;

    QString SlavePath() const { return m_slavePath; }

    // Writes all of `bytes` to the master, waiting while the pty's queue is full. False when
    // the master is closed, the write fails or the queue stays full for 5 s (the caller is not
    // running the reader's event loop, or the reader has ended).
    bool Write(const QByteArray &bytes);
    // What the slave side has sent so far, without waiting.
    QByteArray ReadAvailable();
    // The device goes away: the slave's reader sees a hang-up.
    void CloseMaster();

private:
    int m_master = -1;
    // Held open for the Pty's life, so that the kernel cannot give its number to another
    // test's pseudo-terminal once the master is closed: a program still waiting for this
    // path would otherwise open that one and hold it.
    int m_slaveHold = -1;
    QString m_slavePath;
};
