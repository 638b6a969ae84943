#pragma once
// The real program as a separate process on the offscreen platform, writing its reports into a
// temporary folder of its own, and the means to wait until it has opened its port and to
// collect the report files it writes.

#include <QByteArray>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>

class Pty;

class ReceiverProcess {
public:
    // Starts `program` with `arguments` (e.g. --connect /dev/pts/N) in a fresh folder, on the Qt
    // platform `platform` (xcb to show the window on the display the environment names).
    // `inChild` runs in the child between fork and exec (limits, signal dispositions): only
    // async-signal-safe calls there. A receiver given a pseudo-terminal by its /dev/pts name
    // starts with --no-reconnect: the kernel gives a closed terminal's number to the next one
    // made, so a receiver still trying it after its device ended would open another test's
    // device. Tests of reconnection name their devices by links of their own.
    ReceiverProcess(const QString &program, const QStringList &arguments,
                    const std::function<void()> &inChild = {},
                    const QString &platform = QStringLiteral("offscreen"));
    ReceiverProcess(const QString &program, const QStringList &arguments, const QString &platform)
        : ReceiverProcess(program, arguments, {}, platform)
    {
    }
    ~ReceiverProcess(); // ends the program if it still runs

    bool Running() const;
    QString Folder() const { return m_folder.path(); }
    QProcess &Process() { return m_process; }

    // True once the program holds `device` open (its resolved path), within `timeoutMs`.
    bool WaitUntilOpen(const QString &device, int timeoutMs);
    // True once the program holds no descriptor of `device` (resolved while it still exists,
    // so a device that went away is found by its old path), within `timeoutMs`.
    bool WaitUntilReleased(const QString &device, int timeoutMs);

    // Sends forced saves until the first report shows the program is receiving: bytes that
    // arrive while it is still opening the port are discarded by it.
    bool WaitUntilReceiving(Pty &device);

    // The report files written so far, sorted by name, and their contents.
    QStringList ReportNames() const;
    QByteArray ReportContent(const QString &name) const;

private:
    bool holds(const QString &target) const;

    QTemporaryDir m_folder;
    QProcess m_process;
};

// Device bytes that make the program save a CSV report whatever marker run is under way: the
// '~' ends a run of '*', the '*' ends the run of '~', so the three stars always fire.
inline const QByteArray kForcedCsvSave = QByteArrayLiteral("~***\r\n");
