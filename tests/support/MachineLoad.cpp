#include "MachineLoad.h"

#include "framework/Ticks.h"

#include <QDir>
#include <QList>
#include <QStringList>

#include <algorithm>
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace machineload {

namespace {

// How often the watcher looks.
constexpr qint64 kPeriodNs = 2000000;
// A watcher wakes this much later than asked, beyond its own wait for a
// processor, only when every thread of the process was held (a stop).
constexpr qint64 kStoppedNs = 2000000;

// A whole small file of the kernel's, or nothing.
QByteArray readAll(const QByteArray &path)
{
    if (path.isEmpty())
        return {};
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return {};
    QByteArray out;
    char buffer[8192];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got <= 0)
            break;
        out.append(buffer, got);
    }
    ::close(fd);
    return out;
}

QByteArray linkTarget(const QByteArray &path)
{
    char buffer[4096];
    const ssize_t got = ::readlink(path.constData(), buffer, sizeof buffer);
    return got > 0 ? QByteArray(buffer, got) : QByteArray();
}

qint64 field(const QByteArray &text, int index)
{
    const QList<QByteArray> f = text.trimmed().split(' ');
    bool ok = false;
    const qint64 v = f.size() >= 3 ? f.value(index).toLongLong(&ok) : -1;
    return ok ? v : -1;
}

// How much of [begin, end] lies in [from, to].
qint64 overlap(qint64 begin, qint64 end, qint64 from, qint64 to)
{
    return std::max<qint64>(0, std::min(end, to) - std::max(begin, from));
}

using framework::kNsPerTick;

// The system calls the account knows by name.
enum class Kind { Waits, Lock, Sync, Transfer, Ioctl, Other };
struct Known
{
    long nr;
    const char *name;
    Kind kind;
    bool read = false; // a transfer into the program
};
const Known kKnown[] = {
#ifdef SYS_nanosleep
    {SYS_nanosleep, "nanosleep", Kind::Waits},
#endif
    {SYS_clock_nanosleep, "clock_nanosleep", Kind::Waits},
#ifdef SYS_poll
    {SYS_poll, "poll", Kind::Waits},
#endif
    {SYS_ppoll, "ppoll", Kind::Waits},
#ifdef SYS_select
    {SYS_select, "select", Kind::Waits},
#endif
    {SYS_pselect6, "pselect6", Kind::Waits},
#ifdef SYS_epoll_wait
    {SYS_epoll_wait, "epoll_wait", Kind::Waits},
#endif
    {SYS_epoll_pwait, "epoll_pwait", Kind::Waits},
#ifdef SYS_pause
    {SYS_pause, "pause", Kind::Waits},
#endif
    {SYS_rt_sigtimedwait, "rt_sigtimedwait", Kind::Waits},
    {SYS_rt_sigsuspend, "rt_sigsuspend", Kind::Waits},
    {SYS_wait4, "wait4", Kind::Waits},
    {SYS_waitid, "waitid", Kind::Waits},
    {SYS_restart_syscall, "restart_syscall", Kind::Waits},
    {SYS_futex, "futex", Kind::Lock},
    {SYS_fsync, "fsync", Kind::Sync},
    {SYS_fdatasync, "fdatasync", Kind::Sync},
    {SYS_syncfs, "syncfs", Kind::Sync},
    {SYS_sync_file_range, "sync_file_range", Kind::Sync},
    {SYS_msync, "msync", Kind::Other},
    {SYS_sync, "sync", Kind::Waits},
    {SYS_read, "read", Kind::Transfer, true},
    {SYS_write, "write", Kind::Transfer},
    {SYS_readv, "readv", Kind::Transfer, true},
    {SYS_writev, "writev", Kind::Transfer},
    {SYS_pread64, "pread64", Kind::Transfer, true},
    {SYS_pwrite64, "pwrite64", Kind::Transfer},
    {SYS_recvfrom, "recvfrom", Kind::Transfer, true},
    {SYS_sendto, "sendto", Kind::Transfer},
    {SYS_recvmsg, "recvmsg", Kind::Transfer, true},
    {SYS_sendmsg, "sendmsg", Kind::Transfer},
    {SYS_ioctl, "ioctl", Kind::Ioctl},
#ifdef SYS_open
    {SYS_open, "open", Kind::Other},
#endif
    {SYS_openat, "openat", Kind::Other},
    {SYS_close, "close", Kind::Other},
#ifdef SYS_unlink
    {SYS_unlink, "unlink", Kind::Other},
#endif
    {SYS_unlinkat, "unlinkat", Kind::Other},
    {SYS_flock, "flock", Kind::Other},
    {SYS_fcntl, "fcntl", Kind::Other},
    {SYS_mmap, "mmap", Kind::Other},
    {SYS_munmap, "munmap", Kind::Other},
};

