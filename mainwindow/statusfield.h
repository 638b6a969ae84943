#pragma once
// The small field at the right of the status panel: what the program does beside receiving,
// such as "● recording to drive.log". Its text is made here from its pieces, without widgets,
// so that more pieces (the port and its settings) join it without the window changing; pieces
// that say nothing are left out, the others are shown in order, " · " between them.

#include <QString>

struct StatusField {
    QString recordingFile; // the file a recording writes; empty: not recording

    QString Text() const;    // empty when no piece says anything
    QString ToolTip() const; // the same pieces in full (the whole path)
};
