#include "MachineLoad.h"

#include "framework/Ticks.h"

#include <QDir>
#include <QList>
#include <QStringList>

#include <algorithm>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace machineload {

namespace {

// How often the watcher looks.
constexpr qint64 kPeriodNs = 2000000;
// A watcher wakes this much later than asked, beyond its own wait for a
// processor, only when every thread of the process was held (a stop).
constexpr qint64 kStoppedNs = 2000000;
// Between two looks that saw the main thread asleep in calls of its own with
// runs between, no more is known to be its own sleep than two looks a
// period apart could leave unseen, and the time the watcher waited for a
// processor meanwhile.
constexpr qint64 kSeenBetweenLooksNs = 2 * kPeriodNs;
// The machine is short of memory while some task waits for memory this
// share of the time or more.
constexpr double kMemoryShortShare = 0.1;
// The watcher's own entry among the other threads (not a thread id).
const QByteArray kWatcherKey = "watcher";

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

std::optional<qint64> field(const QByteArray &text, int index)
{
    const QList<QByteArray> f = text.trimmed().split(' ');
    bool ok = false;
    const qint64 v = f.size() >= 3 ? f.value(index).toLongLong(&ok) : 0;
    return ok ? std::optional<qint64>(v) : std::nullopt;
}

// How much of [begin, end] lies in [from, to].
qint64 overlap(qint64 begin, qint64 end, qint64 from, qint64 to)
{
    return std::max<qint64>(0, std::min(end, to) - std::max(begin, from));
}

using framework::kNsPerTick;

} // namespace

std::optional<qint64> runnableOf(const QByteArray &loadavg)
{
    const QList<QByteArray> f = loadavg.trimmed().split(' ');
    if (f.size() < 4 || !f[3].contains('/'))
        return {};
    bool ok = false;
    const qint64 v = f[3].left(f[3].indexOf('/')).toLongLong(&ok);
    return ok ? std::optional<qint64>(v) : std::nullopt;
}

std::optional<qint64> ranOf(const QByteArray &schedstat)
{
    return field(schedstat, 0);
}

std::optional<qint64> runDelayOf(const QByteArray &schedstat)
{
    return field(schedstat, 1);
}

std::optional<qint64> slicesOf(const QByteArray &schedstat)
{
    return field(schedstat, 2);
}

char stateOf(const QByteArray &stat)
{
    // "pid (comm) S ...": comm may hold spaces and parentheses.
    const qsizetype close = stat.lastIndexOf(')');
    return close >= 0 && close + 2 < stat.size() ? stat.at(close + 2) : '?';
}

namespace {
// A field of a /proc/<pid>/task/<tid>/stat counted after "(comm) ": 0 is the
// state, then ppid, pgrp, session, tty, tpgid, flags, minflt, cminflt,
// majflt (9), cmajflt, utime, stime (12), ...
std::optional<qint64> statField(const QByteArray &stat, int index)
{
    const qsizetype close = stat.lastIndexOf(')');
    if (close < 0)
        return {};
    const QList<QByteArray> f = stat.mid(close + 2).split(' ');
    bool ok = false;
    const qint64 v = f.value(index).toLongLong(&ok);
    return ok ? std::optional<qint64>(v) : std::nullopt;
}
} // namespace

std::optional<qint64> systemTimeOf(const QByteArray &stat)
{
    const std::optional<qint64> ticks = statField(stat, 12);
    const long hz = ::sysconf(_SC_CLK_TCK);
    if (!ticks || hz <= 0)
        return {};
    return *ticks * (1000000000 / hz);
}

std::optional<qint64> majorFaultsOf(const QByteArray &stat)
{
    return statField(stat, 9);
}

std::optional<qint64> memoryStallOf(const QByteArray &pressure)
{
    for (const QByteArray &line : pressure.split('\n')) {
        if (!line.startsWith("some "))
            continue;
        const qsizetype at = line.indexOf("total=");
        if (at < 0)
            return {};
        bool ok = false;
        const qint64 us = line.mid(at + 6).trimmed().toLongLong(&ok);
        return ok ? std::optional<qint64>(us * 1000) : std::nullopt;
    }
    return {};
}

