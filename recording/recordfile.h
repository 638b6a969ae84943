#pragma once
// The file a recording writes, used on the recording's writer thread only. It may block for as
// long as the disk does (a full network folder, a FIFO nobody reads); every failure throws.
//
// Principles of operation
// - The file is appended to and never replaced: an existing file's content stays. Its name is
//   used as the bytes it stands for (platform/filenames.h), a name that is not UTF-8 included.
// - One recorder a file: the file is taken with an exclusive advisory lock (flock) for as long
//   as it is written; a file another recorder holds, in this process or another, is refused
//   before a byte is written. A device is not locked: /dev/null is everyone's.
// - One part a day, for a regular file named by the path itself only: the part under the name
//   holds the bytes of one local day. When bytes of a later day come, the part is moved aside
//   under a name that carries its day, drive.2026-12-17.log (drive.2026-12-17_2.log, _3, ...
//   when that is taken; no file is ever replaced), and a new part begins under the name. A file
//   that already holds bytes counts as a part of the day it was last changed. A FIFO or a
//   device is written through, day after day, and never moved; a symbolic link is followed, its
//   target written and never moved, and the link stays. Bytes of an earlier day than the
//   part's (a clock set back) go on into the part.
// - The given name always holds the file being written, with every byte written: what was
//   written since the name was last seen to hold the file (same device and inode, still
//   linked) is kept until a check sees it again. When the name no longer holds the file (it
//   was removed or moved away) a new one is made under it and what was kept is written into it
//   again; when that fails (the folder is gone) the recording fails. What is kept is bounded:
//   a write that would take it past kMostUnconfirmedBytes checks the name first, so no more
//   than that and one write is ever kept.
// - The free-space floor of reports (platform/freespace.h): a write into a file that would
//   leave less free fails before a byte of it is written.
// - A stamped record that continues a file whose last line has no line feed (an earlier run
//   ended inside a line) begins on a line of its own.
//
// Functions
//   Open()                opens (creates) the file for appending and locks it; EFCreateError
//                         (Refused() tells a file another recorder holds).
//   Write(bytes, day)     appends bytes that arrived on `day`, moving the part aside first when
//                         it holds an earlier day; EWriteError (write, floor, moving aside),
//                         EFCreateError (the new part).
//   CheckStillNamed()     sees whether the name holds the file; when not, makes it again with
//                         what was kept and calls OnMadeAgain; EFCreateError, EWriteError.
//   Close()               closes the file, releasing its lock.
//   Refused()             the last open found the file held by another recorder.
//   PartName(path, day, n)  the n-th name for the part of `day` (n = 1: no suffix).
//   StoppedMessage(path, why)  "Recording to <path> stopped: <why>", every failure's message.
//   MadeAgainMessage(path)     what OnMadeAgain's entry says.

#include "platform/freespace.h"
#include "recording/recordformat.h"

#include <QByteArray>
#include <QDate>
#include <QString>

#include <functional>
#include <string>

#include <sys/stat.h>

namespace kx4 {

class RecordFile final {
public:
    // Kept since the name last held the file, before a write checks the name at once.
    static constexpr qsizetype kMostUnconfirmedBytes = qsizetype(4) << 20;

    RecordFile(QString path, RecordFormat format, FreeSpaceQuery freeSpace);
    ~RecordFile();
    Q_DISABLE_COPY_MOVE(RecordFile)

    void Open();
    void Write(const QByteArray &bytes, QDate day);
    void CheckStillNamed();
    void Close();
    bool Refused() const { return m_refused; }

    std::function<void()> OnMadeAgain;

    static QString PartName(const QString &path, QDate day, int n);
    static std::string StoppedMessage(const QString &path, const QString &why);
    static std::string MadeAgainMessage(const QString &path);

private:
    // What the path leads to, which decides whether days are moved aside.
    enum class Kind {
        Parts,    // a regular file named by the path itself
        Followed, // a regular file a symbolic link leads to
        Stream,   // a FIFO, a device, a socket: written through
    };

    void openUnderName(const QString &failure);
    void lock(const struct ::stat &opened);
    void readExisting(const struct ::stat &opened);
    void appendLines(const QByteArray &bytes, QDate day);
    void append(const QByteArray &bytes);
    void writeAll(const QByteArray &bytes);
    void moveAside();
    bool stillNamed() const;
    void closeFile();
    [[noreturn]] void failWrite(const QString &why) const;

    QString m_path;
    QByteArray m_name; // the path's bytes
    RecordFormat m_format;
    FreeSpaceQuery m_freeSpace;
    int m_fd = -1;
    Kind m_kind = Kind::Stream;
    bool m_refused = false;
    QByteArray m_unconfirmed;     // written since the name was last seen to hold the file
    QDate m_day;                  // the day of the part's bytes
    bool m_holdsBytes = false;    // the part under the name is not empty
    bool m_endLineFirst = false;  // a stamped record continues a line without its line feed
};

} // namespace kx4
