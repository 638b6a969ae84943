#pragma once
// How the fault suite runs the real program (tests/support/receiverprocess.h): on a
// pseudo-terminal in a folder of its own, maybe through a wrapper (another user, a private
// mount, a resource limit); and what its scenarios read off its views.

#include "tests/support/pty.h"
#include "tests/support/receiverprocess.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// Every scenario's program is the one process wrapper of the tests.
using kx4::test::ReceiverProcess;

struct FaultPaths {
    QString receiver; // build/…/bin/kx4-receiver
    QString gpsSim;   // build/…/tools/gps-sim/gps-sim
};

// The program under `wrapper`, in `folder` (its own temporary one if empty): the folder open to
// every user and its HOME, its output (the platform's warnings) discarded.
kx4::test::ReceiverOptions FaultOptions(const QStringList &wrapper = {}, const QString &folder = {});

// Log entries in a view: each starts with its stamp line, then the class name of the failure.
int CountEntries(const QByteArray &view, const QByteArray &className = {});
// Lines of printable text that hold no marker byte: `count` lines of `width` bytes + CR LF.
QByteArray PlainLines(qint64 count, int width, char tag = 'L');
// The same bytes with every report name normalised ("file: Report.csv saved.").
QByteArray Normalised(const QByteArray &view);
