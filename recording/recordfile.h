#pragma once
// The file a recording writes, used on the recording's writer thread only. It may block for as
// long as the disk does (a full network folder, a FIFO nobody reads); every failure throws.
//
// Principles of operation
// - The file is appended to and never replaced: an existing file's content stays.
// - One part a day: the part under the given name holds the bytes of one local day. When bytes
//   of a later day come, the part is moved aside under a name that carries its day,
//   drive.2026-12-17.log (drive.2026-12-17_2.log, _3, ... when that is taken; no file is ever
//   replaced), and a new part begins under the given name. A file that already holds bytes
//   counts as a part of the day it was last changed.
// - The given name always holds the file being written: when it no longer does (the file was
//   removed or moved away) a new one is made under it; when that fails (the folder is gone)
//   the recording fails.
// - The free-space floor of reports (receiver/freespace.h): a write that would leave less free
//   fails before a byte of it is written.
// - A stamped record that continues a file whose last line has no line feed (an earlier run
//   ended inside a line) begins on a line of its own.
//
// Functions
//   Open()                opens (creates) the file for appending; EFCreateError.
//   Write(bytes, day)     appends bytes that arrived on `day`, moving the part aside first when
//                         it holds an earlier day; EWriteError (write, floor, moving aside),
//                         EFCreateError (the new part).
//   CheckStillNamed()     makes a new file under the name when it no longer holds this one;
//                         EFCreateError.
//   Close()               closes the file.
//   PartName(path, day, n)  the n-th name for the part of `day` (n = 1: no suffix).
//   StoppedMessage(path, why)  "Recording to <path> stopped: <why>", every failure's message.

#include "receiver/freespace.h"
#include "recording/recordformat.h"

#include <QDate>
#include <QFile>
#include <QString>

#include <string>

class RecordFile {
public:
    RecordFile(QString path, RecordFormat format, FreeSpaceQuery freeSpace);

    void Open();
    void Write(const QByteArray &bytes, QDate day);
    void CheckStillNamed();
    void Close();

    static QString PartName(const QString &path, QDate day, int n);
    static std::string StoppedMessage(const QString &path, const QString &why);

private:
    void openUnderName();
    void reopenRemoved();
    void moveAside();
    bool stillNamed() const;
    [[noreturn]] void failWrite(const QString &why) const;

    QString m_path;
    RecordFormat m_format;
    FreeSpaceQuery m_freeSpace;
    QFile m_file;
    QDate m_day;                  // the day of the part's bytes
    bool m_holdsBytes = false;    // the part under the name is not empty
    bool m_endLineFirst = false;  // a stamped record continues a line without its line feed
};
