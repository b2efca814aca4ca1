#include "CentralUnitSimulator.h"

#include "framework/Ticks.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

namespace {

QString systemError(const char *what)
{
    return QStringLiteral("%1: %2").arg(QString::fromLatin1(what), QString::fromLocal8Bit(std::strerror(errno)));
}

void closeFd(int &fd)
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

} // namespace

CentralUnitSimulator::CentralUnitSimulator(Mode mode)
    : m_mode(mode)
{
}

CentralUnitSimulator::~CentralUnitSimulator()
{
    closeMaster();
}

bool CentralUnitSimulator::start()
{
    if (isRunning())
        return true;
    closeMaster();

    m_master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (m_master < 0) {
        m_error = systemError("posix_openpt");
        return false;
    }
    char name[128] = {};
    if (::grantpt(m_master) != 0 || ::unlockpt(m_master) != 0
        || ::ptsname_r(m_master, name, sizeof name) != 0) {
        m_error = systemError("pseudo-terminal setup");
        closeFd(m_master);
        return false;
    }
    m_slave = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (m_slave < 0) {
        m_error = systemError("open slave");
        closeFd(m_master);
        return false;
    }
    // A plain line from the start: no echo, no line editing, no CR/LF changes.
    termios t {};
    if (::tcgetattr(m_slave, &t) == 0) {
        ::cfmakeraw(&t);
        ::tcsetattr(m_slave, TCSANOW, &t);
    }
    ::fcntl(m_master, F_SETFD, FD_CLOEXEC);
    ::fcntl(m_master, F_SETFL, ::fcntl(m_master, F_GETFL) | O_NONBLOCK);
    if (::pipe2(m_wake, O_CLOEXEC | O_NONBLOCK) != 0) {
        m_error = systemError("pipe");
        closeFd(m_slave);
        closeFd(m_master);
        return false;
    }
    m_slavePath = QString::fromLocal8Bit(name);
    m_error.clear();
    m_reader = std::thread([this] { run(); });
    return true;
}

bool CentralUnitSimulator::isRunning() const
{
    return m_reader.joinable();
}

QString CentralUnitSimulator::slavePath() const
{
    return m_slavePath;
}

QString CentralUnitSimulator::errorText() const
{
    return m_error;
}

void CentralUnitSimulator::run()
{
    char buffer[4096];
    for (;;) {
        pollfd fds[2] = {{m_master, POLLIN, 0}, {m_wake[0], POLLIN, 0}};
        const int r = ::poll(fds, 2, -1);
        if (r < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        if (fds[1].revents != 0)
            return;
        if (fds[0].revents & POLLIN) {
            const ssize_t n = ::read(m_master, buffer, sizeof buffer);
            if (n > 0) {
                handleReceived(buffer, n);
                continue;
            }
        }
        if (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) {
            // No slave descriptor at the moment; wait a little instead of
            // spinning on the hang-up, but stay responsive to the stop.
            pollfd wake {m_wake[0], POLLIN, 0};
            if (::poll(&wake, 1, 20) > 0)
                return;
        }
    }
}

void CentralUnitSimulator::handleReceived(const char *data, qsizetype n)
{
    const qint64 ns = framework::MonotonicNanoseconds();
    {
        std::lock_guard lock(m_mutex);
        for (qsizetype i = 0; i < n; ++i)
            m_received.append({quint8(data[i]), ns});
    }
    switch (m_mode) {
    case Mode::Interface6051:
        break; // the byte interface never answers
    }
}

void CentralUnitSimulator::stopReader()
{
    if (!m_reader.joinable())
        return;
    const char stop = 1;
    while (::write(m_wake[1], &stop, 1) < 0 && errno == EINTR) {
    }
    m_reader.join();
}

void CentralUnitSimulator::closeMaster()
{
    stopReader();
    closeFd(m_wake[0]);
    closeFd(m_wake[1]);
    closeFd(m_slave);
    closeFd(m_master);
}

QList<CentralUnitSimulator::Received> CentralUnitSimulator::received() const
{
    std::lock_guard lock(m_mutex);
    return m_received;
}

QList<CentralUnitSimulator::Received> CentralUnitSimulator::receivedSince(qsizetype from) const
{
    std::lock_guard lock(m_mutex);
    if (from < 0)
        from = 0;
    if (from >= m_received.size())
        return {};
    return m_received.mid(from);
}

QByteArray CentralUnitSimulator::bytes() const
{
    std::lock_guard lock(m_mutex);
    QByteArray out;
    out.reserve(m_received.size());
    for (const Received &r : m_received)
        out.append(char(r.byte));
    return out;
}

qsizetype CentralUnitSimulator::count() const
{
    std::lock_guard lock(m_mutex);
    return m_received.size();
}

bool CentralUnitSimulator::waitForBytes(int wanted, int timeoutMs)
{
    const qint64 deadline = framework::MonotonicNanoseconds() + qint64(timeoutMs) * 1000000;
    for (;;) {
        if (count() >= wanted)
            return true;
        if (framework::MonotonicNanoseconds() >= deadline)
            return false;
        framework::IdlePass();
    }
}

void CentralUnitSimulator::clear()
{
    std::lock_guard lock(m_mutex);
    m_received.clear();
}

termios CentralUnitSimulator::masterTermios() const
{
    termios t {};
    if (m_master < 0 || ::tcgetattr(m_master, &t) != 0)
        t = termios {};
    return t;
}
