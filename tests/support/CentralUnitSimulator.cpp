/*
 * Gives a test the far end of a pseudo-terminal: start() takes a master whose terminal number no
 * lock file names, opens its own slave descriptor and starts a reader thread in run(). That thread
 * loops: it writes the answer pieces that are due, then polls the master and the wake pipe. Each
 * chunk read is recorded byte by byte and fed to CentralUnitAnswers, and the pieces it returns are
 * queued in m_pending. m_mutex guards the records, the answer model and the queue. m_writeMutex
 * keeps closeMaster() from closing the master while writeToMaster() is using it.
 */
#include "CentralUnitSimulator.h"

#include "framework/Ticks.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <vector>

namespace {

QString systemError(const char *what)
{
    // Reads errno, so it must be called right after the failing call, before anything else can
    // change errno.
    return QStringLiteral("%1: %2").arg(QString::fromLatin1(what), QString::fromLocal8Bit(std::strerror(errno)));
}

void closeFd(int &fd)
{
    if (fd >= 0)
        ::close(fd);
    // Leaving -1 behind makes a second close harmless; the destructor's closeMaster() relies on
    // this after a test has already closed the master.
    fd = -1;
}

constexpr qint64 kNsPerMs = 1000000;

// Whether a serial-port lock file still names the terminal (e.g.
// /var/lock/LCK..pts_3 for /dev/pts/3), where QSerialPort looks for one. A
// terminal number comes free when its last descriptor closes, a moment
// before the program that held it removes its lock file; a simulator given
// that number in between would hand out a terminal nobody can open.
bool lockFileNames(const char *terminal)
{
    QString name = QString::fromLocal8Bit(terminal);
    if (name.startsWith(QLatin1String("/dev/")))
        name.remove(0, 5);
    // For example "/dev/pts/3" becomes "pts/3" and then "pts_3", so the file looked for is
    // "LCK..pts_3" in each directory below.
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    for (const char *dir : {"/var/lock", "/run/lock", "/etc/locks", "/var/spool/locks", "/var/spool/uucp", "/tmp",
                            "/var/tmp", "/var/lock/lockdev"}) {
        const QByteArray path = QByteArray(dir) + "/LCK.." + name.toLocal8Bit();
        if (::access(path.constData(), F_OK) == 0)
            return true;
    }
    return false;
}

// Pseudo-terminals passed over while a lock file still named them: held
// open until the simulator has its own, so that the same number is not
// handed out again meanwhile.
struct PassedOver
{
    std::vector<int> masters;
    ~PassedOver()
    {
        // Runs when start() returns, on success after m_slave is open, so a passed-over number is
        // only freed once the simulator holds its own.
        for (int &fd : masters)
            closeFd(fd);
    }
};

} // namespace

CentralUnitSimulator::CentralUnitSimulator(Mode mode)
    : m_mode(mode)
    , m_answers(mode)
{
}

CentralUnitSimulator::~CentralUnitSimulator()
{
    closeMaster();
}