std::optional<bool> nonBlockingOf(const QByteArray &fdinfo)
{
    for (const QByteArray &line : fdinfo.split('\n')) {
        if (!line.startsWith("flags:"))
            continue;
        bool ok = false;
        const qulonglong flags = line.mid(6).trimmed().toULongLong(&ok, 8);
        return ok ? std::optional<bool>((flags & O_NONBLOCK) != 0) : std::nullopt;
    }
    return {};
}

Sample sampleOf(const KernelFiles &files, qint64 nowNs, qint64 dueNs, const std::atomic<unsigned> *loopMark,
                const std::atomic<unsigned> *openMark, QMap<QByteArray, Thread> *othersBefore)
{
    Sample s;
    s.ns = nowNs;
    s.lateNs = std::max<qint64>(0, nowNs - dueNs);
    const auto descriptor = [&](int fd) {
        Descriptor d;
        if (fd < 0 || files.fds.isEmpty())
            return d;
        const QByteArray number = QByteArray::number(fd);
        const QByteArray path = files.fds + '/' + number;
        d.target = linkTarget(path);
        const std::optional<bool> nonBlocking = nonBlockingOf(readAll(files.fdinfo + '/' + number));
        d.known = !d.target.isEmpty() && nonBlocking.has_value();
        d.nonBlocking = nonBlocking.value_or(false);
        struct stat st {};
        d.regularFile = ::stat(path.constData(), &st) == 0 && S_ISREG(st.st_mode);
        return d;
    };
    int ownRunnable = 0;
    if (!files.mainTask.isEmpty()) {
        // The thread's files are read one after the other: the look holds
        // only when it did not run, nor enter or leave its event loop's
        // wait, while they were read.
        for (int attempt = 0; attempt < 3; ++attempt) {
            const unsigned markBefore = loopMark ? loopMark->load() : 0;
            const unsigned openBefore = openMark ? openMark->load() : 0;
            const std::optional<qint64> slicesBefore = slicesOf(readAll(files.mainTask + "/schedstat"));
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
            s.majorFaults = majorFaultsOf(stat);
            s.state = state;
            s.call = Call::None;
            s.callLine.clear();
            s.what = state == 'R' ? "running or runnable" : state == 'T' || state == 't' ? "stopped" : "?";
            if (markBefore != markAfter || openBefore != openAfter || slicesBefore != s.slices)
                continue;
            if (state == 'S' || state == 'D') {
                const CallKind kind = callOf(syscall, state, (markBefore & 1) != 0, descriptor);
                s.call = kind.call;
                s.callLine = syscall;
                s.what = kind.name + (wchan.isEmpty() || wchan == "0" ? QByteArray() : " in " + wchan)
                    + (state == 'D' ? " (state D)" : "");
                // As a port opens, Qt's work on its lock file (and the files
                // the lock file names) waits on the disk: the port's.
                if ((openBefore & 1) != 0 && state == 'D' && kind.lockFileWork && s.call != Call::NotOwn) {
                    s.call = Call::NotOwn;
                    s.what += " as the port opens";
                }
            }
            break;
        }
        ownRunnable += s.state == 'R' ? 1 : 0;
    }
    s.memoryStallNs = memoryStallOf(readAll(files.memoryPressure));
    if (!files.ownTask.isEmpty())
        s.ownRunDelayNs = runDelayOf(readAll(files.ownTask + "/schedstat"));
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
            if (t.state == 'D')
                t.call = callOf(readAll(path + "/syscall").trimmed(), 'D', false, descriptor).call;
            ownRunnable += t.state == 'R' ? 1 : 0;
            if (t.runDelayNs)
                now.insert(tid.toLocal8Bit(), t);
            s.others += tid.toLocal8Bit() + '(' + readAll(path + "/comm").trimmed() + "):" + t.state + ' ';
        }
        qint64 waitedNs = 0;
        for (auto it = now.cbegin(); it != now.cend(); ++it) {
            const auto before = othersBefore->constFind(it.key());
            if (before == othersBefore->cend()) {
                // A thread new since the look before: all of its wait so far.
                s.threadsCameOrWent = true;
                waitedNs += *it->runDelayNs;
                continue;
            }
            // Its wait for a processor as the counter shows it, or, where
            // more, the time it was seen runnable at both looks but did not
            // run (the counter shows a wait only once it ends, and a thread
            // may end before it shows), or asleep at both looks on the disk
            // or a kernel lock without running.
            qint64 waited = std::max<qint64>(0, *it->runDelayNs - before->runDelayNs.value_or(*it->runDelayNs));
            const bool stillSince = it->ranNs && before->ranNs && *it->ranNs == *before->ranNs;
            const bool held = (it->state == 'R' && before->state == 'R')
                || (stillSince && it->state == 'D' && before->state == 'D' && it->call == Call::NotOwn
                    && before->call == Call::NotOwn);
            if (held && it->ranNs && before->ranNs)
                waited = std::max(waited, (it->ns - before->ns) - std::max<qint64>(0, *it->ranNs - *before->ranNs));
            waitedNs += waited;
        }
        for (auto it = othersBefore->cbegin(); it != othersBefore->cend(); ++it)
            if (it.key() != kWatcherKey && !now.contains(it.key()))
                s.threadsCameOrWent = true;
        // The watcher is a thread of the process too, and may hold a lock
        // the main thread waits for (the allocator's, say, as the main
        // thread forks): its wait for a processor, which its own counter
        // shows at each look, counts with the others'.
        if (s.ownRunDelayNs) {
            const auto before = othersBefore->constFind(kWatcherKey);
            if (before != othersBefore->cend() && before->runDelayNs)
                waitedNs += std::max<qint64>(0, *s.ownRunDelayNs - *before->runDelayNs);
            Thread watcher;
            watcher.ns = nowNs;
            watcher.runDelayNs = s.ownRunDelayNs;
            now.insert(kWatcherKey, watcher);
        }
        s.othersWaitedNs = waitedNs;
        *othersBefore = now;
    }
    // The watcher itself is running as it reads; the program's own runnable
    // threads are not tasks outside it.
    if (const std::optional<qint64> runnable = runnableOf(readAll(files.loadavg)))
        s.runningOutside = int(std::max<qint64>(0, *runnable - 1 - ownRunnable));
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
    if (b.lateNs < kStoppedNs || !a.ownRunDelayNs || !b.ownRunDelayNs)
        return 0;
    const qint64 own = std::max<qint64>(0, *b.ownRunDelayNs - *a.ownRunDelayNs);
    return std::clamp<qint64>(b.lateNs - own, 0, b.ns - a.ns);
}

