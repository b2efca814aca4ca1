#include "links/Serial1.h"

#include "framework/Ticks.h"
#include "links/OpenFailure.h"
#include "texts/LinkTexts.h"

#include <QFile>
#include <QFileInfo>
#include <QSignalBlocker>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <utility>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace engine {

namespace {

constexpr qint64 kNsPerSecond = 1000000000LL;
// Time a drain allows beyond the bytes' own time on the line.
constexpr qint64 kDrainSlackNs = 3 * kNsPerSecond;
// How often the open port is looked at for a hang-up.
constexpr int kHangUpWatchMs = 100;

// The device path QSerialPort opens for a name: names without a path live
// in /dev.
QString deviceLocation(const QString &portNameOrPath)
{
    if (portNameOrPath.startsWith(QLatin1Char('/')) || portNameOrPath.startsWith(QLatin1String("./"))
        || portNameOrPath.startsWith(QLatin1String("../")))
        return portNameOrPath;
    return QStringLiteral("/dev/") + portNameOrPath;
}

QSerialPort::Parity portParity(LineSettings::Parity parity)
{
    switch (parity) {
    case LineSettings::Parity::Odd:
        return QSerialPort::OddParity;
    case LineSettings::Parity::Even:
        return QSerialPort::EvenParity;
    case LineSettings::Parity::None:
        break;
    }
    return QSerialPort::NoParity;
}

QString parityWords(QSerialPort::Parity parity)
{
    switch (parity) {
    case QSerialPort::NoParity:
        break;
    case QSerialPort::EvenParity:
        return texts::ParityWords(texts::ParityKind::Even);
    case QSerialPort::OddParity:
        return texts::ParityWords(texts::ParityKind::Odd);
    case QSerialPort::SpaceParity:
        return texts::ParityWords(texts::ParityKind::Space);
    case QSerialPort::MarkParity:
        return texts::ParityWords(texts::ParityKind::Mark);
    }
    return texts::ParityWords(texts::ParityKind::None);
}

// Linux cannot set 1.5 stop bits (Qt reports success and sets one); the
// nearest the line can do that keeps the gap is two.
QSerialPort::StopBits effectiveStopBits(LineSettings::StopBits stopBits)
{
    return stopBits == LineSettings::StopBits::One ? QSerialPort::OneStop : QSerialPort::TwoStop;
}

// Reads what waits in a tty's input queue.
QByteArray readQueued(int fd)
{
    QByteArray bytes;
    if (fd < 0)
        return bytes;
    for (;;) {
        int waiting = 0;
        if (::ioctl(fd, FIONREAD, &waiting) != 0 || waiting <= 0)
            return bytes;
        const qsizetype had = bytes.size();
        bytes.resize(had + waiting);
        const ssize_t got = ::read(fd, bytes.data() + had, size_t(waiting));
        bytes.resize(had + qMax<qsizetype>(got, 0));
        if (got <= 0)
            return bytes;
    }
}

} // namespace

Serial1::Serial1(QObject *parent)
    : QObject(parent)
{
    connect(&m_port, &QSerialPort::readyRead, this, [this] { reportData(); });
    connect(&m_port, &QSerialPort::errorOccurred, this, &Serial1::onErrorOccurred);
    m_hangUpWatch.setInterval(kHangUpWatchMs);
    connect(&m_hangUpWatch, &QTimer::timeout, this, &Serial1::checkHangUp);
}

Serial1::~Serial1()
{
    m_port.disconnect(this);
    close();
}

QString Serial1::displayName() const
{
    return m_portName;
}