bool CentralUnitSimulator::start()
{
    // A second start() while the reader runs changes nothing; otherwise descriptors left from an
    // earlier run are released first.
    if (isRunning())
        return true;
    closeMaster();

    PassedOver passedOver;
    char name[128] = {};
    for (;;) {
        m_master = ::posix_openpt(O_RDWR | O_NOCTTY);
        if (m_master < 0) {
            m_error = systemError("posix_openpt");
            return false;
        }
        if (::grantpt(m_master) != 0 || ::unlockpt(m_master) != 0
            || ::ptsname_r(m_master, name, sizeof name) != 0) {
            m_error = systemError("pseudo-terminal setup");
            closeFd(m_master);
            return false;
        }
        // After 16 terminals have been passed over, the next one is used even if a lock file still
        // names it.
        if (!lockFileNames(name) || passedOver.masters.size() >= 16)
            break;
        passedOver.masters.push_back(m_master);
        m_master = -1;
    }
    // This descriptor keeps the slave open for as long as the simulator runs, so the master sees
    // no hang-up before the program opens the slave.
    m_slave = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (m_slave < 0) {
        m_error = systemError("open slave");
        closeFd(m_master);
        return false;
    }
    // A plain line from the start: no echo, no line editing, no CR/LF changes.
    termios t {};
    // If tcgetattr fails, the line keeps the system's settings.
    if (::tcgetattr(m_slave, &t) == 0) {
        ::cfmakeraw(&t);
        ::tcsetattr(m_slave, TCSANOW, &t);
    }
    ::fcntl(m_master, F_SETFD, FD_CLOEXEC);
    ::fcntl(m_master, F_SETFL, ::fcntl(m_master, F_GETFL) | O_NONBLOCK);
    // A single byte written to the pipe by stopReader() wakes the reader's poll.
    if (::pipe2(m_wake, O_CLOEXEC | O_NONBLOCK) != 0) {
        m_error = systemError("pipe");
        closeFd(m_slave);
        closeFd(m_master);
        return false;
    }
    m_slavePath = QString::fromLocal8Bit(name);
    m_error.clear();
    {
        // Clears answers and half lines left from an earlier run; the received and sent records
        // are kept.
        std::lock_guard lock(m_mutex);
        m_pending.clear();
        m_answers.forgetPartial();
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
        // -1 makes poll wait for input alone; otherwise it waits no longer than the time until the
        // next piece is due.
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
        // The stop is checked before any reading, so a stop request wins over pending input.
        if (fds[1].revents != 0)
            return;
        if (fds[0].revents & POLLIN) {
            // A read of 0 bytes or an EAGAIN falls through to the hang-up check.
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
    // Every byte of one read shares a single timestamp and a single CRTSCTS reading.
    const qint64 ns = framework::MonotonicNanoseconds();
    termios t {};
    const bool cts = ::tcgetattr(m_master, &t) == 0 && (t.c_cflag & CRTSCTS);
    std::lock_guard lock(m_mutex);
    for (qsizetype i = 0; i < n; ++i)
        m_received.append({quint8(data[i]), ns, cts});
    // Called under m_mutex because the test thread may change the answer style at the same moment.
    // A piece is due delayMs after this read.
    for (const cusim::AnswerPiece &piece : m_answers.take(data, size_t(n))) {
        m_pending.push_back({QByteArray(piece.bytes.data(), qsizetype(piece.bytes.size())),
                             ns + qint64(piece.delayMs) * kNsPerMs, qint64(piece.pauseMs) * kNsPerMs});
    }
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
            // Example: a piece due at 100 ms with a 30 ms pause, after an answer written at 90 ms,
            // waits until 120 ms. A piece that is not yet due at the front holds back every piece
            // behind it.
            const qint64 at = std::max(front.dueNs, front.pauseNs > 0 ? m_lastAnswerNs + front.pauseNs : 0);
            const qint64 now = framework::MonotonicNanoseconds();
            if (at > now)
                return int((at - now + kNsPerMs - 1) / kNsPerMs);
            next = front;
            m_pending.pop_front();
        }
        // Written outside m_mutex, so a write that waits for room does not block the test's reads.
        // The stamp taken afterwards makes the next pause count from the end of this write.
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
    // Gives up after one second without room on the program's side.
    const qint64 giveUp = ns + 1000 * kNsPerMs;
    while (done < bytes.size()) {
        const ssize_t n = ::write(m_master, bytes.constData() + done, size_t(bytes.size() - done));
        if (n > 0) {
            done += n;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        // Errors other than EINTR and EAGAIN end the write; a return of 0 waits for room like
        // EAGAIN.
        if (n < 0 && errno != EAGAIN)
            break;
        // The program's side holds all it can take; wait a little for room.
        if (framework::MonotonicNanoseconds() >= giveUp)
            break;
        pollfd out {m_master, POLLOUT, 0};
        ::poll(&out, 1, 10);
    }
    // Only the bytes actually written are recorded, stamped with the time before the first
    // attempt.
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
    // The reader leaves on any byte, so one is enough; the write is retried only on EINTR.
    const char stop = 1;
    while (::write(m_wake[1], &stop, 1) < 0 && errno == EINTR) {
    }
    m_reader.join();
}

void CentralUnitSimulator::closeMaster()
{
    // The reader is joined first, so it can no longer touch the descriptors closed below.
    stopReader();
    closeFd(m_wake[0]);
    closeFd(m_wake[1]);
    closeFd(m_slave);
    // Holding the write lock lets a sendToProgram() already running finish first; a later one
    // finds m_master at -1.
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
    // A negative position counts from the start; a position past the end gives an empty list.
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
        // The count is taken under m_mutex, so the loop sees bytes the reader thread adds while it
        // waits.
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
    // m_pending and m_lastAnswerNs are left as they are.
    m_answers.forgetReceived();
}

termios CentralUnitSimulator::masterTermios() const
{
    termios t {};
    // Also zeroed when tcgetattr fails, so CRTSCTS then reads as off.
    if (m_master < 0 || ::tcgetattr(m_master, &t) != 0)
        t = termios {};
    return t;
}

void CentralUnitSimulator::setIntelliboxAnswer(const QByteArray &line, const QByteArray &text)
{
    std::lock_guard lock(m_mutex);
    m_answers.setIntelliboxAnswer(line.toStdString(), text.toStdString());
}

void CentralUnitSimulator::setIntelliboxDefaultAnswer(const QByteArray &text)
{
    std::lock_guard lock(m_mutex);
    m_answers.setIntelliboxDefault(text.toStdString());
}

void CentralUnitSimulator::setAnswerDelayMs(int ms)
{
    std::lock_guard lock(m_mutex);
    // A negative delay is stored as 0.
    m_answers.style.delayMs = qMax(0, ms);
}

void CentralUnitSimulator::setSilent(bool silent)
{
    std::lock_guard lock(m_mutex);
    m_answers.style.silent = silent;
}

void CentralUnitSimulator::setSplitAnswers(bool split)
{
    std::lock_guard lock(m_mutex);
    m_answers.style.split = split;
}

void CentralUnitSimulator::setTwoFramesInOneWrite(bool twice)
{
    std::lock_guard lock(m_mutex);
    m_answers.style.doubled = twice;
}

void CentralUnitSimulator::setPartialFrames(bool partial)
{
    std::lock_guard lock(m_mutex);
    m_answers.style.partial = partial;
}

bool CentralUnitSimulator::sendToProgram(const QByteArray &bytes)
{
    // After closeMaster() the reader has been joined, so this returns false.
    if (!isRunning())
        return false;
    return writeToMaster(bytes);
}

QList<CentralUnitSimulator::Sent> CentralUnitSimulator::sent() const
{
    std::lock_guard lock(m_mutex);
    return m_sent;
}

namespace {
QList<QByteArray> toList(const std::vector<std::string> &texts)
{
    QList<QByteArray> out;
    out.reserve(qsizetype(texts.size()));
    // The size is passed explicitly, so embedded NUL bytes in a line or frame are kept.
    for (const std::string &t : texts)
        out.append(QByteArray(t.data(), qsizetype(t.size())));
    return out;
}
} // namespace

QList<QByteArray> CentralUnitSimulator::lines() const
{
    std::lock_guard lock(m_mutex);
    // Copied under m_mutex, because the reader thread appends lines while a test reads them.
    return toList(m_answers.lines());
}

QList<QByteArray> CentralUnitSimulator::frames() const
{
    std::lock_guard lock(m_mutex);
    return toList(m_answers.frames());
}
