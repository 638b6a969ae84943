#pragma once
// What the end-to-end benchmarks share: NMEA-like feed text without marker bytes, and a
// process's CPU time and resident memory read from /proc.

#include <QByteArray>

// Lines like a GPS receiver's GGA sentence, CR LF ended, without '*', '^' or '~' (a checksum's
// '*' would start report commands); at least `bytes` long, whole lines only. `first` numbers
// the first line, so consecutive calls continue the sequence.
QByteArray NmeaLikeLines(qint64 bytes, int first = 0);

struct ProcStatus {
    qint64 rssKb = 0, peakKb = 0; // VmRSS and VmHWM
    double cpuSeconds = 0;        // user + system time
};

// Zeros for a process that is gone.
ProcStatus ReadProc(qint64 pid);