// The terminal requests that wait by design: a drain (tcdrain, a break:
// TCSBRK, TCSBRKP) and settings applied after the output has drained
// (TCSETSW, TCSETSF).
bool ioctlWaits(qulonglong request)
{
    return request == 0x5409 || request == 0x5425 || request == 0x5403 || request == 0x5404;
}

// The serial port's lock file (Qt names it LCK..<device>).
bool isPortLock(const QByteArray &target)
{
    return target.mid(target.lastIndexOf('/') + 1).startsWith("LCK..");
}

} // namespace

qint64 runnableOf(const QByteArray &loadavg)
{
    const QList<QByteArray> f = loadavg.trimmed().split(' ');
    if (f.size() < 4 || !f[3].contains('/'))
        return -1;
    bool ok = false;
    const qint64 v = f[3].left(f[3].indexOf('/')).toLongLong(&ok);
    return ok ? v : -1;
}

qint64 ranOf(const QByteArray &schedstat)
{
    return field(schedstat, 0);
}

qint64 runDelayOf(const QByteArray &schedstat)
{
    return field(schedstat, 1);
}

qint64 slicesOf(const QByteArray &schedstat)
{
    return field(schedstat, 2);
}

char stateOf(const QByteArray &stat)
{
    // "pid (comm) S ...": comm may hold spaces and parentheses.
    const qsizetype close = stat.lastIndexOf(')');
    return close >= 0 && close + 2 < stat.size() ? stat.at(close + 2) : '?';
}

qint64 systemTimeOf(const QByteArray &stat)
{
    // After "(comm) ": state, ppid, pgrp, session, tty, tpgid, flags,
    // minflt, cminflt, majflt, cmajflt, utime, stime (in clock ticks).
    const qsizetype close = stat.lastIndexOf(')');
    if (close < 0)
        return -1;
    const QList<QByteArray> f = stat.mid(close + 2).split(' ');
    bool ok = false;
    const qint64 ticks = f.value(12).toLongLong(&ok);
    const long hz = ::sysconf(_SC_CLK_TCK);
    return ok && hz > 0 ? ticks * (1000000000 / hz) : -1;
}

qint64 memoryStallOf(const QByteArray &pressure)
{
    for (const QByteArray &line : pressure.split('\n')) {
        if (!line.startsWith("some "))
            continue;
        const qsizetype at = line.indexOf("total=");
        if (at < 0)
            return -1;
        bool ok = false;
        const qint64 us = line.mid(at + 6).trimmed().toLongLong(&ok);
        return ok ? us * 1000 : -1;
    }
    return -1;
}

int nonBlockingOf(const QByteArray &fdinfo)
{
    for (const QByteArray &line : fdinfo.split('\n')) {
        if (!line.startsWith("flags:"))
            continue;
        bool ok = false;
        const qulonglong flags = line.mid(6).trimmed().toULongLong(&ok, 8);
        return ok ? int((flags & O_NONBLOCK) != 0) : -1;
    }
    return -1;
}

