#pragma once
// Helpers of the port component's tests: a reader that plays the main window's handler, and
// settings for a pseudo-terminal.

#include "platform/exceptions.h"
#include "serial/comport.h"
#include "tests/support/pty.h"

#include <QByteArray>
#include <QString>

#include <algorithm>
#include <functional>

// Reads every announced batch the way the main window's handler does, and checks that each
// announced count was there to read.
class Reader final {
public:
    explicit Reader(kx4::TComPort &port) : m_port(port)
    {
        port.OnRxChar = [this](QObject *sender, int count) { onRxChar(sender, count); };
    }

    QByteArray received;
    int events = 0;
    bool countsHeld = true;   // every ReadStr returned the announced count, sender was the port
    bool reading = true;      // false: leave the bytes waiting
    int largestCount = 0;     // the most bytes ever announced waiting
    std::function<void()> afterRead;

private:
    void onRxChar(QObject *sender, int count)
    {
        ++events;
        largestCount = std::max(largestCount, count);
        if (!reading)
            return;
        QByteArray chunk;
        const int read = m_port.ReadStr(chunk, count);
        countsHeld = countsHeld && sender == &m_port && count > 0 && read == count && chunk.size() == count;
        received += chunk;
        if (afterRead)
            afterRead();
    }

    kx4::TComPort &m_port;
};

inline kx4::TComPortSettings settingsFor(const Pty &pty)
{
    kx4::TComPortSettings settings;
    settings.Port = pty.SlavePath();
    return settings;
}

// The message of the EComPort that Open() raises; empty when it opens.
inline QString messageOfOpen(kx4::TComPort &port)
{
    try {
        port.Open();
    } catch (const kx4::EComPort &e) {
        return QString::fromStdString(e.Message());
    }
    return {};
}
