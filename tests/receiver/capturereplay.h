#pragma once
// Replays a device capture through the receive interpreter, with an in-memory view, a fixed
// clock and a temporary report folder, and summarises what came out.

#include "tests/support/replaysummary.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

struct CaptureReplay {
    ReplaySummary summary;
    QStringList failures; // a replay that meets any failure has no valid summary
};

// `capture` is the capture file's content, `name` its file name.
CaptureReplay ReplayCapture(const QString &name, const QByteArray &capture,
                            kx4::CommandMode mode = kx4::CommandMode::Runs);