CallKind callOf(const QByteArray &syscall, bool loopWait, const std::function<Descriptor(int fd)> &fd)
{
    CallKind out;
    const QList<QByteArray> f = syscall.trimmed().split(' ');
    bool ok = false;
    const long nr = f.value(0).toLong(&ok);
    if (!ok)
        return out; // "running", or nothing read
    // Nothing of the program's runs between the dispatcher's "about to
    // block" and the next event it delivers.
    if (loopWait) {
        out.call = Call::Loop;
        out.name = "its event loop's wait";
        return out;
    }
    if (nr < 0) {
        out.call = Call::NotOwn;
        out.name = "no call (a page read in)";
        return out;
    }
    const auto arg = [&](int i) {
        bool good = false;
        const QByteArray text = f.value(i + 1);
        const qulonglong v = text.startsWith("0x") ? text.mid(2).toULongLong(&good, 16) : 0;
        return good ? v : ~0ULL;
    };
    const Known *known = std::find_if(std::begin(kKnown), std::end(kKnown), [&](const Known &k) { return k.nr == nr; });
    if (known == std::end(kKnown)) {
        out.call = Call::NotOwn;
        out.name = "system call " + QByteArray::number(qlonglong(nr));
        return out;
    }
    out.name = known->name;
    const auto describe = [&](int descriptor) {
        const Descriptor d = fd ? fd(descriptor) : Descriptor{};
        if (d.known)
            out.name += " on " + (d.target.isEmpty() ? QByteArray("?") : d.target)
                + (d.nonBlocking ? " (non-blocking)" : "");
        return d;
    };
    switch (known->kind) {
    case Kind::Waits:
        out.call = Call::Own;
        break;
    case Kind::Lock:
        out.call = Call::OwnLock;
        break;
    case Kind::Sync: {
        // The lock file Qt syncs as the serial port opens is the port's
        // own opening, not a write of the program's.
        const Descriptor d = describe(int(arg(0)));
        out.call = d.known && isPortLock(d.target) ? Call::NotOwn : Call::Own;
        break;
    }
    case Kind::Transfer: {
        // A blocking read or write waits by design; one on a non-blocking
        // descriptor sleeps only in a kernel lock. A read of a file waits
        // only for a page read back in (the program's pictures, say, which
        // memory pressure pushed out of the cache).
        const Descriptor d = describe(int(arg(0)));
        const bool fileRead = known->read && d.target.startsWith('/') && !d.target.startsWith("/dev/");
        out.call = d.known && !d.nonBlocking && !isPortLock(d.target) && !fileRead ? Call::Own : Call::NotOwn;
        break;
    }
    case Kind::Ioctl: {
        const qulonglong request = arg(1);
        out.name += " 0x" + QByteArray::number(request, 16);
        describe(int(arg(0)));
        out.call = ioctlWaits(request) ? Call::Own : Call::NotOwn;
        break;
    }
    case Kind::Other:
        out.call = Call::NotOwn;
        break;
    }
    return out;
}

Sample sampleOf(const KernelFiles &files, qint64 nowNs, qint64 dueNs, const std::atomic<unsigned> *loopMark,
                const std::atomic<unsigned> *openMark, QMap<QByteArray, Thread> *othersBefore)
{
    Sample s;
    s.ns = nowNs;
    s.lateNs = std::max<qint64>(0, nowNs - dueNs);
    // The watcher itself is running as it reads.
    s.running = int(std::max<qint64>(0, runnableOf(readAll(files.loadavg)) - 1));
    if (!files.mainTask.isEmpty()) {
        const auto descriptor = [&](int fd) {
            Descriptor d;
            if (fd < 0 || files.fds.isEmpty())
                return d;
            const QByteArray number = QByteArray::number(fd);
            d.target = linkTarget(files.fds + '/' + number);
            const int nonBlocking = nonBlockingOf(readAll(files.fdinfo + '/' + number));
            d.known = !d.target.isEmpty() && nonBlocking >= 0;
            d.nonBlocking = nonBlocking > 0;
            return d;
        };
        // The thread's files are read one after the other: the look holds
        // only when it did not run, nor enter or leave its event loop's
        // wait, while they were read.
        for (int attempt = 0; attempt < 3; ++attempt) {
            const unsigned markBefore = loopMark ? loopMark->load() : 0;
            const unsigned openBefore = openMark ? openMark->load() : 0;
            const qint64 slicesBefore = slicesOf(readAll(files.mainTask + "/schedstat"));
            const QByteArray stat = readAll(files.mainTask + "/stat");
            const char state = stateOf(stat);
            const QByteArray syscall = readAll(files.mainTask + "/syscall").trimmed();
            const QByteArray wchan = readAll(files.mainTask + "/wchan").trimmed();
            const unsigned markAfter = loopMark ? loopMark->load() : 0;
            const unsigned openAfter = openMark ? openMark->load() : 0;
            const QByteArray schedstat = readAll(files.mainTask + "/schedstat");
            s.ranNs = ranOf(schedstat);
            s.runDelayNs = runDelayOf(schedstat);
            s.slices = slicesOf(schedstat);
            s.systemNs = systemTimeOf(stat);
            s.state = state;
            s.call = Call::None;
            s.callLine.clear();
            s.what = state == 'R' ? "running or runnable" : state == 'T' || state == 't' ? "stopped" : "?";
            if (markBefore != markAfter || openBefore != openAfter || slicesBefore != s.slices)
                continue;
            if (state == 'S' || state == 'D') {
                const CallKind kind = callOf(syscall, (markBefore & 1) != 0, descriptor);
                s.call = kind.call;
                s.callLine = syscall;
                s.what = kind.name + (wchan.isEmpty() || wchan == "0" ? QByteArray() : " in " + wchan)
                    + (state == 'D' ? " (state D)" : "");
                if ((openBefore & 1) != 0 && (s.call == Call::Own || s.call == Call::OwnLock)) {
                    s.call = Call::NotOwn;
                    s.what += " as the port opens";
                }
            }
            break;
        }
    }
    s.memoryStallNs = memoryStallOf(readAll(files.memoryPressure));
    s.ownRunDelayNs = files.ownTask.isEmpty() ? -1 : runDelayOf(readAll(files.ownTask + "/schedstat"));
    if (!files.tasks.isEmpty() && othersBefore) {
        QMap<QByteArray, Thread> now;
        const QDir dir(QString::fromLocal8Bit(files.tasks));
        for (const QString &tid : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            const QByteArray path = files.tasks + '/' + tid.toLocal8Bit();
            if (path == files.mainTask || path == files.ownTask)
                continue;
            const QByteArray schedstat = readAll(path + "/schedstat");
            Thread t;
            t.ns = nowNs;
            t.ranNs = ranOf(schedstat);
            t.runDelayNs = runDelayOf(schedstat);
            t.state = stateOf(readAll(path + "/stat"));
            if (t.runDelayNs >= 0)
                now.insert(tid.toLocal8Bit(), t);
            s.others += tid.toLocal8Bit() + '(' + readAll(path + "/comm").trimmed() + "):" + t.state + ' ';
        }
        s.othersWaitedNs = 0;
        for (auto it = now.cbegin(); it != now.cend(); ++it) {
            const auto before = othersBefore->constFind(it.key());
            if (before == othersBefore->cend())
                continue;
            // Its wait for a processor as the counter shows it, or, where
            // more, the time it was seen runnable at both looks but did not
            // run: the counter shows a wait only once it ends, and a thread
            // may end before it shows.
            qint64 waited = std::max<qint64>(0, it->runDelayNs - before->runDelayNs);
            if (it->state == 'R' && before->state == 'R' && it->ranNs >= 0 && before->ranNs >= 0)
                waited = std::max(waited, (it->ns - before->ns) - std::max<qint64>(0, it->ranNs - before->ranNs));
            s.othersWaitedNs += waited;
        }
        *othersBefore = now;
    }
    return s;
}