bool Serial1::open(const QString &portNameOrPath, const LineSettings &settings)
{
    if (m_port.isOpen() && deviceLocation(portNameOrPath) != deviceLocation(m_portName))
        close();
    m_portName = portNameOrPath;
    m_error.clear();
    m_openFailure = OpenFailureCause();

    if (settings.dataBits < 5 || settings.dataBits > 8) {
        close();
        m_error = texts::PortCannotUseDataBitsText(displayName(), settings.dataBits);
        return false;
    }

    if (!m_port.isOpen()) {
        // Set before opening, so the line comes up with them. QSerialPort
        // applies them on open without telling whether the device took them
        // all; applySettings() below finds out.
        m_port.setPortName(portNameOrPath);
        m_port.setBaudRate(settings.baud);
        m_port.setDataBits(QSerialPort::DataBits(settings.dataBits));
        m_port.setParity(portParity(settings.parity));
        m_port.setStopBits(effectiveStopBits(settings.stopBits));
        m_port.setFlowControl(settings.ctsFlowControl ? QSerialPort::HardwareControl : QSerialPort::NoFlowControl);
        // What already waits in the device's input queue is taken first,
        // through a descriptor of this program's own held until QSerialPort
        // has the port: Qt 6.8's open() discards it (Qt 6.4's keeps it).
        // Not while another program's lock file names the port: what waits
        // there is that program's, and the open is about to be refused.
        const QString location = deviceLocation(portNameOrPath);
        const bool lockedByAnother = QFileInfo::exists(QtLockFilePath(location));
        const int early = lockedByAnother ? -1
                                          : ::open(QFile::encodeName(location).constData(),
                                                   O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        const QByteArray waiting = readQueued(early);
        m_port.clearError();
        m_opening = true;
        m_openSystemError = 0;
        const bool opened = m_port.open(QIODevice::ReadWrite);
        m_opening = false;
        if (early >= 0)
            ::close(early);
        if (!opened) {
            m_error = texts::PortDidNotOpenText(displayName(), m_port.errorString());
            // The system call's error number counts only when the words Qt
            // gave are that number's: a failure of Qt's own (its lock file)
            // leaves whatever number the calls before it left behind.
            const int openError = m_openSystemError != 0 && m_port.errorString() == qt_error_string(m_openSystemError)
                                      ? m_openSystemError
                                      : 0;
            m_openFailure = DiagnosePortOpen(deviceLocation(portNameOrPath), openError);
            return false;
        }
        m_lostReported = false;
        m_arrivedBeforeClearing += waiting;
    }

    if (!applySettings(settings)) {
        close();
        return false;
    }
    // What arrived before now is handed on once, then both buffers start
    // empty: QSerialPort's buffer first, then what is still in the system's
    // queue.
    {
        const QSignalBlocker quiet(&m_port);
        m_port.waitForReadyRead(0);
        m_arrivedBeforeClearing += m_port.readAll();
        m_arrivedBeforeClearing += readQueued(m_port.handle());
    }
    m_port.clear(QSerialPort::AllDirections);
    m_hangUpWatch.start();
    return true;
}

bool Serial1::openPort(const PortRef &port, const LineSettings &settings)
{
    return open(port.path, settings);
}

QByteArray Serial1::takeArrivedBeforeClearing()
{
    return std::exchange(m_arrivedBeforeClearing, QByteArray());
}

bool Serial1::refuse(const QString &setting)
{
    m_error = texts::PortCannotUseText(displayName(), setting);
    return false;
}

// Applies the settings to the open port, then reads them back: some devices
// (a pseudo-terminal among them) quietly keep 8 data bits and no parity
// while QSerialPort reports success.
bool Serial1::applySettings(const LineSettings &settings)
{
    const QSerialPort::StopBits stopBits = effectiveStopBits(settings.stopBits);
    const QSerialPort::Parity parity = portParity(settings.parity);
    const QString dataBitsWords = texts::DataBitsWords(settings.dataBits);
    const QString stopBitsWords = texts::StopBitsWords(stopBits != QSerialPort::OneStop);
    const QString flowWords = texts::FlowWords(settings.ctsFlowControl);

    m_port.clearError();
    if (!m_port.setBaudRate(settings.baud))
        return refuse(texts::BaudWords(settings.baud));
    if (!m_port.setDataBits(QSerialPort::DataBits(settings.dataBits)))
        return refuse(dataBitsWords);
    if (!m_port.setParity(parity))
        return refuse(parityWords(parity));
    if (!m_port.setStopBits(stopBits))
        return refuse(stopBitsWords);
    if (!m_port.setFlowControl(settings.ctsFlowControl ? QSerialPort::HardwareControl : QSerialPort::NoFlowControl))
        return refuse(flowWords);

    termios t {};
    if (::tcgetattr(m_port.handle(), &t) != 0) {
        m_error = texts::PortHidesLineSettingsText(displayName());
        return false;
    }
    static constexpr tcflag_t kSizes[] = {CS5, CS6, CS7, CS8};
    if ((t.c_cflag & CSIZE) != kSizes[settings.dataBits - 5])
        return refuse(dataBitsWords);
    bool parityHeld = bool(t.c_cflag & PARENB) == (parity != QSerialPort::NoParity);
    if (parityHeld && parity != QSerialPort::NoParity)
        parityHeld = bool(t.c_cflag & PARODD) == (parity == QSerialPort::OddParity) && !(t.c_cflag & CMSPAR);
    if (!parityHeld)
        return refuse(parityWords(parity));
    if (bool(t.c_cflag & CSTOPB) != (stopBits == QSerialPort::TwoStop))
        return refuse(stopBitsWords);
    if (bool(t.c_cflag & CRTSCTS) != settings.ctsFlowControl)
        return refuse(flowWords);
    return true;
}

void Serial1::close()
{
    m_hangUpWatch.stop();
    if (m_port.isOpen())
        m_port.close();
}

QString Serial1::portName() const
{
    return m_portName;
}

void Serial1::setClearToSendSource(std::function<bool()> source)
{
    m_ctsSource = std::move(source);
}

bool Serial1::isOpen() const
{
    return m_port.isOpen();
}

bool Serial1::isLost() const
{
    return !m_port.isOpen() && m_lostReported;
}

bool Serial1::failWithPortError(const QString &what)
{
    if (!m_port.isOpen())
        m_error = m_lostReported ? m_lostWhy : texts::PortNotOpenText(displayName());
    else
        m_error = texts::PortCallFailedText(what, displayName(), m_port.errorString());
    return false;
}

bool Serial1::write(const QByteArray &bytes)
{
    if (!m_port.isOpen())
        return failWithPortError(QString());
    m_port.clearError();
    const qint64 written = m_port.write(bytes);
    // Hand the bytes to the system now: a port that has gone away shows here
    // and not only when the event loop next runs.
    if (written == bytes.size())
        m_port.flush();
    if (portFailed())
        return lostOrFailed(texts::PortWritingFailedWords());
    if (written != bytes.size()) {
        m_error = texts::PortTookPartText(displayName(), qMax<qint64>(written, 0), bytes.size());
        return false;
    }
    return true;
}

int Serial1::bitsPerCharacter() const
{
    const int parity = m_port.parity() == QSerialPort::NoParity ? 0 : 1;
    const int stop = m_port.stopBits() == QSerialPort::OneStop ? 1 : 2;
    return 1 + int(m_port.dataBits()) + parity + stop;
}

bool Serial1::drain()
{
    if (!m_port.isOpen())
        return failWithPortError(QString());

    int queued = 0;
    if (::ioctl(m_port.handle(), TIOCOUTQ, &queued) != 0)
        queued = 0;
    const qint64 bytes = m_port.bytesToWrite() + queued;
    const qint64 baud = qMax<qint64>(m_port.baudRate(), 1);
    const qint64 boundNs = bytes * bitsPerCharacter() * kNsPerSecond / baud + kDrainSlackNs;
    const qint64 deadline = framework::MonotonicNanoseconds() + boundNs;

    for (;;) {
        m_port.clearError();
        if (m_port.bytesToWrite() > 0)
            m_port.flush();
        if (portFailed())
            return lostOrFailed(texts::PortSendingFailedWords());
        if (m_port.bytesToWrite() == 0) {
            if (::ioctl(m_port.handle(), TIOCOUTQ, &queued) != 0) {
                const int error = errno;
                // The device went away before QSerialPort noticed.
                if (hungUp() || error == EIO || error == ENXIO || error == ENODEV) {
                    markLost(texts::PortGoneText(displayName(), QString::fromLocal8Bit(::strerror(error))));
                    return false;
                }
                m_error = texts::PortHidesOutputQueueText(displayName());
                return false;
            }
            if (queued == 0)
                return true;
        }
        if (framework::MonotonicNanoseconds() >= deadline) {
            // Nothing may leave the port after the window said that nothing
            // more was sent.
            m_port.clear(QSerialPort::Output);
            ::tcflush(m_port.handle(), TCOFLUSH);
            const qint64 seconds = (boundNs + kNsPerSecond - 1) / kNsPerSecond;
            m_error = texts::PortDrainTimedOutText(displayName(), seconds);
            return false;
        }
        framework::IdlePass();
    }
}

bool Serial1::canReportClearToSend() const
{
    if (m_ctsSource)
        return true;
    if (!m_port.isOpen())
        return false;
    int lines = 0;
    return ::ioctl(m_port.handle(), TIOCMGET, &lines) == 0;
}

bool Serial1::clearToSend()
{
    if (m_ctsSource)
        return m_ctsSource();
    if (!m_port.isOpen())
        return false;
    int lines = 0;
    if (::ioctl(m_port.handle(), TIOCMGET, &lines) != 0)
        return false;
    return (lines & TIOCM_CTS) != 0;
}

bool Serial1::ctsFlowControl() const
{
    return m_port.flowControl() == QSerialPort::HardwareControl;
}

bool Serial1::setCtsFlowControl(bool on)
{
    m_port.clearError();
    if (!m_port.setFlowControl(on ? QSerialPort::HardwareControl : QSerialPort::NoFlowControl))
        return failWithPortError(texts::CtsFlowSwitchFailedText(on));
    return true;
}

bool Serial1::setBreak(bool on)
{
    if (!m_port.isOpen())
        return failWithPortError(QString());
    m_port.clearError();
    if (!m_port.setBreakEnabled(on))
        return failWithPortError(texts::BreakFailedText(on));
    return true;
}

QByteArray Serial1::readAll()
{
    if (!m_port.isOpen())
        return {};
    return m_port.readAll();
}

QString Serial1::errorText() const
{
    return m_error;
}

// Whether an error means the device has gone: the line is hung up (the
// other end of a pseudo-terminal closed, an adapter unplugged), or a
// ResourceError that is not merely a full output queue (QSerialPort reports
// EAGAIN as a ResourceError too).
bool Serial1::deviceGone(QSerialPort::SerialPortError error) const
{
    if (!m_port.isOpen() || hungUp())
        return true;
    return error == QSerialPort::ResourceError && m_port.errorString() != qt_error_string(EAGAIN);
}

bool Serial1::hungUp() const
{
    pollfd fd {m_port.handle(), POLLOUT, 0};
    return ::poll(&fd, 1, 0) < 0 || (fd.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
}

bool Serial1::lostOrFailed(const QString &what)
{
    // Whichever call sees the device go first, the port is taken for lost at
    // once, and the failure says so.
    if (m_port.isOpen() && deviceGone(m_port.error())) {
        markLost(texts::PortGoneText(displayName(), m_port.errorString()));
        return false;
    }
    return failWithPortError(what);
}

// After a call on the open port: did it fail? A full output queue is not a
// failure; the bytes wait in QSerialPort's buffer and go out later.
bool Serial1::portFailed() const
{
    if (!m_port.isOpen())
        return true;
    const QSerialPort::SerialPortError error = m_port.error();
    return error != QSerialPort::NoError && error != QSerialPort::ResourceError;
}

void Serial1::onErrorOccurred(QSerialPort::SerialPortError error)
{
    // Qt reports a failed open right after the system call, before anything
    // else can change errno.
    if (m_opening && error != QSerialPort::NoError)
        m_openSystemError = errno;
    if (error != QSerialPort::ResourceError && error != QSerialPort::ReadError && error != QSerialPort::WriteError)
        return;
    if (!deviceGone(error))
        return;
    markLost(texts::PortGoneText(displayName(), m_port.errorString()));
}

void Serial1::checkHangUp()
{
    // The port is open here unless QSerialPort closed it by itself.
    if (!m_port.isOpen()) {
        markLost(texts::PortGoneText(displayName(), m_port.errorString()));
        return;
    }
    if (hungUp())
        markLost(texts::PortGoneText(displayName(), QString::fromLocal8Bit(::strerror(EIO))));
}

void Serial1::markLost(const QString &why)
{
    // QSerialPort would report this again and again while the port stays
    // open, so close it right here.
    close();
    m_error = why;
    if (m_lostReported)
        return;
    m_lostReported = true;
    m_lostWhy = why;
    reportLost(why);
}

} // namespace engine
