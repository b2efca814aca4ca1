#include "CentralUnitSimulator.h"

#include "framework/Ticks.h"

#include <algorithm>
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

constexpr qint64 kNsPerMs = 1000000;
// The pause inside a split answer or a frame written in two parts.
constexpr qint64 kPartPauseNs = 30 * kNsPerMs;
constexpr qsizetype kFrameSize = 13;
constexpr qsizetype kFirstPartOfFrame = 6;
constexpr char kLineEnd = 13;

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
    {
        std::lock_guard lock(m_mutex);
        m_pending.clear();
        m_line.clear();
        m_inLine = false;
        m_addressByteDue = false;
        m_frame.clear();
    }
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
        const int timeoutMs = writeDueAnswers();
        pollfd fds[2] = {{m_master, POLLIN, 0}, {m_wake[0], POLLIN, 0}};
        const int r = ::poll(fds, 2, timeoutMs);
        if (r < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        if (r == 0)
            continue; // an answer is due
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
    termios t {};
    const bool cts = ::tcgetattr(m_master, &t) == 0 && (t.c_cflag & CRTSCTS);
    std::lock_guard lock(m_mutex);
    for (qsizetype i = 0; i < n; ++i)
        m_received.append({quint8(data[i]), ns, cts});
    switch (m_mode) {
    case Mode::Interface6051:
        break; // the byte interface never answers
    case Mode::Intellibox:
        for (qsizetype i = 0; i < n; ++i)
            takeIntellibox(quint8(data[i]), ns);
        break;
    case Mode::CCSchnitte2:
        for (qsizetype i = 0; i < n; ++i)
            takeCCSchnitte2(quint8(data[i]), ns);
        break;
    }
}

// Called with m_mutex held. Between its text lines the Intellibox takes the
// 6050/6051 command bytes: a byte below 96 (but 32, solenoid off) is a command
// followed by an address byte, any other byte stands alone. Only an 'X' where
// a command would begin opens a text line, so an address or value of 88
// does not, and command bytes never become part of a line. A stray CR
// outside a line is ignored.
void CentralUnitSimulator::takeIntellibox(quint8 b, qint64 ns)
{
    if (!m_inLine) {
        if (m_addressByteDue) {
            m_addressByteDue = false;
        } else if (b == 'X') {
            m_inLine = true;
            m_line = QByteArray(1, 'X');
        } else if (b < 96 && b != 32 && b != quint8(kLineEnd)) {
            m_addressByteDue = true;
        }
        return;
    }
    if (b != quint8(kLineEnd)) {
        m_line.append(char(b));
        return;
    }
    const QByteArray line = m_line;
    m_line.clear();
    m_inLine = false;
    m_lines.append(line);
    const auto scripted = m_answers.constFind(line);
    const QByteArray text = scripted != m_answers.constEnd() ? scripted.value() : m_defaultAnswer;
    if (scripted == m_answers.constEnd() && text.isEmpty())
        return;
    queueAnswer(text + "\r]", ns);
}

// Called with m_mutex held.
void CentralUnitSimulator::takeCCSchnitte2(quint8 b, qint64 ns)
{
    m_frame.append(char(b));
    if (m_frame.size() < kFrameSize)
        return;
    const QByteArray frame = m_frame;
    m_frame.clear();
    m_frames.append(frame);
    QByteArray reply = frame;
    reply[1] = char(quint8(reply[1]) | 0x01); // the response bit
    queueAnswer(m_twoFrames ? reply + reply : reply, ns);
}

// Called with m_mutex held: cuts the answer into the pieces its options ask
// for and queues them behind the answers still waiting.
void CentralUnitSimulator::queueAnswer(const QByteArray &answer, qint64 receivedNs)
{
    if (m_silent)
        return;
    const qint64 due = receivedNs + qint64(m_delayMs.load()) * kNsPerMs;
    QList<QByteArray> pieces;
    if (m_mode == Mode::Intellibox && m_splitAnswers && answer.size() > 1) {
        pieces = {answer.left(answer.size() / 2), answer.mid(answer.size() / 2)};
    } else if (m_mode == Mode::CCSchnitte2 && m_partialFrames) {
        for (qsizetype at = 0; at < answer.size(); at += kFrameSize) {
            pieces.append(answer.mid(at, kFirstPartOfFrame));
            pieces.append(answer.mid(at + kFirstPartOfFrame, kFrameSize - kFirstPartOfFrame));
        }
    } else {
        pieces = {answer};
    }
    for (qsizetype i = 0; i < pieces.size(); ++i)
        m_pending.push_back({pieces[i], due, i == 0 ? 0 : kPartPauseNs});
}