namespace {

bool isOwn(Call c)
{
    return c == Call::Own || c == Call::OwnLock;
}

// The time in (a, b] when the whole process was stopped: the watcher woke
// late by more than its own wait for a processor; the stop ends as it
// wakes, just before b.
qint64 stoppedBefore(const Sample &a, const Sample &b)
{
    if (b.lateNs < kStoppedNs)
        return 0;
    const qint64 own = std::max<qint64>(0, b.ownRunDelayNs - a.ownRunDelayNs);
    return std::clamp<qint64>(b.lateNs - own, 0, b.ns - a.ns);
}

} // namespace

Own ownIn(const QList<Sample> &samples, const QList<Behind> &behind, qint64 fromNs, qint64 toNs, int onlineCpus)
{
    Own out;
    double ran = 0, slept = 0, waited = 0, kernel = 0, memoryStall = 0;
    bool reclaimKnown = true;
    int looksInside = 0, crowded = 0;
    bool accounted = true;
    const bool covered = !samples.isEmpty() && samples.constFirst().ns <= fromNs && samples.constLast().ns >= toNs;
    QMap<QByteArray, int> seen;
    // A lock's holder, kept from running, shows its wait only once it runs
    // again, to release the lock: what the other threads waited from the
    // look before the main thread's wait on the lock to the look after it
    // ends may have held the lock, spread over the wait.
    QList<double> lockExcuse(samples.size(), 0.0);
    for (qsizetype i = 1; i < samples.size();) {
        const auto sameLock = [&](qsizetype k) {
            return samples[k - 1].call == Call::OwnLock && samples[k].call == Call::OwnLock
                && samples[k - 1].callLine == samples[k].callLine && samples[k - 1].slices == samples[k].slices;
        };
        if (!sameLock(i)) {
            ++i;
            continue;
        }
        qsizetype end = i;
        while (end + 1 < samples.size() && sameLock(end + 1))
            ++end;
        qint64 waited = 0;
        for (qsizetype k = i; k <= std::min(end + 1, samples.size() - 1); ++k)
            waited += std::max<qint64>(0, samples[k].othersWaitedNs);
        const qint64 span = samples[end].ns - samples[i - 1].ns;
        for (qsizetype k = i; k <= end; ++k)
            lockExcuse[k] = span > 0 ? std::min(1.0, double(waited) / double(span)) : 0.0;
        i = end + 1;
    }
    for (qsizetype i = 1; i < samples.size(); ++i) {
        const Sample &a = samples[i - 1];
        const Sample &b = samples[i];
        const qint64 length = b.ns - a.ns;
        if (length <= 0 || b.ns <= fromNs || a.ns >= toNs)
            continue;
        if (a.ranNs < 0 || b.ranNs < 0 || a.runDelayNs < 0 || b.runDelayNs < 0 || a.slices < 0 || b.slices < 0
            || a.ownRunDelayNs < 0 || b.ownRunDelayNs < 0) {
            accounted = false;
            continue;
        }
        const qint64 ranNs = std::max<qint64>(0, b.ranNs - a.ranNs);
        const qint64 delayNs = std::max<qint64>(0, b.runDelayNs - a.runDelayNs);
        const bool ranBetween = b.slices != a.slices;
        const qint64 stopped = stoppedBefore(a, b);
        bool inside = false;
        for (const Behind &w : behind) {
            const qint64 lo = std::max({a.ns, w.fromNs, fromNs});
            const qint64 hi = std::min({b.ns, w.toNs, toNs});
            if (hi <= lo)
                continue;
            inside = true;
            const double share = double(hi - lo) / double(length);
            // Time on a processor accrues as the thread runs: spread evenly.
            ran += share * double(ranNs);
            waited += share * double(delayNs);
            if (a.systemNs >= 0 && b.systemNs >= 0 && a.memoryStallNs >= 0 && b.memoryStallNs >= 0) {
                kernel += share * double(std::max<qint64>(0, b.systemNs - a.systemNs));
                memoryStall += share * double(std::max<qint64>(0, b.memoryStallNs - a.memoryStallNs));
            } else {
                reclaimKnown = false;
            }
            if (!ranBetween && isOwn(a.call) && a.call == b.call && a.callLine == b.callLine) {
                // Asleep throughout in one call of its own.
                double asleep = double(hi - lo - overlap(b.ns - stopped, b.ns, lo, hi));
                // A lock whose holder may have been kept from running, no
                // longer than the other threads waited.
                if (a.call == Call::OwnLock)
                    asleep -= asleep * lockExcuse[i];
                slept += std::max(0.0, asleep);
            } else if (ranBetween && w.fromNs <= a.ns && w.toNs >= b.ns && isOwn(a.call) && isOwn(b.call)) {
                // Asleep in calls of its own at both looks, running between
                // them, while its timer stayed overdue: its event loop would
                // have run the timer.
                double asleep = double(std::max<qint64>(0, length - ranNs - delayNs - stopped));
                // A lock whose holder may have been kept from running.
                if ((a.call == Call::OwnLock || b.call == Call::OwnLock) && b.othersWaitedNs > 0)
                    asleep -= std::min(asleep, double(b.othersWaitedNs));
                slept += share * asleep;
            }
        }
        if (!inside)
            continue;
        ++looksInside;
        if (b.running > onlineCpus)
            ++crowded;
        if (b.ns <= toNs && b.state != '?') {
            const QByteArray whose = b.call == Call::Own || b.call == Call::OwnLock ? "its own"
                : b.call == Call::Loop                                            ? "the machine's: a late wake-up"
                : b.call == Call::NotOwn                                          ? "the machine's"
                                                                                  : QByteArray();
            seen[b.what + (whose.isEmpty() ? QByteArray() : " (" + whose + ")")] += 1;
        }
    }
    if (!covered || !accounted) {
        out.known = false;
        out.missing = !covered ? QStringLiteral("the watcher had not looked at the machine throughout")
                               : QStringLiteral("the kernel's account of the threads' time on a processor "
                                                "(/proc/self/task/<tid>/schedstat) could not be read");
    }
    // Its time in the kernel while some task waited for memory, no longer
    // than that wait: reclaiming memory (or reading back pages the machine
    // pushed out) for the machine. Without both counters, all of it counts
    // as its own.
    const double reclaim = reclaimKnown ? std::min({kernel, memoryStall, ran}) : 0.0;
    out.ranTicks = (ran - reclaim) / kNsPerTick;
    out.reclaimTicks = reclaim / kNsPerTick;
    out.sleptTicks = slept / kNsPerTick;
    // Other tasks kept the processors busy: more runnable than processors
    // at half the looks or more, or the thread itself waited for a
    // processor a quarter as long as it ran, or longer.
    out.contended = (looksInside > 0 && 2 * crowded >= looksInside) || (waited > 0 && 4 * waited >= ran);
    // The most frequent first.
    QList<QPair<int, QByteArray>> order;
    for (auto it = seen.cbegin(); it != seen.cend(); ++it)
        order.append({-it.value(), it.key()});
    std::sort(order.begin(), order.end());
    QStringList looks;
    for (const auto &entry : order)
        looks << QStringLiteral("%1 at %2 look%3")
                     .arg(QString::fromLocal8Bit(entry.second))
                     .arg(-entry.first)
                     .arg(entry.first == -1 ? "" : "s");
    out.looks = looks.join(QStringLiteral(", "));
    return out;
}