// Two looks with the main thread's account complete.
bool accounted(const Sample &a, const Sample &b)
{
    return a.ranNs && b.ranNs && a.runDelayNs && b.runDelayNs && a.slices && b.slices && a.ownRunDelayNs
        && b.ownRunDelayNs;
}

// Of the looks in a lock wait (the main thread asleep in the same futex at
// looks i-1 … end, not running between), how much of the wait between each
// two of them its holder may have been kept from running: a holder kept
// from running shows its wait only once it runs again to let the lock go,
// so what the other threads waited from the look before the wait to the
// look after it ends is spread over the wait; a pair of looks between which
// a thread came or went may have held the lock in a thread no look saw,
// and its wait is excused.
QList<double> lockExcuses(const QList<Sample> &samples)
{
    QList<double> out(samples.size(), 0.0);
    const auto sameLock = [&](qsizetype k) {
        return samples[k - 1].call == Call::OwnLock && samples[k].call == Call::OwnLock
            && samples[k - 1].callLine == samples[k].callLine && samples[k - 1].slices == samples[k].slices;
    };
    for (qsizetype i = 1; i < samples.size();) {
        if (!sameLock(i)) {
            ++i;
            continue;
        }
        qsizetype end = i;
        while (end + 1 < samples.size() && sameLock(end + 1))
            ++end;
        qint64 waited = 0;
        for (qsizetype k = i; k <= std::min(end + 1, samples.size() - 1); ++k)
            waited += samples[k].othersWaitedNs.value_or(0);
        const qint64 span = samples[end].ns - samples[i - 1].ns;
        for (qsizetype k = i; k <= end; ++k)
            out[k] = samples[k].threadsCameOrWent ? 1.0 : span > 0 ? std::min(1.0, double(waited) / double(span)) : 0.0;
        i = end + 1;
    }
    return out;
}