int CentralUnitSimulator::writeDueAnswers()
{
    for (;;) {
        Pending next;
        {
            std::lock_guard lock(m_mutex);
            if (m_pending.empty())
                return -1;
            const Pending &front = m_pending.front();
            const qint64 at = std::max(front.dueNs, front.pauseNs > 0 ? m_lastAnswerNs + front.pauseNs : 0);
            const qint64 now = framework::MonotonicNanoseconds();
            if (at > now)
                return int((at - now + kNsPerMs - 1) / kNsPerMs);
            next = front;
            m_pending.pop_front();
        }
        writeToMaster(next.bytes);
        std::lock_guard lock(m_mutex);
        m_lastAnswerNs = framework::MonotonicNanoseconds();
    }
}

bool CentralUnitSimulator::writeToMaster(const QByteArray &bytes)
{
    std::lock_guard writeLock(m_writeMutex);
    if (m_master < 0)
        return false;
    const qint64 ns = framework::MonotonicNanoseconds();
    qsizetype done = 0;
    const qint64 giveUp = ns + 1000 * kNsPerMs;
    while (done < bytes.size()) {
        const ssize_t n = ::write(m_master, bytes.constData() + done, size_t(bytes.size() - done));
        if (n > 0) {
            done += n;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != EAGAIN)
            break;
        // The program's side holds all it can take; wait a little for room.
        if (framework::MonotonicNanoseconds() >= giveUp)
            break;
        pollfd out {m_master, POLLOUT, 0};
        ::poll(&out, 1, 10);
    }
    if (done > 0) {
        std::lock_guard lock(m_mutex);
        m_sent.append({bytes.left(done), ns});
    }
    return done == bytes.size();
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
    std::lock_guard writeLock(m_writeMutex);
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
    m_sent.clear();
    m_lines.clear();
    m_frames.clear();
    m_line.clear();
    m_inLine = false;
    m_addressByteDue = false;
    m_frame.clear();
}

termios CentralUnitSimulator::masterTermios() const
{
    termios t {};
    if (m_master < 0 || ::tcgetattr(m_master, &t) != 0)
        t = termios {};
    return t;
}

void CentralUnitSimulator::setIntelliboxAnswer(const QByteArray &line, const QByteArray &text)
{
    std::lock_guard lock(m_mutex);
    m_answers.insert(line, text);
}

void CentralUnitSimulator::setIntelliboxDefaultAnswer(const QByteArray &text)
{
    std::lock_guard lock(m_mutex);
    m_defaultAnswer = text;
}

void CentralUnitSimulator::setAnswerDelayMs(int ms)
{
    m_delayMs = qMax(0, ms);
}

void CentralUnitSimulator::setSilent(bool silent)
{
    m_silent = silent;
}

void CentralUnitSimulator::setSplitAnswers(bool split)
{
    m_splitAnswers = split;
}

void CentralUnitSimulator::setTwoFramesInOneWrite(bool twice)
{
    m_twoFrames = twice;
}

void CentralUnitSimulator::setPartialFrames(bool partial)
{
    m_partialFrames = partial;
}

bool CentralUnitSimulator::sendToProgram(const QByteArray &bytes)
{
    if (!isRunning())
        return false;
    return writeToMaster(bytes);
}

QList<CentralUnitSimulator::Sent> CentralUnitSimulator::sent() const
{
    std::lock_guard lock(m_mutex);
    return m_sent;
}

QList<QByteArray> CentralUnitSimulator::lines() const
{
    std::lock_guard lock(m_mutex);
    return m_lines;
}

QList<QByteArray> CentralUnitSimulator::frames() const
{
    std::lock_guard lock(m_mutex);
    return m_frames;
}
