#pragma once
// The real program as a separate process on the offscreen platform, writing its reports into a
// temporary folder of its own, and the means to wait until it has opened its port and to
// collect the report files it writes.

#include <QByteArray>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

class ReceiverProcess {
public:
    // Starts `program` with `arguments` (e.g. --connect /dev/pts/N) in a fresh folder, on the Qt
    // platform `platform` (xcb to show the window on the display the environment names).
    ReceiverProcess(const QString &program, const QStringList &arguments,
                    const QString &platform = QStringLiteral("offscreen"));
    ~ReceiverProcess(); // ends the program if it still runs

    bool Running() const;
    QString Folder() const { return m_folder.path(); }
    QProcess &Process() { return m_process; }

    // True once the program holds `device` open (its resolved path), within `timeoutMs`.
    bool WaitUntilOpen(const QString &device, int timeoutMs);

    // The report files written so far, sorted by name, and their contents.
    QStringList ReportNames() const;
    QByteArray ReportContent(const QString &name) const;

private:
    QTemporaryDir m_folder;
    QProcess m_process;
};

// Device bytes that make the program save a CSV report whatever marker run is under way: the
// '~' ends a run of '*', the '*' ends the run of '~', so the three stars always fire.
inline const QByteArray kForcedCsvSave = QByteArrayLiteral("~***\r\n");