double othersHeldTicks(const QList<Sample> &samples, qint64 fromNs, qint64 toNs, int onlineCpus)
{
    double held = 0;
    for (qsizetype i = 1; i < samples.size(); ++i) {
        const Sample &a = samples[i - 1];
        const Sample &b = samples[i];
        const qint64 length = b.ns - a.ns;
        const qint64 inside = overlap(a.ns, b.ns, fromNs, toNs);
        if (length <= 0 || inside <= 0)
            continue;
        if (b.running > onlineCpus)
            held += double(inside);
        else if (b.othersWaitedNs > 0)
            held += double(inside) / double(length) * double(b.othersWaitedNs);
        if (a.ownRunDelayNs >= 0 && b.ownRunDelayNs >= 0) {
            const qint64 stopped = stoppedBefore(a, b);
            held += double(overlap(b.ns - stopped, b.ns, fromNs, toNs));
        }
    }
    return held / kNsPerTick;
}

namespace {
std::atomic<unsigned> g_portOpening{0};
} // namespace

PortOpening::PortOpening()
{
    ++g_portOpening;
}

PortOpening::~PortOpening()
{
    ++g_portOpening;
}

const std::atomic<unsigned> &PortOpening::mark()
{
    return g_portOpening;
}

Watcher::Watcher(const std::atomic<unsigned> *loopMark)
    : m_loopMark(loopMark)
{
    m_onlineCpus = std::max<int>(1, int(::sysconf(_SC_NPROCESSORS_ONLN)));
    // The process's main thread has the process's id.
    m_files.mainTask = "/proc/self/task/" + QByteArray::number(::getpid());
    m_files.tasks = "/proc/self/task";
    m_files.fds = "/proc/self/fd";
    m_files.fdinfo = "/proc/self/fdinfo";
    std::unique_lock<std::mutex> lock(m_mutex);
    m_thread = std::thread([this] { run(); });
    // The first look, taken by the watcher itself, knows where its own
    // account is.
    m_looked.wait(lock, [this] { return !m_samples.isEmpty(); });
}