QByteArray whoseOf(Call c)
{
    switch (c) {
    case Call::Own:
    case Call::OwnLock:
        return "its own";
    case Call::Loop:
        return "the machine's: a late wake-up";
    case Call::NotOwn:
        return "the machine's";
    case Call::None:
        break;
    }
    return {};
}

} // namespace

Own ownIn(const QList<Sample> &samples, const QList<Behind> &behind, qint64 fromNs, qint64 toNs, int onlineCpus)
{
    Own out;
    double ran = 0, slept = 0, waited = 0, kernel = 0, memoryStall = 0, behindNs = 0;
    bool reclaimKnown = true, complete = true;
    int looksInside = 0, crowded = 0, othersRunnable = 0;
    const bool covered = !samples.isEmpty() && samples.constFirst().ns <= fromNs && samples.constLast().ns >= toNs;
    QMap<QByteArray, int> seen;
    QMap<QByteArray, QByteArray> whose;
    const QList<double> lockExcuse = lockExcuses(samples);
    for (qsizetype i = 1; i < samples.size(); ++i) {
        const Sample &a = samples[i - 1];
        const Sample &b = samples[i];
        const qint64 length = b.ns - a.ns;
        if (length <= 0 || b.ns <= fromNs || a.ns >= toNs)
            continue;
        if (!accounted(a, b)) {
            complete = false;
            continue;
        }
        const qint64 ranNs = std::max<qint64>(0, *b.ranNs - *a.ranNs);
        const qint64 delayNs = std::max<qint64>(0, *b.runDelayNs - *a.runDelayNs);
        const bool ranBetween = b.slices != a.slices;
        const qint64 stopped = stoppedBefore(a, b);
        bool inside = false;
        for (const Behind &w : behind) {
            const qint64 lo = std::max({a.ns, w.fromNs, fromNs});
            const qint64 hi = std::min({b.ns, w.toNs, toNs});
            if (hi <= lo)
                continue;
            inside = true;
            behindNs += double(hi - lo);
            const double share = double(hi - lo) / double(length);
            // Time on a processor accrues as the thread runs: spread evenly.
            ran += share * double(ranNs);
            waited += share * double(delayNs);
            if (a.systemNs && b.systemNs && a.memoryStallNs && b.memoryStallNs) {
                kernel += share * double(std::max<qint64>(0, *b.systemNs - *a.systemNs));
                memoryStall += share * double(std::max<qint64>(0, *b.memoryStallNs - *a.memoryStallNs));
            } else {
                reclaimKnown = false;
            }
            if (a.majorFaults && b.majorFaults && w.fromNs <= b.ns && w.toNs >= b.ns)
                out.majorFaults += std::max<qint64>(0, *b.majorFaults - *a.majorFaults);
            if (!ranBetween && isOwn(a.call) && a.call == b.call && a.callLine == b.callLine) {
                // Asleep throughout in one call of its own: it cannot leave a
                // sleep without running.
                double asleep = double(hi - lo - overlap(b.ns - stopped, b.ns, lo, hi));
                // A lock whose holder may have been kept from running, no
                // longer than the other threads waited.
                if (a.call == Call::OwnLock)
                    asleep -= asleep * lockExcuse[i];
                slept += std::max(0.0, asleep);
            } else if (ranBetween && w.fromNs <= a.ns && w.toNs >= b.ns && isOwn(a.call) && isOwn(b.call)) {
                // Asleep in calls of its own at both looks, running between
                // them, while its timer stayed overdue: its event loop would
                // have run the timer. As far as the looks show it: no more
                // than two looks a period apart leave unseen.
                double asleep = double(std::max<qint64>(0, length - ranNs - delayNs - stopped));
                // A lock whose holder may have been kept from running.
                if (a.call == Call::OwnLock || b.call == Call::OwnLock) {
                    if (b.threadsCameOrWent)
                        asleep = 0;
                    asleep -= std::min(asleep, double(b.othersWaitedNs.value_or(0)));
                }
                // The watcher's own wait for a processor kept it from
                // looking, not the main thread from being seen: a stop
                // shows as the watcher's lateness beyond that wait.
                const qint64 watcherWaited = std::max<qint64>(0, *b.ownRunDelayNs - *a.ownRunDelayNs);
                slept += share * std::min(asleep, double(kSeenBetweenLooksNs + watcherWaited));
            }
        }
        if (!inside)
            continue;
        ++looksInside;
        if (b.runningOutside >= onlineCpus)
            ++crowded;
        if (b.runningOutside > 0)
            ++othersRunnable;
        if (b.ns <= toNs && b.state != '?') {
            seen[b.what] += 1;
            whose[b.what] = whoseOf(b.call);
        }
    }
    if (!covered || !complete) {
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
    out.memoryWaitTicks = memoryStall / kNsPerTick;
    out.behindTicks = behindNs / kNsPerTick;
    // While the machine kept waiting for memory, the split of the thread's
    // time between its work and the kernel's reclaim is sampled at the
    // clock's tick, not measured.
    out.workKnown = !(reclaimKnown && memoryStall >= kMemoryShortShare * behindNs && memoryStall > 0);
    // Tasks outside the process kept the processors busy: more runnable
    // than processors at half the looks or more, or the thread itself
    // waited for a processor a quarter as long as it ran, or longer, while
    // at half the looks or more some were runnable.
    out.contended = looksInside > 0
        && (2 * crowded >= looksInside || (waited > 0 && 4 * waited >= ran && 2 * othersRunnable >= looksInside));
    for (auto it = seen.cbegin(); it != seen.cend(); ++it)
        out.seen.append({it.key(), whose.value(it.key()), it.value()});
    // The most frequent first.
    std::stable_sort(out.seen.begin(), out.seen.end(), [](const Seen &x, const Seen &y) { return x.looks > y.looks; });
    return out;
}

QString looksText(const Own &own)
{
    QStringList looks;
    for (const Seen &s : own.seen)
        looks << QStringLiteral("%1%2 at %3 look%4")
                     .arg(QString::fromLocal8Bit(s.what))
                     .arg(s.whose.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(QString::fromLocal8Bit(s.whose)))
                     .arg(s.looks)
                     .arg(s.looks == 1 ? "" : "s");
    return looks.join(QStringLiteral(", "));
}

QString workUnknownText(const Own &own)
{
    return QStringLiteral("the machine was short of memory: some task waited for memory %1 of the %2 ticks, and how "
                          "much of the %3 ticks the main thread ran was its own work and how much the kernel's is not "
                          "known (%4 more in the kernel counted as reclaim; it read %5 page%6 in)")
        .arg(own.memoryWaitTicks, 0, 'f', 1)
        .arg(own.behindTicks, 0, 'f', 1)
        .arg(own.ranTicks, 0, 'f', 1)
        .arg(own.reclaimTicks, 0, 'f', 1)
        .arg(own.majorFaults)
        .arg(own.majorFaults == 1 ? "" : "s");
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
        if (b.runningOutside >= onlineCpus)
            held += double(inside);
        else if (b.othersWaitedNs.value_or(0) > 0)
            held += double(inside) / double(length) * double(*b.othersWaitedNs);
        held += double(overlap(b.ns - stoppedBefore(a, b), b.ns, fromNs, toNs));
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
