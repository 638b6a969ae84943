#include "serial/comport.h"

#include "platform/exceptions.h"
#include "platform/exceptionsink.h"
#include "platform/guard.h"
#include "serial/devicelock.h"
#include "serial/linesettings.h"
#include "serial/logcategory.h"
#include "serial/portlist.h"
#include "serial/readpacing.h"
#include "serial/systemerror.h"

#include <QScopeGuard>
#include <QtGlobal>

#include <algorithm>
#include <climits>
#include <utility>

#include <sys/ioctl.h>

namespace kx4 {

namespace {

// The error number of the QSerialPort call that just failed. Qt sets no system error for
// the failures it detects itself (a lock file held, an unsupported setting), so those map
// onto the nearest system error.
int failureCode(const QSerialPort &port)
{
    const int code = SystemError::Last();
    if (code != 0)
        return code;
    switch (port.error()) {
    case QSerialPort::DeviceNotFoundError: return SystemError::kNotFound;
    case QSerialPort::PermissionError: return SystemError::kAccessDenied;
    case QSerialPort::OpenError: return SystemError::kBusy;
    case QSerialPort::UnsupportedOperationError: return SystemError::kInvalid;
    default: return SystemError::kIo;
    }
}

// Qt refuses a port whose lock file another opener holds without a failing system call of
// its own, so errno is left over from QLockFile's look at the holder (ENOENT, which would read
// as a missing port). A permission failure is reported with a permission error number.
int openFailureCode(const QSerialPort &port)
{
    const int code = failureCode(port);
#ifndef _WIN32
    if (port.error() == QSerialPort::PermissionError && code != EACCES && code != EBUSY && code != EPERM)
        return SystemError::kAccessDenied;
#endif
    return code;
}

// Runs one setting call; 0 when it was taken, else the error number of its refusal.
template <typename Call>
int refusal(const QSerialPort &port, Call &&call)
{
    SystemError::Clear();
    return call() ? 0 : failureCode(port);
}

void logUnhandled(const Exception &unhandled)
{
    qCWarning(lcSerial, "Unhandled %s: %s", unhandled.ClassName(), unhandled.what());
}

// Counts the signals of the port being delivered, so that Close() inside one of them defers
// the QSerialPort's deletion until the emission has unwound.
class DispatchScope final {
public:
    explicit DispatchScope(int &depth) : m_depth(depth) { ++m_depth; }
    ~DispatchScope() { --m_depth; }
    Q_DISABLE_COPY_MOVE(DispatchScope)

private:
    int &m_depth;
};

// The notifier through which Qt learns that the port's descriptor has data.
QSocketNotifier *readNotifierOf(const QSerialPort &port)
{
    for (QSocketNotifier *notifier : port.findChildren<QSocketNotifier *>()) {
        if (notifier->type() == QSocketNotifier::Read && notifier->socket() == port.handle())
            return notifier;
    }
    return nullptr;
}

} // namespace

TComPort::TComPort(QObject *parent)
    : QObject(parent), m_portList(std::make_shared<SystemPortList>())
{
    m_rest.setSingleShot(true);
    m_rest.setInterval(kReadRestMs);
    connect(&m_rest, &QTimer::timeout, this, [this] {
        if (m_reads) // Close() stops the rest and forgets the notifier
            m_reads->setEnabled(true);
    });
}

TComPort::~TComPort()
{
    Close();
}

// A handler's failure must not travel into Qt's signal dispatch (an exception that escapes a
// QSerialPort slot leaves the port silent for good): it goes to the failure sink, and when
// there is none, or the sink fails, to the log.
template <typename Call>
void TComPort::dispatchGuarded(Call &&call)
{
    RunGuarded(std::forward<Call>(call), [this](const Exception &failure) {
        if (!m_failures)
            return logUnhandled(failure);
        RunGuarded([&] { m_failures->Log(failure); }, logUnhandled);
    });
}

void TComPort::SetPortList(std::shared_ptr<const PortList> ports)
{
    m_portList = ports ? std::move(ports) : std::make_shared<SystemPortList>();
}

bool TComPort::Connected() const
{
    return m_port && m_port->isOpen();
}

bool TComPort::BytesWaiting() const
{
    if (!Connected())
        return false;
    int queued = 0;
    return m_port->bytesAvailable() > 0 || (::ioctl(m_port->handle(), FIONREAD, &queued) == 0 && queued > 0);
}

void TComPort::Open()
{
    if (Connected())
        return;
    try {
        open();
    } catch (const EComPort &failure) {
        qCDebug(lcSerial, "opening %s failed: %s", qUtf8Printable(m_settings.Port), failure.Message().c_str());
        throw;
    }
}

void TComPort::open()
{
    const QString device = CanonicalDevicePath(m_settings.Port);
    // Qt would take another program's UUCP lock for stale and replace it (devicelock.h).
    if (const int code = ForeignLockHolderCode(device))
        throw EComPort("Unable to open com port", code);
    auto port = std::make_unique<QSerialPort>();
    port->setPortName(device);
    port->setReadBufferSize(kReadBufferSize);
    SystemError::Clear();
    if (!port->open(QIODevice::ReadWrite))
        throw EComPort("Unable to open com port", openFailureCode(*port));
    if (const int code = LockDevice(*port)) {
        port->close();
        throw EComPort("Unable to open com port", code);
    }
    connect(port.get(), &QSerialPort::readyRead, this, &TComPort::handleReadyRead);
    connect(port.get(), &QSerialPort::errorOccurred, this, &TComPort::handleError);
    m_reads = readNotifierOf(*port);
    m_sinceBatch.start();
    m_port = std::move(port);
    m_closeAtProcessEnd = std::make_unique<AtProcessEnd>([this] { Close(); });
    applySettings();
}

void TComPort::applySettings()
{
    // Qt reports a refused setting through errorOccurred as well; while the settings are
    // being applied that is not a lost device.
    m_applying = true;
    const auto applied = qScopeGuard([this] { m_applying = false; });
    QSerialPort &port = *m_port;
    const LineSettings line = ToLineSettings(m_settings);

    int code = refusal(port, [&] { return port.setBaudRate(line.baudRate); });
    if (!code)
        code = refusal(port, [&] { return port.setDataBits(line.dataBits); });
    if (!code)
        code = refusal(port, [&] { return port.setParity(line.parity); });
#ifndef _WIN32
    // termios has no 1.5 stop bits, and Qt would quietly set 1.
    if (!code && line.stopBits == QSerialPort::OneAndHalfStop)
        code = SystemError::kInvalid;
#endif
    if (!code)
        code = refusal(port, [&] { return port.setStopBits(line.stopBits); });
    if (!code)
        code = refusal(port, [&] { return port.setFlowControl(line.flowControl); });
    if (code)
        failOpen("SetCommState function failed", code);

    // A device without modem lines (a pseudo-terminal) refuses DTR and RTS: nothing to set.
    code = refusal(port, [&] { return port.setDataTerminalReady(line.dtr); });
    if (!code && line.rts)
        code = refusal(port, [&] { return port.setRequestToSend(*line.rts); });
    if (code && code != SystemError::kNoModemLines)
        failOpen("SetCommState function failed", code);

    // The last step reads the modem lines once; its failure leaves the port open.
    port.clearError();
    SystemError::Clear();
    port.pinoutSignals();
    if (port.error() != QSerialPort::NoError) {
        code = failureCode(port);
        if (code != SystemError::kNoModemLines)
            throw EComPort("GetCommModemStatus function failed", code);
    }
}

void TComPort::failOpen(const char *message, int errorCode)
{
    Close();
    throw EComPort(message, errorCode);
}

void TComPort::Close()
{
    if (!m_port)
        return;
    std::unique_ptr<QSerialPort> port = std::move(m_port);
    m_closeAtProcessEnd.reset();
    m_rest.stop();
    m_reads = nullptr;
    // Disconnected first: close() of a vanished device reports errors of its own.
    port->disconnect(this);
    if (port->isOpen()) {
        port->clear(QSerialPort::AllDirections); // a refusal changes nothing: closing discards the queues
        port->close();
    }
    if (m_dispatchDepth > 0)
        port.release()->deleteLater(); // possibly the very object whose signal is running
}

void TComPort::ClearBuffer(bool input, bool output)
{
    if (!Connected() || (!input && !output))
        return;
    QSerialPort::Directions directions;
    if (input)
        directions |= QSerialPort::Input;
    if (output)
        directions |= QSerialPort::Output;
    if (const int code = refusal(*m_port, [&] { return m_port->clear(directions); }))
        throw EComPort("PurgeComm function failed", code);
}

int TComPort::ReadStr(QByteArray &str, int count)
{
    // resize, not clear: a caller that reads into the same array every time keeps its
    // allocation. The bytes it adds are not filled, read() overwrites them.
    str.resize(0);
    if (!Connected())
        throw EComPort("ReadFile function failed", SystemError::kBadHandle);
    str.resize(std::max(count, 0));
    SystemError::Clear();
    // Reads from Qt's buffer only, so it returns at once with what is waiting.
    const qint64 read = m_port->read(str.data(), str.size());
    if (read < 0) {
        const int code = failureCode(*m_port);
        str.clear();
        throw EComPort("ReadFile function failed", code);
    }
    str.resize(read);
    return static_cast<int>(read);
}

void TComPort::ShowSetupDialog()
{
    const QStringList ports = m_portList->Ports();
    if (!m_setupDialog)
        return;
    if (const std::optional<TComPortSettings> chosen = m_setupDialog(ports, m_settings))
        m_settings = *chosen;
}

void TComPort::handleReadyRead()
{
    if (!Connected() || !OnRxChar)
        return;
    const qint64 waiting = m_port->bytesAvailable();
    if (waiting <= 0)
        return;
    const qint64 sinceLastUs = m_sinceBatch.nsecsElapsed() / 1000;
    m_sinceBatch.restart();
    DispatchScope scope(m_dispatchDepth);
    dispatchGuarded([&] { OnRxChar(this, static_cast<int>(std::min<qint64>(waiting, INT_MAX))); });
    restAfter(waiting, sinceLastUs);
}

void TComPort::restAfter(qint64 batch, qint64 sinceLastUs)
{
    if (!Connected() || !m_reads) // closed by the handler, or no notifier to rest
        return;
    // A read outside a batch makes Qt enable its notifier even while the port rests.
    const bool resting = m_rest.isActive();
    if (!resting && !RestAfterBatch(batch, sinceLastUs))
        return;
    m_reads->setEnabled(false);
    if (!resting)
        m_rest.start();
}

void TComPort::handleError(QSerialPort::SerialPortError error)
{
    // A vanished device makes Qt repeat ReadError or ResourceError in a busy loop until the
    // port is closed; closing a closed port reports NotOpenError. So: close once, here, and
    // let everything else (NoError from open, refused settings, NotOpenError) pass.
    if (m_applying || !Connected())
        return;
    if (error != QSerialPort::ReadError && error != QSerialPort::ResourceError)
        return;
    DispatchScope scope(m_dispatchDepth);
    Close();
    // A hung-up terminal answers reads with end-of-file, which sets no error number: what
    // errno holds by then is left over from elsewhere. So the loss is always reported as EIO.
    if (OnConnectionLost)
        dispatchGuarded([&] { OnConnectionLost(this, SystemError::kIo); });
}

} // namespace kx4