Watcher::~Watcher()
{
    m_stop = true;
    m_thread.join();
}

void Watcher::run()
{
    qint64 due = framework::MonotonicNanoseconds();
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_files.ownTask = "/proc/self/task/" + QByteArray::number(qint64(::syscall(SYS_gettid)));
        m_samples.append(sampleOf(m_files, framework::MonotonicNanoseconds(), due, m_loopMark, &PortOpening::mark(), &m_others));
    }
    m_looked.notify_all();
    while (!m_stop) {
        due += kPeriodNs;
        const qint64 now = framework::MonotonicNanoseconds();
        if (due > now)
            std::this_thread::sleep_for(std::chrono::nanoseconds(due - now));
        // The look is taken outside the lock: a reader waiting for it is
        // not held up by it.
        QMap<QByteArray, Thread> others;
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            others = m_others;
        }
        const Sample s = sampleOf(m_files, framework::MonotonicNanoseconds(), due, m_loopMark, &PortOpening::mark(), &others);
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_others = others;
            m_samples.append(s);
        }
        m_looked.notify_all();
        // After a long stall, look again a period from now, not at every
        // moment missed.
        due = std::max(due, s.ns - kPeriodNs);
    }
}

QList<Sample> Watcher::samplesThrough(qint64 coverNs) const
{
    // The watcher's next look covers the time asked about: a look taken on
    // another thread could not tell the watcher's own lateness from a stop.
    std::unique_lock<std::mutex> lock(m_mutex);
    m_looked.wait_for(lock, std::chrono::seconds(10), [&] { return m_samples.constLast().ns >= coverNs; });
    return m_samples;
}

} // namespace machineload
